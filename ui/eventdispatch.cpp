#include "eventdispatch.h"

#include <cstdio>

namespace {

ExceptionHandler &CurrentHandler()
{
    static ExceptionHandler handler;
    return handler;
}

}  // namespace

void SetExceptionHandler(ExceptionHandler handler) { CurrentHandler() = std::move(handler); }

void HandleException(const std::exception &error)
{
    if (CurrentHandler())
        CurrentHandler()(error);
    else
        std::fprintf(stderr, "%s\n", error.what());
}

void DispatchEvent(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        HandleException(error);
    }
}
