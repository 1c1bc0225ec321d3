/*
 * Turns a Windows Sockets error number into the message a user reads and throws it as an
 * exception. Control runs one way: the throwing function builds the message, which in turn looks
 * the number up in a constant table. The table is the only data shared here and is never changed,
 * so these functions can run on several threads at once.
 */
#include "socketerror.h"

#include <algorithm>
#include <array>
#include <utility>

#include "exception.h"
#include "wsaerrors.h"

namespace {

// Windows Sockets error numbers and the texts the user reads for them. The
// odd spacing of 10035 and the missing period of 10066 are deliberate: the
// texts are shown as users know them.
constexpr std::array<std::pair<int, const char *>, 39> kTexts{{
    {Wsa::EIntr, "Interrupted system call."},
    {Wsa::EBadf, "Bad file number."},
    {Wsa::EAcces, "Access denied."},
    {Wsa::EFault, "Bad address."},
    {Wsa::EInval, "Invalid argument."},
    {Wsa::EMFile, "Too many open files."},
    {Wsa::EWouldBlock, "Operation would block. "},
    {Wsa::EInProgress, "Operation now in progress."},
    {Wsa::EAlready, "Operation already in progress."},
    {Wsa::ENotSock, "Socket operation on non-socket."},
    {Wsa::EDestAddrReq, "Destination address required."},
    {Wsa::EMsgSize, "Message too long."},
    {Wsa::EProtoType, "Protocol wrong type for socket."},
    {Wsa::ENoProtoOpt, "Bad protocol option."},
    {Wsa::EProtoNoSupport, "Protocol not supported."},
    {Wsa::ESockTNoSupport, "Socket type not supported."},
    {Wsa::EOpNotSupp, "Operation not supported on socket."},
    {Wsa::EPfNoSupport, "Protocol family not supported."},
    {Wsa::EAfNoSupport, "Address family not supported by protocol family."},
    {Wsa::EAddrInUse, "Address already in use."},
    {Wsa::EAddrNotAvail, "Cannot assign requested address."},
    {Wsa::ENetDown, "Network is down."},
    {Wsa::ENetUnreach, "Network is unreachable."},
    {Wsa::ENetReset, "Net dropped connection or reset."},
    {Wsa::EConnAborted, "Software caused connection abort."},
    {Wsa::EConnReset, "Connection reset by peer."},
    {Wsa::ENoBufs, "No buffer space available."},
    {Wsa::EIsConn, "Socket is already connected."},
    {Wsa::ENotConn, "Socket is not connected."},
    {Wsa::EShutdown, "Cannot send or receive after socket is closed."},
    {Wsa::ETooManyRefs, "Too many references, cannot splice."},
    {Wsa::ETimedOut, "Connection timed out."},
    {Wsa::EConnRefused, "Connection refused."},
    {Wsa::ELoop, "Too many levels of symbolic links."},
    {Wsa::ENameTooLong, "File name too long."},
    {Wsa::EHostDown, "Host is down."},
    {Wsa::EHostUnreach, "No route to host."},
    {Wsa::ENotEmpty, "Directory not empty"},
    {Wsa::HostNotFound, "Host not found."},
}};

}  // namespace

std::string SocketErrorText(int code)
{
    // The projection compares the code with the number in each pair. The search is linear, so
    // entries need no particular order; if a number stood twice, the first entry would win.
    const auto it = std::ranges::find(kTexts, code, &decltype(kTexts)::value_type::first);
    // A code without an entry, such as Wsa::TryAgain (11002), ends here as an empty string; the
    // end iterator must not be dereferenced.
    return it == kTexts.end() ? std::string() : std::string(it->second);
}

std::string SocketErrorMessage(int code)
{
    // 10061 gives "Socket Error # 10061", CR LF, "Connection refused."; an unlisted code still
    // shows its number, and the message then ends with the CR LF.
    return "Socket Error # " + std::to_string(code) + "\r\n" + SocketErrorText(code);
}

void RaiseSocketError(int code)
{
    // The code goes in beside the text, so a handler need not parse the number back out.
    throw Exception(SocketErrorMessage(code), "EIdSocketError", code);
}
