#include "eventdispatch.h"

#include <cstdio>

#include "operationabandoned.h"

void DispatchEvent(const std::function<void()> &handler, const ErrorHandler &onError)
{
    try {
        handler();
    } catch (const std::exception &error) {
        if (onError)
            onError(error);
        else
            std::fprintf(stderr, "%s\n", error.what());
    } catch (const OperationAbandoned &) {
        // The user chose to leave while the handler waited: nothing to say.
    }
}
