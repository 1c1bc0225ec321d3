#include "socketerror.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "exception.h"
#include "posixerrors.h"
#include "wsaerrors.h"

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

namespace {

// Every code the POSIX socket layer can report has a text, except the ones
// listed here on purpose, and errno values without a Windows Sockets meaning,
// which pass through unchanged.
TEST(SocketError, EveryMappedCodeHasItsText)
{
    const int knowinglyTextless[] = {Wsa::TryAgain};
    const auto textless = [&](int code) {
        return std::find(std::begin(knowinglyTextless), std::end(knowinglyTextless), code) !=
               std::end(knowinglyTextless);
    };
    int mapped = 0;
    for (int err = 1; err < 4096; ++err) {
        SCOPED_TRACE(err);
        const int code = WsaErrorFromErrno(err);
        if (code == err) continue;
        ++mapped;
        EXPECT_TRUE(!SocketErrorText(code).empty() || textless(code)) << code;
    }
    EXPECT_GE(mapped, 40);
    for (const int gai : {EAI_AGAIN, EAI_NONAME, EAI_FAIL, EAI_FAMILY, EAI_MEMORY, EAI_SYSTEM}) {
        SCOPED_TRACE(gai);
        const int code = WsaErrorFromLookup(gai);
        EXPECT_TRUE(!SocketErrorText(code).empty() || textless(code)) << code;
    }
    EXPECT_EQ(WsaErrorFromLookup(EAI_AGAIN), Wsa::TryAgain);
    EXPECT_EQ(WsaErrorFromLookup(EAI_NONAME), Wsa::HostNotFound);
    EXPECT_EQ(WsaErrorFromErrno(ECONNREFUSED), Wsa::EConnRefused);
    EXPECT_EQ(WsaErrorFromErrno(EPIPE), Wsa::EShutdown);
}

}  // namespace
