#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A server program started as a child process with the given arguments, its
// standard output on a pipe and its standard error thrown away (or on
// errorFd, when one is given). Killed with SIGKILL if it is still running
// when this object ends.
class ServerProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    ServerProcess(std::string program, std::vector<std::string> args, int errorFd = -1);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Standard output up to its end or the time limit (with `firstLineOnly`,
    // from the moment a whole first line has arrived).
    std::string readOutput(bool firstLineOnly,
                           std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Reads the first line, "listening on ADDRESS:PORT", and returns the
    // port; throws std::runtime_error when no such line comes.
    std::uint16_t readPort();

    // The exit code once it has exited within the limit; -1 otherwise
    // (-2 when ended by a signal).
    int exitStatus(std::chrono::milliseconds limit = std::chrono::milliseconds(0));
    // Sends `signal` and waits as exitStatus() does.
    int stop(int signal, std::chrono::milliseconds limit = std::chrono::seconds(5));

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
};
