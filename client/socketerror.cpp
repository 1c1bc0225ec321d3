#include "socketerror.h"

#include "exception.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Windows Sockets error numbers and the texts the user reads for them. The
// odd spacing of 10035 and the missing period of 10066 are deliberate: the
// texts are shown as users know them.
constexpr std::array<std::pair<int, const char *>, 39> kTexts{{
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block. "},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
}};

}  // namespace

std::string SocketErrorText(int code)
{
    const auto it = std::find_if(kTexts.begin(), kTexts.end(),
                                 [code](const auto &entry) { return entry.first == code; });
    return it == kTexts.end() ? std::string() : std::string(it->second);
}

std::string SocketErrorMessage(int code)
{
    return "Socket Error # " + std::to_string(code) + "\r\n" + SocketErrorText(code);
}

void RaiseSocketError(int code)
{
    throw Exception(SocketErrorMessage(code), "EIdSocketError", code);
}
