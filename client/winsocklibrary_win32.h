#pragma once

// Loading Windows Sockets 2. The program does not link the library: it is
// loaded and started (version 2.2) when the first component is created, so a
// system without it still starts and can say what is missing. It is cleaned
// up and released when the process ends, unless a call that may outlive
// every component (a name lookup left to finish alone) is still inside it.

// winsock2.h must come before windows.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

// The functions of Windows Sockets that the socket layer calls.
struct WinsockFunctions {
    decltype(&::WSAStartup) WSAStartup = nullptr;
    decltype(&::WSACleanup) WSACleanup = nullptr;
    decltype(&::WSAGetLastError) WSAGetLastError = nullptr;
    decltype(&::socket) socket = nullptr;
    decltype(&::bind) bind = nullptr;
    decltype(&::GetAddrInfoW) GetAddrInfoW = nullptr;
    decltype(&::FreeAddrInfoW) FreeAddrInfoW = nullptr;
    decltype(&::connect) connect = nullptr;
    decltype(&::ioctlsocket) ioctlsocket = nullptr;
    decltype(&::select) select = nullptr;
    decltype(&::getsockopt) getsockopt = nullptr;
    decltype(&::send) send = nullptr;
    decltype(&::recv) recv = nullptr;
    decltype(&::shutdown) shutdown = nullptr;
    decltype(&::closesocket) closesocket = nullptr;
    // Optional: null where the system lacks it (before Vista).
    decltype(&::WSAPoll) WSAPoll = nullptr;
};

// Filled once, before the first socket exists, and only read afterwards
// (also by the lookup threads).
extern WinsockFunctions ws;

// 0 once Windows Sockets 2.2 runs, else the system's error number.
int LoadWinsock();

// Held for as long as a thread that nothing waits for is inside the library:
// while one is held, the process's end leaves the library loaded and
// started, and ends that thread with the process instead of pulling the code
// from under it. Taken after the process's end has begun, it fails.
class WinsockCall {
public:
    WinsockCall();
    ~WinsockCall();
    WinsockCall(const WinsockCall &) = delete;
    WinsockCall &operator=(const WinsockCall &) = delete;

    // False when the library is gone or going: the call must not be made.
    bool Allowed() const { return allowed_; }

private:
    bool allowed_;
};
