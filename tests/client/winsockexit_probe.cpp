// A program that ends while a thread of its own is still inside Windows
// Sockets, as the program does when it is closed during a name lookup that
// it left to finish alone. It links no socket library, so the socket
// layer's load is the library's only one and its release would unload it.
//
// The thread holds the library as the lookup does and calls into it again
// and again; the last of the process's destructors waits until it has come
// back from two more calls. With the library unloaded under it, the next
// call crashes the process; kept, the calls go on until the process's end
// stops the thread.
// Usage: winsockexit_probe PORT (a loopback port that accepts and never
// sends). Exit code 3 when the end went as it should.

#include <cstdlib>
#include <thread>

#include "socketapi.h"
#include "winsocklibrary_win32.h"  // Windows' own headers, in their order

namespace {

// Set by the thread after each call it came back from.
HANDLE g_cameBack = CreateEventW(nullptr, FALSE, FALSE, nullptr);

// Built before the library's own end is set up, so destroyed after it.
struct LastDestructor {
    ~LastDestructor()
    {
        for (int i = 0; i < 2; ++i) {
            if (WaitForSingleObject(g_cameBack, 10000) != WAIT_OBJECT_0) std::_Exit(4);
        }
    }
};
[[gnu::init_priority(101)]] LastDestructor g_last;

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    SocketApi::Startup();
    SocketHandle s = kInvalidSocket;
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const std::uint32_t loopback = 0x0100007F;  // 127.0.0.1 in network byte order
    if (SocketApi::OpenStream(s) != 0 || SocketApi::Connect(s, loopback, port) != 0) return 2;
    std::thread([s] {
        const WinsockCall call;
        for (;;) {
            bool ready = false;
            SocketApi::WaitReadable(s, 1, ready);
            SetEvent(g_cameBack);
        }
    }).detach();
    if (WaitForSingleObject(g_cameBack, 10000) != WAIT_OBJECT_0) return 2;
    return 3;
}
