#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The socket calls of the loopback test servers, the same on every platform:
// loopback_posix.cpp implements them over POSIX sockets, loopback_win32.cpp
// over Windows Sockets.

// A descriptor, or a Windows SOCKET.
using TestSocket = std::intptr_t;
inline constexpr TestSocket kNoTestSocket = -1;

// How long the loopback servers wait in one poll: short, so that a stop
// request from their destructor is seen quickly.
inline constexpr int kPollSliceMs = 20;

// A TCP socket listening on 127.0.0.1, on a port the system picked.
struct LoopbackListener {
    TestSocket fd = kNoTestSocket;
    std::uint16_t port = 0;
};

// Opens a TCP socket that child processes do not inherit, binds it to
// 127.0.0.1 with port 0 so the system picks a free port, and listens. The
// caller owns the socket. Throws std::runtime_error when a step fails (the
// socket is closed then).
LoopbackListener ListenOnLoopback(int backlog = 1);

namespace TestSockets {

// Waits at most timeoutMs for data, a connecting client or the peer's close;
// false when the time ran out or the wait failed.
bool WaitReadable(TestSocket s, int timeoutMs);
// Accepts one client (not inherited by child processes); kNoTestSocket on
// failure.
TestSocket Accept(TestSocket listener);
// One receive, again while a signal interrupts it: the bytes received, 0 at
// the end of the stream, -1 on failure.
long long Receive(TestSocket s, char *data, std::size_t len);
// One send that never raises SIGPIPE: the bytes sent, -1 on failure.
long long Send(TestSocket s, const char *data, std::size_t len);
// As Receive and Send, but through read() and write() where sockets are
// files, so that `strace -c` tells these calls apart from a client's recv
// and send.
long long ReadStream(TestSocket s, char *data, std::size_t len);
long long WriteStream(TestSocket s, const char *data, std::size_t len);
// Connects s to port on 127.0.0.1; true when the connection is made. On a
// non-blocking socket it is usually still under way, and false says only
// that.
bool Connect(TestSocket s, std::uint16_t port);
void ShutdownSend(TestSocket s);
// Makes the next Close send a reset instead of the end of the stream.
void ResetOnClose(TestSocket s);
void Close(TestSocket s);
// The system's text for the error of the last failed call.
std::string LastErrorText();
// A loopback port with nothing listening on it, reserved for the rest of
// the program: bound, never listening.
std::uint16_t UnusedPort();

}  // namespace TestSockets
