#pragma once

#include <string>

// Message texts of socket errors: "Socket Error # <code>" CR LF "<text>",
// where the text comes from the Windows Sockets table (empty for a code the
// table lacks).
std::string SocketErrorText(int code);
std::string SocketErrorMessage(int code);
// Throws Exception (class EIdSocketError) carrying code.
[[noreturn]] void RaiseSocketError(int code);
