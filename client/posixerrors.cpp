#include "posixerrors.h"

#include <netdb.h>

#include <cerrno>

#include "wsaerrors.h"

int WsaErrorFromErrno(int err)
{
    switch (err) {
        case EINTR:
            return Wsa::EIntr;
        case EBADF:
            return Wsa::EBadf;
        case EACCES:
        case EPERM:
            return Wsa::EAcces;
        case EFAULT:
            return Wsa::EFault;
        case EINVAL:
            return Wsa::EInval;
        case EMFILE:
            return Wsa::EMFile;
        case EWOULDBLOCK:
            return Wsa::EWouldBlock;  // EAGAIN is the same number here
        case EINPROGRESS:
            return Wsa::EInProgress;
        case EALREADY:
            return Wsa::EAlready;
        case ENOTSOCK:
            return Wsa::ENotSock;
        case EDESTADDRREQ:
            return Wsa::EDestAddrReq;
        case EMSGSIZE:
            return Wsa::EMsgSize;
        case EPROTOTYPE:
            return Wsa::EProtoType;
        case ENOPROTOOPT:
            return Wsa::ENoProtoOpt;
        case EPROTONOSUPPORT:
            return Wsa::EProtoNoSupport;
        case ESOCKTNOSUPPORT:
            return Wsa::ESockTNoSupport;
        case EOPNOTSUPP:
            return Wsa::EOpNotSupp;  // ENOTSUP is the same number here
        case EPFNOSUPPORT:
            return Wsa::EPfNoSupport;
        case EAFNOSUPPORT:
            return Wsa::EAfNoSupport;
        case EADDRINUSE:
            return Wsa::EAddrInUse;
        case EADDRNOTAVAIL:
            return Wsa::EAddrNotAvail;
        case ENETDOWN:
            return Wsa::ENetDown;
        case ENETUNREACH:
            return Wsa::ENetUnreach;
        case ENETRESET:
            return Wsa::ENetReset;
        case ECONNABORTED:
            return Wsa::EConnAborted;
        case ECONNRESET:
            return Wsa::EConnReset;
        case ENOBUFS:
            return Wsa::ENoBufs;
        case EISCONN:
            return Wsa::EIsConn;
        case ENOTCONN:
            return Wsa::ENotConn;
        case ESHUTDOWN:
        case EPIPE:
            return Wsa::EShutdown;  // a send after the connection was shut down
        case ETOOMANYREFS:
            return Wsa::ETooManyRefs;
        case ETIMEDOUT:
            return Wsa::ETimedOut;
        case ECONNREFUSED:
            return Wsa::EConnRefused;
        case ELOOP:
            return Wsa::ELoop;
        case ENAMETOOLONG:
            return Wsa::ENameTooLong;
        case EHOSTDOWN:
            return Wsa::EHostDown;
        case EHOSTUNREACH:
            return Wsa::EHostUnreach;
        case ENOTEMPTY:
            return Wsa::ENotEmpty;
        default:
            return err;  // no Windows Sockets meaning: shown with an empty text
    }
}

int WsaErrorFromLookup(int gaiResult)
{
    return gaiResult == EAI_AGAIN ? Wsa::TryAgain : Wsa::HostNotFound;
}
