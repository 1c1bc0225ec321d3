#include "posixerrors.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "socketerror.h"
#include "wsaerrors.h"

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
