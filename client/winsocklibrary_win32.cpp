#include "winsocklibrary_win32.h"

WinsockFunctions ws;

namespace {

template <typename Function>
bool Resolve(HMODULE module, const char *name, Function &function)
{
    // GetProcAddress returns a generic function pointer; the declaration in
    // the system's header gives the real type. The cast goes through
    // void (*)(), the type g++ takes for any function's (-Wcast-function-type).
    using AnyFunction = void (*)();
    function =
        reinterpret_cast<Function>(reinterpret_cast<AnyFunction>(GetProcAddress(module, name)));
    return function != nullptr;
}

bool ResolveAll(HMODULE module)
{
    return Resolve(module, "WSAStartup", ws.WSAStartup) &&
           Resolve(module, "WSACleanup", ws.WSACleanup) &&
           Resolve(module, "WSAGetLastError", ws.WSAGetLastError) &&
           Resolve(module, "socket", ws.socket) && Resolve(module, "bind", ws.bind) &&
           Resolve(module, "GetAddrInfoW", ws.GetAddrInfoW) &&
           Resolve(module, "FreeAddrInfoW", ws.FreeAddrInfoW) &&
           Resolve(module, "connect", ws.connect) &&
           Resolve(module, "ioctlsocket", ws.ioctlsocket) && Resolve(module, "select", ws.select) &&
           Resolve(module, "getsockopt", ws.getsockopt) && Resolve(module, "send", ws.send) &&
           Resolve(module, "recv", ws.recv) && Resolve(module, "shutdown", ws.shutdown) &&
           Resolve(module, "closesocket", ws.closesocket);
}

// The functions a system may lack: each stays null there.
void ResolveOptional(HMODULE module) { Resolve(module, "WSAPoll", ws.WSAPoll); }

// The library's state. Only trivially destructible members, under a lock
// that needs no destruction: a left lookup thread may still take and drop
// its hold while the process ends, after every destructor has run.
struct Library {
    SRWLOCK lock = SRWLOCK_INIT;
    HMODULE module = nullptr;
    bool started = false;
    bool ending = false;
    int calls = 0;  // WinsockCall holds alive
};

Library g_library;

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&g_library.lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_library.lock); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

int Release(int error)
{
    FreeLibrary(g_library.module);
    g_library.module = nullptr;
    ws = {};
    return error;
}

// Cleans up and releases the library as the process ends, after every
// component is gone, unless a call still holds it.
struct EndOfProcess {
    EndOfProcess() = default;
    EndOfProcess(const EndOfProcess &) = delete;
    EndOfProcess &operator=(const EndOfProcess &) = delete;
    ~EndOfProcess()
    {
        const Locked locked;
        g_library.ending = true;
        if (g_library.calls > 0) return;
        if (g_library.started) ws.WSACleanup();
        if (g_library.module != nullptr) Release(0);
    }
};

EndOfProcess g_end;

}  // namespace

int LoadWinsock()
{
    const Locked locked;
    if (g_library.started) return 0;
    if (g_library.module == nullptr) {
        g_library.module = LoadLibraryW(L"WS2_32.DLL");
        if (g_library.module == nullptr) return static_cast<int>(GetLastError());
        if (!ResolveAll(g_library.module)) return Release(static_cast<int>(GetLastError()));
        ResolveOptional(g_library.module);
    }
    WSADATA data{};
    if (const int rc = ws.WSAStartup(MAKEWORD(2, 2), &data)) return Release(rc);
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        ws.WSACleanup();
        return Release(WSAVERNOTSUPPORTED);
    }
    g_library.started = true;
    return 0;
}

WinsockCall::WinsockCall()
{
    const Locked locked;
    allowed_ = g_library.started && !g_library.ending;
    if (allowed_) ++g_library.calls;
}

WinsockCall::~WinsockCall()
{
    const Locked locked;
    if (allowed_) --g_library.calls;
}
