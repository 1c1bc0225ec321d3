// winsock2.h must come before windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <climits>
#include <mutex>
#include <stdexcept>

#include "loopback.h"

namespace {

// TestSocket is signed and SOCKET unsigned, but both are pointer-sized, so the cast keeps each
// value and INVALID_SOCKET corresponds to -1, which is kNoTestSocket.
SOCKET Native(TestSocket s) { return static_cast<SOCKET>(s); }

// Winsock lengths are int, so a larger size is cut to INT_MAX; the caller then sees a short count.
int AtMostInt(std::size_t len) { return len > INT_MAX ? INT_MAX : static_cast<int>(len); }

// The test servers may start before any client has started Windows Sockets;
// they start it once for the process and leave it running.
void StartWinsock()
{
    static std::once_flag once;
    // An exception leaves the flag unset, so the next call tries WSAStartup again; after a success
    // the lambda never runs a second time.
    std::call_once(once, [] {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("cannot start Windows Sockets");
        }
    });
}

// 127.0.0.1 at a port; port 0 lets the system pick one.
sockaddr_in LoopbackAddress(std::uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Serves both ListenOnLoopback and UnusedPort, so each of them starts Winsock before its first
// socket call. On success addr holds the port the system picked; INVALID_SOCKET means that socket,
// bind or getsockname failed.
SOCKET BindLoopback(sockaddr_in &addr)
{
    StartWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return INVALID_SOCKET;
    // socket() returns an inheritable handle; clearing the flag keeps child processes from holding
    // the port open.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    addr = LoopbackAddress(0);
    int len = sizeof addr;
    if (::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

LoopbackListener ListenOnLoopback(int backlog)
{
    sockaddr_in addr{};
    const SOCKET s = BindLoopback(addr);
    if (s == INVALID_SOCKET) throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    if (::listen(s, backlog) != 0) {
        ::closesocket(s);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    return {static_cast<TestSocket>(s), ntohs(addr.sin_port)};
}

namespace TestSockets {

bool WaitReadable(TestSocket s, int timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Native(s), &readable);
    // timeval wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us, 20 ms becomes 0 s
    // and 20000 us.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument. select gives 0 on time-out and the negative SOCKET_ERROR
    // on failure, so both come out false.
    return ::select(0, &readable, nullptr, nullptr, &limit) > 0;
}

TestSocket Accept(TestSocket listener)
{
    const SOCKET s = ::accept(Native(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) return kNoTestSocket;
    // Cleared here too, because the accepted socket is a handle of its own.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    return static_cast<TestSocket>(s);
}

long long Receive(TestSocket s, char *data, std::size_t len)
{
    const int n = ::recv(Native(s), data, AtMostInt(len), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

long long Send(TestSocket s, const char *data, std::size_t len)
{
    const int n = ::send(Native(s), data, AtMostInt(len), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

// Sockets are no files here: the stream calls are the socket calls.
long long ReadStream(TestSocket s, char *data, std::size_t len) { return Receive(s, data, len); }

long long WriteStream(TestSocket s, const char *data, std::size_t len)
{
    return Send(s, data, len);
}

bool Connect(TestSocket s, std::uint16_t port)
{
    const sockaddr_in addr = LoopbackAddress(port);
    return ::connect(Native(s), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
}

void ShutdownSend(TestSocket s) { ::shutdown(Native(s), SD_SEND); }

void ResetOnClose(TestSocket s)
{
    linger l{1, 0};
    ::setsockopt(Native(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&l), sizeof l);
}

void Close(TestSocket s) { ::closesocket(Native(s)); }

// Winsock keeps its own last error, so this has to run before another socket call replaces it.
std::string LastErrorText() { return "Windows Sockets error " + std::to_string(WSAGetLastError()); }

std::uint16_t UnusedPort()
{
    sockaddr_in addr{};
    const SOCKET s = BindLoopback(addr);
    if (s == INVALID_SOCKET) throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    // Left bound, never listening, until the program ends: a connect to the
    // port is refused, and no other socket can take it in the meantime.
    return ntohs(addr.sin_port);
}

}  // namespace TestSockets
