// The cmdserver program itself: its options, the line that tells the port,
// and a clean stop on SIGINT and SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "serverfixture.h"

extern char **environ;

namespace {

// cmdserver started with some options, its standard output on a pipe and
// its log thrown away. Killed if a test leaves it running.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        args.insert(args.begin(), CMDSERVER_PATH);
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, CMDSERVER_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
        if (rc != 0) throw std::runtime_error("cannot start " CMDSERVER_PATH);
    }
    ~ServerProcess()
    {
        if (pid_ > 0 && exitStatus() == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
    }

    // Standard output up to its end or the time limit.
    std::string readOutput(bool firstLineOnly)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (firstLineOnly && text.find('\n') != std::string::npos) break;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text;
    }

    // The exit code once it has exited within the limit; -1 otherwise
    // (-2 when ended by a signal).
    int exitStatus(std::chrono::milliseconds limit = std::chrono::milliseconds(0))
    {
        if (status_ != -1) return status_;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int raw = 0;
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
                return status_;
            }
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
};

TEST(Program, TellsItsPortAndStopsCleanlyOnSignal)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ServerProcess server({"--port", "0"});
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
        ServerProcess server(c.args);
        const std::string out = server.readOutput(false);
        EXPECT_EQ(server.exitStatus(std::chrono::seconds(5)), c.exitCode);
        EXPECT_NE(out.find(c.output), std::string::npos) << out;
    }
}

}  // namespace
