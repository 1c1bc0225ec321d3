#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "loopback.h"

namespace {

int Fd(TestSocket s) { return static_cast<int>(s); }

// 127.0.0.1 at a port; port 0 lets the system pick one.
sockaddr_in LoopbackAddress(std::uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Binds a new socket to 127.0.0.1 with port 0; -1 on failure. Fills addr
// with the address the system gave it.
int BindLoopback(sockaddr_in &addr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    addr = LoopbackAddress(0);
    socklen_t len = sizeof addr;
    // bind runs first, since getsockname can report the port only once the system has assigned it.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Repeats the call while it fails with EINTR; any other result, including 0 or a short count, goes
// straight back to the caller.
template <typename Call>
long long Retried(Call call)
{
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace

LoopbackListener ListenOnLoopback(int backlog)
{
    sockaddr_in addr{};
    const int fd = BindLoopback(addr);
    if (fd < 0) throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    if (::listen(fd, backlog) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    return {fd, ntohs(addr.sin_port)};
}

namespace TestSockets {

bool WaitReadable(TestSocket s, int timeoutMs)
{
    pollfd p{Fd(s), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

TestSocket Accept(TestSocket listener)
{
    const int fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoTestSocket : fd;
}

long long Receive(TestSocket s, char *data, std::size_t len)
{
    return Retried([&] { return ::recv(Fd(s), data, len, 0); });
}

long long Send(TestSocket s, const char *data, std::size_t len)
{
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a signal that
    // would end the test process.
    return Retried([&] { return ::send(Fd(s), data, len, MSG_NOSIGNAL); });
}

long long ReadStream(TestSocket s, char *data, std::size_t len)
{
    return Retried([&] { return ::read(Fd(s), data, len); });
}

long long WriteStream(TestSocket s, const char *data, std::size_t len)
{
    return Retried([&] { return ::write(Fd(s), data, len); });
}

bool Connect(TestSocket s, std::uint16_t port)
{
    const sockaddr_in addr = LoopbackAddress(port);
    return ::connect(Fd(s), reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
}

void ShutdownSend(TestSocket s) { ::shutdown(Fd(s), SHUT_WR); }

void ResetOnClose(TestSocket s)
{
    // Lingering switched on with zero seconds makes close drop unsent data and send a reset.
    linger l{1, 0};
    ::setsockopt(Fd(s), SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

void Close(TestSocket s) { ::close(Fd(s)); }

std::string LastErrorText() { return std::strerror(errno); }

std::uint16_t UnusedPort()
{
    sockaddr_in addr{};
    const int fd = BindLoopback(addr);
    if (fd < 0) throw std::runtime_error("cannot bind a socket to 127.0.0.1");
    // Left bound, never listening, until the program ends: a connect to the
    // port is refused, and neither another test's server nor a connect's
    // own end (which, given this port, would connect to itself) can take it
    // in the meantime.
    return ntohs(addr.sin_port);
}

}  // namespace TestSockets
