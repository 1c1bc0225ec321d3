#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commandserver.h"

// The command server running in this process on its own thread, on
// 127.0.0.1 and a port the system picks. Its log lines are kept for checks.
class RunningServer {
public:
    explicit RunningServer(ServerOptions options = {});
    // Stops the server and waits for its thread.
    ~RunningServer();

    std::uint16_t port() const { return port_; }
    std::vector<std::string> logLines() const;
    // Waits (bounded) until a log line contains `text`.
    bool waitForLog(const std::string &text,
                    std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

private:
    std::unique_ptr<CommandServer> server_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

// Binds a socket to `source`, a loopback address, port 0; false on failure.
bool bindToSource(int fd, const char *source);

// A plain blocking socket to the server, for what the client component does
// not do on purpose (send partial lines, not read, read to the close).
// Every receive and send gives up after a few seconds, so a server that
// misbehaves fails the test instead of hanging it.
class RawClient {
public:
    // Connects to 127.0.0.1:port; receiveBuffer > 0 sets SO_RCVBUF first.
    // From `source` (another loopback address, such as 127.0.0.2) when given,
    // so that tests can play peers on different addresses.
    explicit RawClient(std::uint16_t port, int receiveBuffer = 0, const char *source = nullptr);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool sendAll(const std::string &bytes);
    // Ends our stream: the server reads its end after what was sent.
    void shutdownSend();
    // The bytes up to and including the next LF; empty on close or time-out.
    std::string readLine();
    // Exactly n bytes; fewer on close or time-out.
    std::string readExactly(std::size_t n);
    // Everything until the server closes; closed() tells whether it did.
    std::string readToClose();
    // True once a receive met the end of stream or a reset.
    bool closed() const { return closed_; }

private:
    bool fill();

    int fd_ = -1;
    std::string buffer_;
    bool closed_ = false;
};
