#pragma once

// What the Qt application shell needs from the operating system beyond the
// toolkit; platform_posix.cpp implements it. (On Windows the program has a
// shell of its own over the Windows API, app/win32.)

class QObject;

// When the session asks the process to end (SIGTERM, SIGINT, SIGHUP), quit
// as the close box does, so an open connection is closed cleanly and the
// exit code stays 0. parent owns what this sets up.
void QuitOnTerminationRequest(QObject *parent);
