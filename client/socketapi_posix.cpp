// The socket layer over POSIX sockets. System error numbers are translated
// to the Windows Sockets numbers by meaning, so a refused connect reads
// "10061" here as it does on Windows.

#include "socketapi.h"

#include "exception.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::mutex g_startupMutex;
std::string g_startupFailure;

int Fd(SocketHandle s) { return static_cast<int>(s); }

int WinsockError(int err)
{
    switch (err) {
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES:
        case EPERM: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EWOULDBLOCK: return 10035;  // EAGAIN is the same number here
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;  // ENOTSUP is the same number here
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN:
        case EPIPE: return 10058;  // a send after the connection was shut down
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        case ENOTEMPTY: return 10066;
        default: return err;  // no Windows Sockets meaning: shown with an empty text
    }
}

int LastError() { return WinsockError(errno); }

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

}  // namespace

namespace SocketApi {

// On POSIX the only start-up work is to ignore SIGPIPE, once per process,
// as a second guard besides MSG_NOSIGNAL on every send. A failure set for
// testing is reported as the socket library failing to load.
void Startup()
{
    {
        std::lock_guard lock(g_startupMutex);
        if (!g_startupFailure.empty()) {
            throw Exception("Error on loading socket library (libc): " + g_startupFailure,
                            "EIdException");
        }
    }
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, nullptr);
    });
}

void SetStartupFailureForTesting(const std::string &reason)
{
    std::lock_guard lock(g_startupMutex);
    g_startupFailure = reason;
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
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(Fd(s), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        return LastError();
    }
    return 0;
}

int LookupIPv4(const std::string &host, std::uint32_t &address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr) {
        // A temporary failure of the name service reads as "try again"
        // (11002); every other failure as an unknown host (11001).
        return rc == EAI_AGAIN ? 11002 : 11001;
    }
    address = reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(result);
    return 0;
}

int Connect(SocketHandle s, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = address;
    remote.sin_port = htons(port);
    if (::connect(Fd(s), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
        return 0;
    }
    if (errno != EINTR) return LastError();
    // An interrupted connect goes on in the background; wait for its outcome.
    pollfd p{Fd(s), POLLOUT, 0};
    while (::poll(&p, 1, -1) < 0) {
        if (errno != EINTR) return LastError();
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(Fd(s), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return LastError();
    return err == 0 ? 0 : WinsockError(err);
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
