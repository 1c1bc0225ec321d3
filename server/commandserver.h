#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 9099;  // 0: the system picks a free port
    // Longest command line, in bytes before the LF (a CR before it counted).
    std::size_t maxLine = 16384;
    // Answers waiting for a client that does not read; past this the client
    // is dropped, so it cannot make the server hold ever more memory.
    std::size_t maxPendingOutput = 1024 * 1024;
    // After Quit or a refused line: how long the goodbye may take to go out
    // and the client to close its side before the server closes anyway.
    std::chrono::milliseconds closeGrace{2000};
    // Kernel send buffer of each connection; 0 keeps the system's. Small
    // values let tests reach the pending-output limit with little traffic.
    int socketSendBuffer = 0;
    // Receives each log line, without its line end. Empty: standard error.
    std::function<void(std::string_view)> log;
};

// The demo command server: one thread, non-blocking sockets and one epoll
// loop, so a client that is slow or silent never holds the others.
class CommandServer {
public:
    explicit CommandServer(ServerOptions options);
    ~CommandServer();
    CommandServer(const CommandServer &) = delete;
    CommandServer &operator=(const CommandServer &) = delete;

    // Binds and starts listening; throws std::system_error on failure.
    void listen();
    // The bound port (the one chosen by the system when 0 was asked for).
    std::uint16_t port() const { return port_; }
    // "address:port" as bound, e.g. "127.0.0.1:9099".
    std::string endpoint() const;

    // Serves until stop() is called or stopFd (when given) becomes readable,
    // then closes every connection and returns.
    void run(int stopFd = -1);
    // Makes run() return; safe to call from any thread or before run().
    void stop();

private:
    struct Connection;
    using TimePoint = std::chrono::steady_clock::time_point;

    void acceptClients();
    void pauseAccepting(TimePoint until);
    void onEvent(Connection &c, std::uint32_t events);
    bool receive(Connection &c);
    void answerLines(Connection &c);
    void beginClosing(Connection &c, const char *reason);
    bool flush(Connection &c);
    void watch(Connection &c);
    void close(Connection &c, const char *reason);
    void expireDeadlines();
    int waitTimeoutMs() const;
    void log(const std::string &line) const;

    ServerOptions options_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::string boundAddress_;
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unordered_set<std::uint64_t> closing_;  // connections with a deadline
    bool acceptPaused_ = false;
    TimePoint acceptResume_{};
};

// Blocks SIGINT and SIGTERM in the calling thread (call it before starting
// any other thread) and returns a descriptor that becomes readable when one
// of them arrives, for CommandServer::run. Throws std::system_error.
int openStopSignalFd();
