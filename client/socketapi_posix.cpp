// The socket layer over POSIX sockets. System error numbers are translated
// to the Windows Sockets numbers (posixerrors.cpp).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "ipv4endpoint.h"
#include "posixerrors.h"
#include "socketapi.h"
#include "utf16text.h"
#include "wsaerrors.h"

namespace {

int Fd(SocketHandle s) { return static_cast<int>(s); }

int LastError() { return WsaErrorFromErrno(errno); }

// Runs one send or receive call, again while a signal interrupts it, and
// reports how many bytes it moved: 0 and the error number on failure.
template <typename Call>
int Transfer(Call call, std::size_t &moved)
{
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        moved = 0;
        return LastError();
    }
    moved = static_cast<std::size_t>(n);
    return 0;
}

int SetBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// The outcome of a connect that has ended: the error the socket kept.
int ConnectOutcome(int fd)
{
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return LastError();
    return err == 0 ? 0 : WsaErrorFromErrno(err);
}

}  // namespace

namespace SocketApi {

// On POSIX the only start-up work is to ignore SIGPIPE, once per process,
// as a second guard besides MSG_NOSIGNAL on every send; it cannot fail.
void Startup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action{};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, nullptr);
    });
}

int OpenStream(SocketHandle &out)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return LastError();
    out = fd;
    return 0;
}

int BindAny(SocketHandle s)
{
    const sockaddr_in local = AnyLocalIPv4();
    if (::bind(Fd(s), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        return LastError();
    }
    return 0;
}

int LookupIPv4(const std::u16string &host, std::uint32_t &address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    // The system reads names in UTF-8.
    const int rc = ::getaddrinfo(Utf8FromUtf16(host).c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr) return WsaErrorFromLookup(rc);
    address = reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(result);
    return 0;
}

int Connect(SocketHandle s, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in remote = IPv4Endpoint(address, port);
    if (::connect(Fd(s), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
        return 0;
    }
    if (errno != EINTR) return LastError();
    // An interrupted connect goes on in the background; wait for its outcome.
    pollfd p{Fd(s), POLLOUT, 0};
    while (::poll(&p, 1, -1) < 0) {
        if (errno != EINTR) return LastError();
    }
    return ConnectOutcome(Fd(s));
}

int ConnectStart(SocketHandle s, std::uint32_t address, std::uint16_t port)
{
    if (SetBlocking(Fd(s), false) != 0) return LastError();
    const sockaddr_in remote = IPv4Endpoint(address, port);
    if (::connect(Fd(s), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
        return SetBlocking(Fd(s), true) == 0 ? 0 : LastError();
    }
    // An interrupted connect also goes on in the background.
    if (errno == EINPROGRESS || errno == EINTR) return Wsa::EWouldBlock;
    const int err = LastError();
    SetBlocking(Fd(s), true);
    return err;
}

int ConnectWait(SocketHandle s, int timeoutMs, bool &done)
{
    done = false;
    pollfd p{Fd(s), POLLOUT, 0};
    const int n = ::poll(&p, 1, timeoutMs == 0 ? -1 : timeoutMs);
    // A signal ends the wait early, as a time-out does: the caller looks
    // around and waits again.
    if (n == 0 || (n < 0 && errno == EINTR)) return 0;
    if (n < 0) return LastError();
    done = true;
    const int err = ConnectOutcome(Fd(s));
    if (SetBlocking(Fd(s), true) != 0 && err == 0) return LastError();
    return err;
}

int SetIoSlice(SocketHandle s, int ms)
{
    const timeval slice{ms / 1000, static_cast<suseconds_t>(ms % 1000) * 1000};
    if (::setsockopt(Fd(s), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) != 0 ||
        ::setsockopt(Fd(s), SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice) != 0) {
        return LastError();
    }
    return 0;
}

int Send(SocketHandle s, const char *data, std::size_t len, std::size_t &sent)
{
    return Transfer([&] { return ::send(Fd(s), data, len, MSG_NOSIGNAL); }, sent);
}

int WaitReadable(SocketHandle s, int timeoutMs, bool &ready)
{
    pollfd p{Fd(s), POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs == 0 ? -1 : timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        ready = false;
        return LastError();
    }
    // A close or an error also counts as ready: the receive reports it.
    ready = n > 0;
    return 0;
}

int Receive(SocketHandle s, char *data, std::size_t len, std::size_t &received)
{
    return Transfer([&] { return ::recv(Fd(s), data, len, 0); }, received);
}

void ShutdownSend(SocketHandle s) { ::shutdown(Fd(s), SHUT_WR); }

void Close(SocketHandle s) { ::close(Fd(s)); }

}  // namespace SocketApi
