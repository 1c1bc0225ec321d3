// A socket layer without sockets, for benchmarking the component's reads:
// connecting always succeeds, data is always ready, and a receive copies the
// next bytes of the fed block, as the kernel would copy them from its queue.

#include "memfeedsocketapi.h"
#include "socketapi.h"

#include <algorithm>
#include <cstring>

namespace {
const char *g_block = nullptr;
std::size_t g_size = 0;
std::size_t g_pos = 0;
}  // namespace

void SetMemFeed(const char *block, std::size_t size)
{
    g_block = block;
    g_size = size;
    g_pos = 0;
}

namespace SocketApi {

void Startup() {}
void SetStartupFailureForTesting(const std::string &) {}

int OpenStream(SocketHandle &out)
{
    out = 3;
    return 0;
}
int BindAny(SocketHandle) { return 0; }
int LookupIPv4(const std::string &, std::uint32_t &) { return 11001; }
int Connect(SocketHandle, std::uint32_t, std::uint16_t) { return 0; }

int Send(SocketHandle, const char *, std::size_t len, std::size_t &sent)
{
    sent = len;
    return 0;
}

int WaitReadable(SocketHandle, int, bool &ready)
{
    ready = true;
    return 0;
}

int Receive(SocketHandle, char *data, std::size_t len, std::size_t &received)
{
    received = std::min(len, g_size - g_pos);
    std::memcpy(data, g_block + g_pos, received);
    g_pos += received;
    if (g_pos == g_size) g_pos = 0;
    return 0;
}

void ShutdownSend(SocketHandle) {}
void Close(SocketHandle) {}

}  // namespace SocketApi
