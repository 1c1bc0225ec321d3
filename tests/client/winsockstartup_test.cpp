#include <gtest/gtest.h>
#include <winsock2.h>

#include <string>

#include "socketapi_win32.h"

namespace {

// The library's name, then the system's text for the number on one line, or
// the number where the system has no text.
TEST(WinsockStartup, FailureText)
{
    const std::string prefix = "Error on loading Winsock2 library (WS2_32.DLL): ";
    const int codes[] = {WSASYSNOTREADY, WSAVERNOTSUPPORTED, WSAEPROCLIM,
                         static_cast<int>(WSA_NOT_ENOUGH_MEMORY)};
    for (const int code : codes) {
        SCOPED_TRACE(code);
        const std::string message = WinsockStartupFailureMessage(code);
        ASSERT_EQ(message.substr(0, prefix.size()), prefix);
        const std::string systemText = message.substr(prefix.size());
        EXPECT_FALSE(systemText.empty());
        EXPECT_EQ(systemText.find_first_of("\r\n"), std::string::npos);
    }
}

}  // namespace
