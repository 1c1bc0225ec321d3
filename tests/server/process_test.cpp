// The cmdserver program itself: its options, the line that tells the port,
// and a clean stop on SIGINT and SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "commands.h"
#include "serverfixture.h"
#include "serverprocess.h"

namespace {

// Starts a fresh server for each signal and stops it while a client is connected. Port 0 lets the
// system choose a free port, so the printed line is the only way to learn it.
TEST(Program, TellsItsPortAndStopsCleanlyOnSignal)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ServerProcess server(CMDSERVER_PATH, {"--port", "0"});
        const std::string line = server.readOutput(true);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+)\n)")))
            << line;
        RawClient client(static_cast<std::uint16_t>(std::stoi(m[1])));
        // Reading the greeting first makes sure that the server has taken the connection before
        // the signal is sent.
        ASSERT_EQ(client.readLine(), greetingLine());

        kill(server.pid(), signal);
        // Status 0 needs the signal to be handled: its default action would kill the process
        // instead.
        EXPECT_EQ(server.exitStatus(std::chrono::seconds(5)), 0);
        EXPECT_EQ(client.readToClose(), "");
        EXPECT_TRUE(client.closed());
    }
}

TEST(Program, Options)
{
    // Three outcomes are told apart: 0 for a normal run, 2 for a command line that is refused, 1
    // when the options are valid but the address cannot be bound.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char *output;  // part of standard output
    } cases[] = {
        {{"--help"}, 0, "--port N"},
        {{"--help"}, 0, "(default 9099)"},
        {{"--help"}, 0, "--max-per-address N"},
        {{"--max-per-address=1", "--port=0"}, 0, "listening on 127.0.0.1:"},
        {{"--max-per-address", "0"}, 2, ""},
        {{"--max-per-address", "-3"}, 2, ""},
        {{"--max-per-address"}, 2, ""},
        {{"--version"}, 0, "cmdserver " CMDSERVER_VERSION "\n"},
        {{"--port=0"}, 0, "listening on 127.0.0.1:"},
        {{"--address=127.0.0.1", "--port", "0"}, 0, "listening on 127.0.0.1:"},
        {{"--port="}, 2, ""},
        {{"--port=70000"}, 2, ""},
        {{"--port", "65536"}, 2, ""},
        {{"--port", "-1"}, 2, ""},
        {{"--port", "12x"}, 2, ""},
        {{"--port"}, 2, ""},
        {{"--verbose"}, 2, ""},
        {{"--address", "192.0.2.1", "--port", "0"}, 1, ""},  // not ours to bind
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "") + " -> " +
                     c.output);
        ServerProcess server(CMDSERVER_PATH, c.args);
        // These rows leave a server running that does not exit by itself, so they get a SIGTERM,
        // and only once their output has been read.
        const bool serves = std::string(c.output).starts_with("listening");
        const std::string out = server.readOutput(serves);
        if (serves) kill(server.pid(), SIGTERM);
        EXPECT_EQ(server.exitStatus(std::chrono::seconds(5)), c.exitCode);
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
    }
}

TEST(Program, AnUnknownOptionIsOneLineThenTheUsage)
{
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    // The program gets the write end as its third argument here. The test's own copy is closed
    // right after, since read() reports the end only when no writer is left.
    ServerProcess server(CMDSERVER_PATH, {"--verbose"}, err[1]);
    ::close(err[1]);
    // Waiting before reading works as long as the whole text fits into the pipe; a longer one
    // would block the program in its write and it would not exit.
    EXPECT_EQ(server.exitStatus(std::chrono::seconds(5)), 2);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    // Only the beginning is compared, so the option list below can change freely.
    EXPECT_TRUE(text.starts_with("cmdserver: unknown option '--verbose'\n\nUsage: cmdserver"))
        << text;
}

}  // namespace
