// The socket layer over Windows Sockets 2. The error numbers it returns are
// the system's own (WSAGetLastError, GetAddrInfoW's results): they are the
// numbers the message texts are keyed by, so nothing is translated.

#include "socketapi_win32.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <string>

#include "exception.h"
#include "ipv4endpoint.h"
#include "socketapi.h"
#include "winsocklibrary_win32.h"

namespace {

SOCKET Native(SocketHandle s) { return static_cast<SOCKET>(s); }

int AtMostInt(std::size_t len) { return static_cast<int>(std::min<std::size_t>(len, INT_MAX)); }

timeval Timeval(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

int SetBlocking(SOCKET s, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    return ws.ioctlsocket(s, FIONBIO, &nonBlocking);
}

// The send and receive slice of each socket that has one, in milliseconds.
class IoSlices {
public:
    void set(SOCKET s, int ms)
    {
        std::scoped_lock lock(mutex_);
        if (ms > 0)
            slices_[s] = ms;
        else
            slices_.erase(s);
    }

    int of(SOCKET s)
    {
        std::scoped_lock lock(mutex_);
        const auto found = slices_.find(s);
        return found == slices_.end() ? 0 : found->second;
    }

private:
    std::mutex mutex_;
    std::map<SOCKET, int> slices_;
};

IoSlices g_slices;

// Waits up to the socket's slice until it can receive (or send); 0 when it
// can, or has no slice, WSAEWOULDBLOCK when the slice ran out.
int WaitSlice(SOCKET s, bool forReceive)
{
    const int ms = g_slices.of(s);
    if (ms <= 0) return 0;
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s, &ready);
    timeval limit = Timeval(ms);
    const int n = forReceive ? ws.select(0, &ready, nullptr, nullptr, &limit)
                             : ws.select(0, nullptr, &ready, nullptr, &limit);
    if (n == SOCKET_ERROR) return ws.WSAGetLastError();
    return n == 0 ? WSAEWOULDBLOCK : 0;
}

// Waits out the socket's slice, then runs one send or receive call and
// reports how many bytes it moved: 0 and the error number on failure.
template <typename Call>
int Transfer(SOCKET s, bool forReceive, Call call, std::size_t &moved)
{
    moved = 0;
    if (const int err = WaitSlice(s, forReceive)) return err;
    const int n = call();
    if (n == SOCKET_ERROR) return ws.WSAGetLastError();
    moved = static_cast<std::size_t>(n);
    return 0;
}

// Whether the connection of a socket whose receive has just read its end
// was reset. Windows fails that receive with WSAECONNRESET itself, but
// Wine 8 reads a reset that its server saw before the receive (after a
// select, or a receive made a while later) as the peer's close; its poll
// still tells the two apart: POLLERR after a reset, only POLLHUP after a
// close.
bool WasReset(SOCKET s)
{
    if (ws.WSAPoll == nullptr) return false;
    WSAPOLLFD entry{};
    entry.fd = s;
    entry.events = POLLRDNORM;
    return ws.WSAPoll(&entry, 1, 0) == 1 && (entry.revents & POLLERR) != 0;
}

// The system's text for an error number, in UTF-8, without the line break
// that ends it; empty when the system has none.
std::string SystemErrorText(int code)
{
    wchar_t *wide = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0,
                                        reinterpret_cast<wchar_t *>(&wide), 0, nullptr);
    std::string text;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                             nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text.data(), size, nullptr,
                            nullptr);
    }
    LocalFree(wide);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string WinsockStartupFailureMessage(int code)
{
    std::string text = SystemErrorText(code);
    // Not every system has a text for every number (Wine lacks those of
    // WSAStartup); the number then stands in for it.
    if (text.empty()) text = "System error " + std::to_string(code);
    return "Error on loading Winsock2 library (WS2_32.DLL): " + text;
}

