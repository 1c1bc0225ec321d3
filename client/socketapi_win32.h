#pragma once

#include <string>

// The text of the error that SocketApi::Startup throws on Windows when
// Windows Sockets cannot be started: the library's name, then the system's
// text for the error number that WSAStartup returned.
std::string WinsockStartupFailureMessage(int code);
