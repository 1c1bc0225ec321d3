// Linked into every test program of the Windows builds (a source that
// gtest_main hands to each program linking it): before any other code of
// the program runs, it creates the file that TCPCLIENT_START_MARKER names,
// when that is set (scripts/wine-run.sh sets it). A run that ended without
// the file ran none of the program's code, and only such a start may be
// made again.

#include <cstdio>
#include <cstdlib>

namespace {

struct StartMarker {
    StartMarker()
    {
        const char *path = std::getenv("TCPCLIENT_START_MARKER");
        if (path == nullptr || *path == '\0') return;
        std::FILE *file = std::fopen(path, "w");
        // A run without its marker counts as never started: end here, having
        // run nothing else, rather than run the tests unmarked.
        if (file == nullptr || std::fclose(file) != 0) std::_Exit(125);
    }
};

// Before every other constructor of the program's own.
[[gnu::init_priority(101)]] const StartMarker g_startMarkerOfThisProgram;

}  // namespace