namespace SocketApi {

void Startup()
{
    if (const int rc = LoadWinsock()) {
        throw Exception(WinsockStartupFailureMessage(rc), "EIdException");
    }
}

int OpenStream(SocketHandle &out)
{
    const SOCKET s = ws.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // INVALID_SOCKET is (SOCKET)(~0), a SOCKET like s; the check reads the ~0
    // inside, and its std::cmp_equal(s, ~0) would never be true.
    // NOLINTNEXTLINE(modernize-use-integer-sign-comparison)
    if (s == INVALID_SOCKET) return ws.WSAGetLastError();
    // Not inherited by child processes, as close-on-exec does elsewhere. A
    // socket is a kernel handle held in an integer, so the cast is the API.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    out = static_cast<SocketHandle>(s);
    return 0;
}

int BindAny(SocketHandle s)
{
    const sockaddr_in local = AnyLocalIPv4();
    if (ws.bind(Native(s), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        return ws.WSAGetLastError();
    }
    return 0;
}

int LookupIPv4(const std::u16string &host, std::uint32_t &address)
{
    // The lookup may be left to finish alone while the process ends: the
    // hold keeps the library in place under it.
    const WinsockCall call;
    if (!call.Allowed()) return WSANOTINITIALISED;
    // An empty name goes to the system too, which answers with the
    // machine's own addresses.
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW *result = nullptr;
    // The wide lookup reads the name as the user typed it, whatever the
    // system's code page; char16_t and wchar_t are both UTF-16 here.
    const auto *name = reinterpret_cast<const wchar_t *>(host.c_str());
    // GetAddrInfoW returns the Windows Sockets number itself (11001...).
    const int rc = ws.GetAddrInfoW(name, nullptr, &hints, &result);
    if (rc != 0) return rc;
    if (result == nullptr) return WSAHOST_NOT_FOUND;
    address = reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_addr.s_addr;
    ws.FreeAddrInfoW(result);
    return 0;
}

int Connect(SocketHandle s, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in remote = IPv4Endpoint(address, port);
    if (ws.connect(Native(s), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) != 0) {
        return ws.WSAGetLastError();
    }
    return 0;
}

int ConnectStart(SocketHandle s, std::uint32_t address, std::uint16_t port)
{
    if (SetBlocking(Native(s), false) != 0) return ws.WSAGetLastError();
    const sockaddr_in remote = IPv4Endpoint(address, port);
    if (ws.connect(Native(s), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
        return SetBlocking(Native(s), true) == 0 ? 0 : ws.WSAGetLastError();
    }
    const int err = ws.WSAGetLastError();
    if (err == WSAEWOULDBLOCK) return err;
    SetBlocking(Native(s), true);
    return err;
}

int ConnectWait(SocketHandle s, int timeoutMs, bool &done)
{
    done = false;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(Native(s), &writable);
    FD_SET(Native(s), &failed);
    timeval limit = Timeval(timeoutMs);
    // Windows reports a failed connect in the exception set, not as writable.
    const int n = ws.select(0, nullptr, &writable, &failed, timeoutMs == 0 ? nullptr : &limit);
    if (n == 0) return 0;
    if (n == SOCKET_ERROR) return ws.WSAGetLastError();
    done = true;
    int err = 0;
    // One socket in the set: FD_ISSET would call into the library unloaded.
    if (failed.fd_count > 0) {
        int length = sizeof err;
        if (ws.getsockopt(Native(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&err),
                          &length) != 0) {
            err = ws.WSAGetLastError();
        }
    }
    if (SetBlocking(Native(s), true) != 0 && err == 0) return ws.WSAGetLastError();
    return err;
}

// Winsock's own send and receive time-outs leave a socket in an undefined
// state, so the slice is a wait before each send and receive instead.
int SetIoSlice(SocketHandle s, int ms)
{
    g_slices.set(Native(s), ms);
    return 0;
}

int Send(SocketHandle s, const char *data, std::size_t len, std::size_t &sent)
{
    return Transfer(
        Native(s), false, [&] { return ws.send(Native(s), data, AtMostInt(len), 0); }, sent);
}

int WaitReadable(SocketHandle s, int timeoutMs, bool &ready)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Native(s), &readable);
    timeval limit = Timeval(timeoutMs);
    // The first argument is ignored by Windows.
    const int n = ws.select(0, &readable, nullptr, nullptr, timeoutMs == 0 ? nullptr : &limit);
    if (n == SOCKET_ERROR) {
        ready = false;
        return ws.WSAGetLastError();
    }
    // A close or an error also counts as ready: the receive reports it.
    ready = n > 0;
    return 0;
}

int Receive(SocketHandle s, char *data, std::size_t len, std::size_t &received)
{
    const int err = Transfer(
        Native(s), true, [&] { return ws.recv(Native(s), data, AtMostInt(len), 0); }, received);
    if (err == 0 && received == 0 && len > 0 && WasReset(Native(s))) return WSAECONNRESET;
    return err;
}

void ShutdownSend(SocketHandle s) { ws.shutdown(Native(s), SD_SEND); }

void Close(SocketHandle s)
{
    g_slices.set(Native(s), 0);
    ws.closesocket(Native(s));
}

}  // namespace SocketApi
