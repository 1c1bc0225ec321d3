#include "commandline.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

void PrintUsage(std::FILE *to)
{
    std::fputs(
        "Usage: tcpclient [QT-OPTION...] [--help | --version]\n"
        "Opens the client window for a line-oriented TCP command server.\n"
        "\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform NAME, -display DISPLAY and -style NAME,\n"
        "are taken by the toolkit.\n",
        to);
}

// The options Qt 6 takes from the command line as the application starts
// (its GUI and widget modules, and the X11 platform plugin), each written
// with one dash or two. Those of the first list take the next argument as
// their value; -style, -stylesheet and -qmljsdebugger may also carry theirs
// after "=".
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform",   "platformpluginpath", "platformtheme", "plugin",
    "session",    "qwindowgeometry",    "geometry",      "qwindowtitle",
    "title",      "qwindowicon",        "icon",          "style",
    "stylesheet", "qmljsdebugger",      "display",       "name",
    "visual"};
constexpr std::string_view kToolkitFlags[] = {"reverse", "testability", "widgetcount", "nograb",
                                              "dograb"};
constexpr std::string_view kToolkitOptionsWithAttachedValue[] = {
    "style=", "stylesheet=", "qmljsdebugger="};

enum class ToolkitOption { None, Flag, WithValue };

ToolkitOption ToolkitOptionOf(std::string_view arg)
{
    if (!arg.starts_with('-')) return ToolkitOption::None;
    arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
    const auto is = [arg](std::string_view name) { return arg == name; };
    if (std::ranges::any_of(kToolkitOptionsWithValue, is)) return ToolkitOption::WithValue;
    if (std::ranges::any_of(kToolkitFlags, is)) return ToolkitOption::Flag;
    const auto starts = [arg](std::string_view prefix) { return arg.starts_with(prefix); };
    if (std::ranges::any_of(kToolkitOptionsWithAttachedValue, starts)) return ToolkitOption::Flag;
    return ToolkitOption::None;
}

int Refuse(const char *what, const char *arg)
{
    std::fprintf(stderr, "tcpclient: %s '%s'\n", what, arg);
    PrintUsage(stderr);
    return 2;
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tcpclient %s\n", TCPCLIENT_VERSION);
            return 0;
        }
        switch (ToolkitOptionOf(arg)) {
            case ToolkitOption::Flag:
                continue;
            case ToolkitOption::WithValue:
                if (++i == argc) return Refuse("missing value for option", argv[i - 1]);
                continue;
            case ToolkitOption::None:
                break;
        }
        return Refuse(arg.starts_with('-') ? "unknown option" : "unexpected argument", argv[i]);
    }
    return std::nullopt;
}
