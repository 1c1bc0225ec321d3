#pragma once

// Windows Sockets error numbers: the codes every socket failure carries,
// whatever the platform, so the user reads the same messages everywhere.
// Named apart from the WSAE... spellings, which the Windows headers define
// as macros, so this header can sit beside them.
namespace Wsa {

inline constexpr int EIntr = 10004;            // WSAEINTR
inline constexpr int EBadf = 10009;            // WSAEBADF
inline constexpr int EAcces = 10013;           // WSAEACCES
inline constexpr int EFault = 10014;           // WSAEFAULT
inline constexpr int EInval = 10022;           // WSAEINVAL
inline constexpr int EMFile = 10024;           // WSAEMFILE
inline constexpr int EWouldBlock = 10035;      // WSAEWOULDBLOCK
inline constexpr int EInProgress = 10036;      // WSAEINPROGRESS
inline constexpr int EAlready = 10037;         // WSAEALREADY
inline constexpr int ENotSock = 10038;         // WSAENOTSOCK
inline constexpr int EDestAddrReq = 10039;     // WSAEDESTADDRREQ
inline constexpr int EMsgSize = 10040;         // WSAEMSGSIZE
inline constexpr int EProtoType = 10041;       // WSAEPROTOTYPE
inline constexpr int ENoProtoOpt = 10042;      // WSAENOPROTOOPT
inline constexpr int EProtoNoSupport = 10043;  // WSAEPROTONOSUPPORT
inline constexpr int ESockTNoSupport = 10044;  // WSAESOCKTNOSUPPORT
inline constexpr int EOpNotSupp = 10045;       // WSAEOPNOTSUPP
inline constexpr int EPfNoSupport = 10046;     // WSAEPFNOSUPPORT
inline constexpr int EAfNoSupport = 10047;     // WSAEAFNOSUPPORT
inline constexpr int EAddrInUse = 10048;       // WSAEADDRINUSE
inline constexpr int EAddrNotAvail = 10049;    // WSAEADDRNOTAVAIL
inline constexpr int ENetDown = 10050;         // WSAENETDOWN
inline constexpr int ENetUnreach = 10051;      // WSAENETUNREACH
inline constexpr int ENetReset = 10052;        // WSAENETRESET
inline constexpr int EConnAborted = 10053;     // WSAECONNABORTED
inline constexpr int EConnReset = 10054;       // WSAECONNRESET
inline constexpr int ENoBufs = 10055;          // WSAENOBUFS
inline constexpr int EIsConn = 10056;          // WSAEISCONN
inline constexpr int ENotConn = 10057;         // WSAENOTCONN
inline constexpr int EShutdown = 10058;        // WSAESHUTDOWN
inline constexpr int ETooManyRefs = 10059;     // WSAETOOMANYREFS
inline constexpr int ETimedOut = 10060;        // WSAETIMEDOUT
inline constexpr int EConnRefused = 10061;     // WSAECONNREFUSED
inline constexpr int ELoop = 10062;            // WSAELOOP
inline constexpr int ENameTooLong = 10063;     // WSAENAMETOOLONG
inline constexpr int EHostDown = 10064;        // WSAEHOSTDOWN
inline constexpr int EHostUnreach = 10065;     // WSAEHOSTUNREACH
inline constexpr int ENotEmpty = 10066;        // WSAENOTEMPTY
inline constexpr int HostNotFound = 11001;     // WSAHOST_NOT_FOUND
inline constexpr int TryAgain = 11002;         // WSATRY_AGAIN
}  // namespace Wsa
