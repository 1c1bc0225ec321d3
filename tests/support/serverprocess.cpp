/*
 * Runs a program as a child process, reads its standard output through a pipe under a time limit,
 * and collects its exit status. The constructor sets pid_ and out_; readPort() goes through
 * readOutput(), while stop() and the destructor go through exitStatus(), which keeps the result in
 * status_. Bytes once read are gone from the pipe, so readPort() has to come before any other
 * read.
 */
#include "serverprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char **environ;

ServerProcess::ServerProcess(std::string program, std::vector<std::string> args, int errorFd)
{
    int out[2];
    // The child keeps only the copy made on its standard output, since adddup2 clears the
    // close-on-exec flag there.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (errorFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    args.insert(args.begin(), program);
    std::vector<char *> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The write end must also be closed here, or reading would never meet the end of output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }
    out_ = out[0];
}

ServerProcess::~ServerProcess()
{
    // The zero limit makes this a single check, which also reaps a child that has already ended.
    if (pid_ > 0 && exitStatus() == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
}

std::string ServerProcess::readOutput(bool firstLineOnly, std::chrono::milliseconds limit)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (firstLineOnly && text.find('\n') != std::string::npos) break;
        pollfd p{out_, POLLIN, 0};
        // Waits in slices of 100 ms, so the limit can be overrun by about one slice.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

std::uint16_t ServerProcess::readPort()
{
    const std::string text = readOutput(true);
    const std::string line = text.substr(0, text.find('\n'));
    // The last colon is taken because an address may hold colons itself: "::1:9099" gives 9099.
    const auto colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("server did not start");
    return static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
}

int ServerProcess::exitStatus(std::chrono::milliseconds limit)
{
    // A child can be reaped only once, so later calls answer from here.
    if (status_ != -1) return status_;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
            return status_;
        }
        // Tested after waitpid, so even a zero limit looks once.
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ServerProcess::stop(int signal, std::chrono::milliseconds limit)
{
    // After reaping, the system may give the pid to another process, so no signal is sent.
    if (status_ == -1) kill(pid_, signal);
    return exitStatus(limit);
}
