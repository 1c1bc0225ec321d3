#include "eventdispatch.h"

#include <cstdio>
#include <string>

#include "exception.h"
#include "operationabandoned.h"

namespace {

// The whole message, NUL bytes included, then a line break.
void WriteLine(std::FILE *stream, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

}  // namespace

void DispatchEvent(const std::function<void()> &handler, const ErrorHandler &onError)
{
    try {
        handler();
    } catch (const std::exception &error) {
        if (onError)
            onError(error);
        else
            WriteLine(stderr, MessageOf(error));
    } catch (const OperationAbandoned &) {
        // The user chose to leave while the handler waited: nothing to say.
    }
}
