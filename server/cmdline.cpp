/*
 * Turns the program's arguments into one CommandLine value and builds the help text. The parse
 * loop hands the result so far to a step that recognises one option, fetches its value and stores
 * it, and gets the updated result back. Bad input is reported through the result's action and
 * error text instead of an exception thrown here. The first outcome other than Serve ends the
 * parse, so the order of the arguments matters.
 */
#include "cmdline.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

std::optional<std::uint16_t> parsePort(const std::string &text)
{
    // strtoul itself would skip leading blanks and accept a sign, even turning "-1" into a huge
    // number, so the first character must be a digit.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // A leftover character ("80x"), an overflow or a value such as 70000 is refused; 0 passes.
    if (*end != '\0' || errno != 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A count from 1 to `most`.
std::optional<int> parseCount(const std::string &text, int most)
{
    // Starting at '1' rules out 0, and with it leading zeros: "05" fails here although parsePort
    // takes "080".
    if (text.empty() || text.front() < '1' || text.front() > '9') return std::nullopt;
    char *end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // cmp_greater compares the unsigned value with the signed limit by their true values; once it
    // passes, the cast to int cannot overflow.
    if (*end != '\0' || errno != 0 || std::cmp_greater(value, most)) return std::nullopt;
    return static_cast<int>(value);
}

// Splits "--name=value" into name and value; "--name" keeps no value.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string &arg)
{
    const auto eq = arg.find('=');
    // Only the first '=' splits, so a value may contain more of them. "--port=" yields an empty
    // value, not a missing one, so the next argument is not taken in its place.
    if (!arg.starts_with("--") || eq == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// Starts from a fresh CommandLine, so options read earlier fall back to their defaults.
CommandLine only(CommandLine::Action action, std::string error = {})
{
    CommandLine line;
    line.action = action;
    line.error = std::move(error);
    return line;
}

CommandLine failed(std::string error) { return only(CommandLine::Action::Error, std::move(error)); }

// Applies one option that takes a value.
CommandLine applyValue(const std::string &name, const std::string &value, CommandLine line)
{
    if (name == "--address") {
        line.options.address = value;
        return line;
    }
    if (name == "--max-per-address") {
        const auto count = parseCount(value, 1000000);
        if (!count) return failed("invalid connection count '" + value + "'");
        line.options.maxPerAddress = *count;
        return line;
    }
    // Only --port gets this far, because takeOption lets just three names through. Another option
    // with a value needs its own branch above, or it would be read as a port.
    const auto port = parsePort(value);
    if (!port) return failed("invalid port '" + value + "'");
    line.options.port = *port;
    return line;
}

// Applies args[i], and the value after it when it takes one (moving i on).
CommandLine takeOption(const std::vector<std::string> &args, std::size_t &i, CommandLine line)
{
    auto [name, value] = splitOption(args[i]);
    // With a value attached, as in "--help=x", this does not match and the argument ends as an
    // unknown option.
    if (!value && (name == "--help" || name == "-h")) return only(CommandLine::Action::Help);
    if (!value && name == "--version") return only(CommandLine::Action::Version);
    // Tested before the value is fetched, so a mistyped last option is called unknown rather than
    // short of a value.
    if (name != "--address" && name != "--port" && name != "--max-per-address")
        return failed("unknown option '" + args[i] + "'");
    if (!value) {
        if (i + 1 >= args.size()) return failed("option '" + name + "' needs a value");
        // The next argument is taken whatever it looks like: "--port --help" reports an invalid
        // port '--help'. Since i is the caller's index, its loop then steps past the value.
        value = args[++i];
    }
    return applyValue(name, *value, std::move(line));
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string> &args)
{
    CommandLine line;
    // "--help --bogus" gives Help, while "--bogus --help" gives Error. When an option is repeated,
    // the later value replaces the earlier one.
    for (std::size_t i = 0; i < args.size() && line.action == CommandLine::Action::Serve; ++i) {
        line = takeOption(args, i, std::move(line));
    }
    return line;
}

std::string usageText()
{
    // Figures taken from a default ServerOptions follow any change to those defaults.
    const ServerOptions defaults;
    const auto size = [](std::size_t bytes) {
        constexpr std::size_t kMiB = std::size_t{1024} * 1024;
        // Whole MiB are shown as such, anything else in KiB rounded down: 1572864 bytes read "1536
        // KiB".
        return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                                 : std::to_string(bytes / 1024) + " KiB";
    };
    // The descriptor rule further down is fixed wording that mirrors connectionLimit and its
    // kOwnDescriptors of 32 in commandserver.cpp; a change there needs one here.
    return "Usage: cmdserver [--address A] [--port N] [--max-per-address N]\n"
           "A demo server for the TCP command client: greets each client, answers\n"
           "the commands Date, Time, TickCount and Quit (in any letter case) and\n"
           "says so for any other line.\n"
           "\n"
           "  --address A, --address=A  address to listen on (default " +
           defaults.address +
           ")\n"
           "  --port N, --port=N        port to listen on, 0 to 65535 (default " +
           std::to_string(defaults.port) +
           ");\n"
           "                            0 picks a free port\n"
           "  --max-per-address N       connections one source address may hold at\n"
           "                            once, 1 or more (default " +
           std::to_string(defaults.maxPerAddress) +
           ")\n"
           "  --help                    show this text\n"
           "  --version                 show the version\n"
           "\n"
           "Limits: a command line may hold " +
           std::to_string(defaults.maxLine) +
           " bytes before its LF; a longer one is\n"
           "refused and the client closed. The answers waiting for one client may\n"
           "take " +
           size(defaults.maxOutputBuffer) +
           "; a client that lets more pile up is dropped. The unfinished\n"
           "lines of all clients together may take " +
           size(defaults.inputBudget) +
           "; past that, the client whose\n"
           "unfinished line is oldest is dropped. Connections in all may number the\n"
           "descriptor limit (ulimit -n) less 32, or half a limit of 64 or less. A\n"
           "connection past either limit gets one line saying why and is closed.\n"
           "\n"
           "Prints \"listening on ADDRESS:PORT\" once ready, logs connections and\n"
           "commands to standard error (per source address and second, past 20\n"
           "connects and closes or 10 commands, only their count), and stops on\n"
           "SIGINT or SIGTERM.\n";
}
