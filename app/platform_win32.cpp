#include <windows.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "platform.h"

namespace {

// Runs on a thread of the system's: only queues the quit for the event loop.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The show command the process was started with (a shortcut's "Run:
// maximized", START /MIN...), when its starter gave one.
ShowRequest StartupShowRequest()
{
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    if ((info.dwFlags & STARTF_USESHOWWINDOW) == 0) return ShowRequest::Normal;
    switch (info.wShowWindow) {
        case SW_SHOWMAXIMIZED:
            return ShowRequest::Maximized;
        case SW_SHOWMINNOACTIVE:
            return ShowRequest::Minimized;
        default:
            return ShowRequest::Normal;
    }
}

// The end of the session arrives as WM_QUERYENDSESSION and WM_ENDSESSION,
// which Qt answers itself by quitting the event loop. Only a console's
// Ctrl+C, Ctrl+Break or close, when the program has a console, is turned
// into the same quit here.
void QuitOnTerminationRequest(QObject *)
{
    static const bool installed = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
    (void)installed;
}

#ifdef _MSC_VER
#include <intrin.h>
#pragma intrinsic(_ReturnAddress)
__declspec(noinline) const void *CallerCodeAddress() { return _ReturnAddress(); }
#else
__attribute__((noinline)) const void *CallerCodeAddress() { return __builtin_return_address(0); }
#endif
