// The cmdserver program itself: its options, the line that tells the port,
// and a clean stop on SIGINT and SIGTERM.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "commands.h"
#include "serverfixture.h"
#include "serverprocess.h"

namespace {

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
        ASSERT_EQ(client.readLine(), greetingLine());

        kill(server.pid(), signal);
        EXPECT_EQ(server.exitStatus(std::chrono::seconds(5)), 0);
        EXPECT_EQ(client.readToClose(), "");
        EXPECT_TRUE(client.closed());
    }
}

TEST(Program, Options)
{
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char *output;  // part of standard output
    } cases[] = {
        {{"--help"}, 0, "--port N"},
        {{"--port", "65536"}, 2, ""},
        {{"--port", "-1"}, 2, ""},
        {{"--port", "12x"}, 2, ""},
        {{"--port"}, 2, ""},
        {{"--verbose"}, 2, ""},
        {{"--address", "192.0.2.1", "--port", "0"}, 1, ""},  // not ours to bind
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        ServerProcess server(CMDSERVER_PATH, c.args);
        const std::string out = server.readOutput(false);
        EXPECT_EQ(server.exitStatus(std::chrono::seconds(5)), c.exitCode);
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
    }
}

}  // namespace
