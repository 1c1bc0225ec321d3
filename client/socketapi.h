#pragma once

// The seam between the TCP client and the operating system's sockets. The
// build links one implementation: socketapi_posix.cpp over POSIX sockets,
// socketapi_win32.cpp over Windows Sockets (loaded by
// winsocklibrary_win32.cpp), or in tests the scripted socketapi_fake.
//
// Failures are reported as Windows Sockets error numbers (wsaerrors.h:
// 10061 for a refused connection, 11001 for an unknown host...), whatever the
// platform, so the user reads the same messages everywhere.

#include <cstddef>
#include <cstdint>
#include <string>

using SocketHandle = long long;
inline constexpr SocketHandle kInvalidSocket = -1;

namespace SocketApi {

// Process-wide start-up of the socket layer, run when a TCP client component
// is created: on POSIX it makes sure a send to a closed peer can never raise
// SIGPIPE. Throws Exception when the layer cannot start.
void Startup();

// Each returns 0 on success or a Windows Sockets error number.
int OpenStream(SocketHandle &out);
int BindAny(SocketHandle s);
// Resolves a host name by the system's blocking IPv4 lookup; the first
// address, in network byte order. The name comes in UTF-16, the characters
// the user typed, which Windows' wide lookup reads as they are. The
// component may call it on a thread of its own (a connect that can be left),
// so it keeps no state between calls.
int LookupIPv4(const std::u16string &host, std::uint32_t &address);
int Connect(SocketHandle s, std::uint32_t address, std::uint16_t port);
// A connect in two steps, so the caller can do other work while it goes on.
// ConnectStart returns 0 when the connect completed at once, EWouldBlock
// while it goes on, or the failure. ConnectWait waits up to timeoutMs (0: no
// limit) for it; done tells whether it has ended, and then the return is its
// outcome and the socket blocks again as after Connect.
int ConnectStart(SocketHandle s, std::uint32_t address, std::uint16_t port);
int ConnectWait(SocketHandle s, int timeoutMs, bool &done);
// Bounds every later blocking send and receive on s to about ms
// milliseconds: one that moves nothing in that time fails with EWouldBlock
// and leaves the connection as it was, so the caller may simply call again.
// Nothing on the wire changes. ETimedOut stays a failure of the connection.
int SetIoSlice(SocketHandle s, int ms);
// Sends at most len bytes; sent tells how many went.
int Send(SocketHandle s, const char *data, std::size_t len, std::size_t &sent);
// Waits until the socket has data or the peer closed it; no time limit
// when timeoutMs is 0.
int WaitReadable(SocketHandle s, int timeoutMs, bool &ready);
// Receives at most len bytes; received is 0 when the peer has closed.
int Receive(SocketHandle s, char *data, std::size_t len, std::size_t &received);
void ShutdownSend(SocketHandle s);
void Close(SocketHandle s);

}  // namespace SocketApi
