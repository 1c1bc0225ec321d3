#pragma once

#include <sys/epoll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "inputbudget.h"
#include "serverlog.h"
#include "serveroptions.h"
#include "sources.h"
#include "uniquefd.h"

class Connection;

// The demo command server: one thread, non-blocking sockets and one epoll
// loop. Each client's turn does a bounded amount of work before the loop
// moves on, so a client that floods, is slow or is silent never holds the
// others.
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
    std::string endpoint() const { return boundAddress_; }

    // Serves until stop() is called or stopFd (when given) becomes readable,
    // then closes every connection and returns.
    void run(int stopFd = -1);
    // Makes run() return; safe to call from any thread or before run().
    void stop();

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    bool dispatch(const epoll_event &event);
    void serveWaiting();
    void shutDownAll();

    // Accepting.
    void acceptClients();
    bool refuseWithSpare();
    void admit(UniqueFd fd, const sockaddr *address);
    void refuse(UniqueFd fd, const std::string &host, const std::string &peer,
                const std::string &line, const char *why);
    void pauseAccepting();
    void resumeAcceptingWhenDue();
    void sweepSourcesWhenDue();

    // One client's turn: a receive, a bounded batch of answers, a send.
    void turn(Connection &c, bool readable);
    bool receiveOnce(Connection &c);
    bool makeRoomForInput(Connection &c, std::size_t bytes);
    bool answerLines(Connection &c);
    void queueForNextPass(Connection &c);
    bool sendPending(Connection &c);
    void endTurn(Connection &c);

    void beginClosing(Connection &c, const char *reason);
    bool watch(Connection &c);
    void close(Connection &c, const std::string &reason);
    void expireDeadlines();
    int waitTimeoutMs() const;

    ServerOptions options_;
    ServerLog log_;
    UniqueFd epoll_;
    UniqueFd wake_;
    UniqueFd listen_;
    // Held open for the moment the server has no descriptor left: closed,
    // it makes room to accept the waiting client and tell it so.
    UniqueFd spare_;
    std::uint16_t port_ = 0;
    std::string boundAddress_;
    std::uint64_t nextId_ = 1;
    std::uint64_t pass_ = 0;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unordered_set<std::uint64_t> closing_;  // connections with a deadline
    std::vector<std::uint64_t> waiting_;         // complete lines left for the next pass
    InputBudget inputBudget_;
    std::size_t maxConnections_;
    Sources sources_;
    TimePoint nextSweep_{};
    bool acceptPaused_ = false;
    TimePoint acceptResume_{};
};

// Blocks SIGINT and SIGTERM in the calling thread (call it before starting
// any other thread) and returns a descriptor that becomes readable when one
// of them arrives, for CommandServer::run. Throws std::system_error.
int openStopSignalFd();
