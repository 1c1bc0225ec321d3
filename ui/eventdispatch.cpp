#include "eventdispatch.h"

#include <cstdio>

void DispatchEvent(const std::function<void()> &handler, const ErrorHandler &onError)
{
    try {
        handler();
    } catch (const std::exception &error) {
        if (onError)
            onError(error);
        else
            std::fprintf(stderr, "%s\n", error.what());
    }
}
