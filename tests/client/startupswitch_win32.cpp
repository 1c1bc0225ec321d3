// The shared test program calls the start-up failure switch of the POSIX
// socket layer. The Windows layer has no such switch; this empty one lets the
// program link, and the one test that uses it does not run on Windows
// (scripts/wine-run.sh names it).

#include "socketapi.h"

void SocketApi::SetStartupFailureForTesting(const std::string &) {}
