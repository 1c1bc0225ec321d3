#pragma once

// The translation of POSIX failures into Windows Sockets error numbers
// (wsaerrors.h), by meaning, so a refused connect reads 10061 here as it
// does on Windows.

// An errno value; one without a Windows Sockets meaning comes back as it is
// and is shown with an empty text.
int WsaErrorFromErrno(int err);
// A failed getaddrinfo result: a temporary failure of the name service reads
// as "try again", every other failure as an unknown host.
int WsaErrorFromLookup(int gaiResult);
