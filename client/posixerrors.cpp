#include "posixerrors.h"

#include <netdb.h>

#include <cerrno>

#include "wsaerrors.h"

namespace {

struct Mapping {
    int err;
    int wsa;
};

// Each errno value with a Windows Sockets meaning, and that meaning.
constexpr Mapping kMappings[] = {
    {EINTR, Wsa::EIntr},
    {EBADF, Wsa::EBadf},
    {EACCES, Wsa::EAcces},
    {EPERM, Wsa::EAcces},
    {EFAULT, Wsa::EFault},
    {EINVAL, Wsa::EInval},
    {EMFILE, Wsa::EMFile},
    {EWOULDBLOCK, Wsa::EWouldBlock},  // EAGAIN is the same number here
    {EINPROGRESS, Wsa::EInProgress},
    {EALREADY, Wsa::EAlready},
    {ENOTSOCK, Wsa::ENotSock},
    {EDESTADDRREQ, Wsa::EDestAddrReq},
    {EMSGSIZE, Wsa::EMsgSize},
    {EPROTOTYPE, Wsa::EProtoType},
    {ENOPROTOOPT, Wsa::ENoProtoOpt},
    {EPROTONOSUPPORT, Wsa::EProtoNoSupport},
    {ESOCKTNOSUPPORT, Wsa::ESockTNoSupport},
    {EOPNOTSUPP, Wsa::EOpNotSupp},  // ENOTSUP is the same number here
    {EPFNOSUPPORT, Wsa::EPfNoSupport},
    {EAFNOSUPPORT, Wsa::EAfNoSupport},
    {EADDRINUSE, Wsa::EAddrInUse},
    {EADDRNOTAVAIL, Wsa::EAddrNotAvail},
    {ENETDOWN, Wsa::ENetDown},
    {ENETUNREACH, Wsa::ENetUnreach},
    {ENETRESET, Wsa::ENetReset},
    {ECONNABORTED, Wsa::EConnAborted},
    {ECONNRESET, Wsa::EConnReset},
    {ENOBUFS, Wsa::ENoBufs},
    {EISCONN, Wsa::EIsConn},
    {ENOTCONN, Wsa::ENotConn},
    {ESHUTDOWN, Wsa::EShutdown},
    {EPIPE, Wsa::EShutdown},  // a send after the connection was shut down
    {ETOOMANYREFS, Wsa::ETooManyRefs},
    {ETIMEDOUT, Wsa::ETimedOut},
    {ECONNREFUSED, Wsa::EConnRefused},
    {ELOOP, Wsa::ELoop},
    {ENAMETOOLONG, Wsa::ENameTooLong},
    {EHOSTDOWN, Wsa::EHostDown},
    {EHOSTUNREACH, Wsa::EHostUnreach},
    {ENOTEMPTY, Wsa::ENotEmpty},
};

}  // namespace

int WsaErrorFromErrno(int err)
{
    for (const Mapping &m : kMappings) {
        if (m.err == err) return m.wsa;
    }
    return err;  // no Windows Sockets meaning: shown with an empty text
}

int WsaErrorFromLookup(int gaiResult)
{
    return gaiResult == EAI_AGAIN ? Wsa::TryAgain : Wsa::HostNotFound;
}
