#pragma once

// What the client tests share: the texts the component fails with, and a way
// to catch them.

#include <functional>
#include <string>

#include "exception.h"

inline const std::string kClosed = "Connection Closed Gracefully.";
inline const std::string kNotConnected = "Not Connected";
inline const std::string kTooLong = "Max line length exceeded.";
inline const std::string kNoError = "<no error>";

// The message of the Exception that f throws, or kNoError when it throws none.
inline std::string ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return kNoError;
}
