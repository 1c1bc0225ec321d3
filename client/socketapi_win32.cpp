// The socket layer over Windows Sockets 2. The error numbers it returns are
// the system's own (WSAGetLastError, getaddrinfo's results): they are the
// numbers the message texts are keyed by, so nothing is translated.

#include "socketapi.h"

// winsock2.h must come before windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>

#include "exception.h"
#include "socketapi_win32.h"

namespace {

SOCKET Native(SocketHandle s) { return static_cast<SOCKET>(s); }

int AtMostInt(std::size_t len) { return static_cast<int>(std::min<std::size_t>(len, INT_MAX)); }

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

// Winsock is started once per process, by the first component, and cleaned
// up when the process ends, after every component is gone.
class WinsockSession {
public:
    // 0 once Winsock 2.2 runs, else the error number of the failed start.
    int start()
    {
        std::lock_guard lock(mutex_);
        if (started_) return 0;
        WSADATA data{};
        const int rc = WSAStartup(MAKEWORD(2, 2), &data);
        if (rc != 0) return rc;
        if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
            WSACleanup();
            return WSAVERNOTSUPPORTED;
        }
        started_ = true;
        return 0;
    }

    ~WinsockSession()
    {
        if (started_) WSACleanup();
    }

private:
    std::mutex mutex_;
    bool started_ = false;
};

WinsockSession g_session;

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
    if (const int rc = g_session.start()) {
        throw Exception(WinsockStartupFailureMessage(rc), "EIdException");
    }
}

int OpenStream(SocketHandle &out)
{
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return WSAGetLastError();
    // Not inherited by child processes, as close-on-exec does elsewhere.
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    out = static_cast<SocketHandle>(s);
    return 0;
}

int BindAny(SocketHandle s)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (::bind(Native(s), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        return WSAGetLastError();
    }
    return 0;
}

int LookupIPv4(const std::string &host, std::uint32_t &address)
{
    // Windows answers an empty name with the machine's own addresses; the
    // component treats it as a name that is not found, as other systems do.
    if (host.empty()) return WSAHOST_NOT_FOUND;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    // getaddrinfo returns the Windows Sockets number itself (11001...).
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (rc != 0) return rc;
    if (result == nullptr) return WSAHOST_NOT_FOUND;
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
    if (::connect(Native(s), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) != 0) {
        return WSAGetLastError();
    }
    return 0;
}

int Send(SocketHandle s, const char *data, std::size_t len, std::size_t &sent)
{
    const int n = ::send(Native(s), data, AtMostInt(len), 0);
    if (n == SOCKET_ERROR) {
        sent = 0;
        return WSAGetLastError();
    }
    sent = static_cast<std::size_t>(n);
    return 0;
}

int WaitReadable(SocketHandle s, int timeoutMs, bool &ready)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Native(s), &readable);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // The first argument is ignored by Windows.
    const int n = ::select(0, &readable, nullptr, nullptr, timeoutMs == 0 ? nullptr : &limit);
    if (n == SOCKET_ERROR) {
        ready = false;
        return WSAGetLastError();
    }
    // A close or an error also counts as ready: the receive reports it.
    ready = n > 0;
    return 0;
}

int Receive(SocketHandle s, char *data, std::size_t len, std::size_t &received)
{
    const int n = ::recv(Native(s), data, AtMostInt(len), 0);
    if (n == SOCKET_ERROR) {
        received = 0;
        return WSAGetLastError();
    }
    received = static_cast<std::size_t>(n);
    return 0;
}

void ShutdownSend(SocketHandle s) { ::shutdown(Native(s), SD_SEND); }

void Close(SocketHandle s) { ::closesocket(Native(s)); }

}  // namespace SocketApi
