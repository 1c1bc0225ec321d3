#include "socketerror.h"

#include <gtest/gtest.h>

#include "exception.h"

namespace {

TEST(SocketError, MessageIsCodeLineBreakAndTableText)
{
    const struct {
        int code;
        const char *message;
    } cases[] = {
        {10061, "Socket Error # 10061\r\nConnection refused."},
        {10054, "Socket Error # 10054\r\nConnection reset by peer."},
        {10004, "Socket Error # 10004\r\nInterrupted system call."},
        {10035, "Socket Error # 10035\r\nOperation would block. "},
        {10066, "Socket Error # 10066\r\nDirectory not empty"},
        {11001, "Socket Error # 11001\r\nHost not found."},
        {11004, "Socket Error # 11004\r\n"},  // not in the table: empty text
        {-5, "Socket Error # -5\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SocketErrorMessage(c.code), c.message);
    }
}

TEST(SocketError, RaiseCarriesCodeAndClass)
{
    try {
        RaiseSocketError(10060);
    } catch (const Exception &e) {
        EXPECT_EQ(e.code(), 10060);
        EXPECT_EQ(e.ClassName(), "EIdSocketError");
        EXPECT_EQ(e.Message(), "Socket Error # 10060\r\nConnection timed out.");
    }
}

}  // namespace
