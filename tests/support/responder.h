#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "loopback.h"

// A one-connection server on 127.0.0.1 for benchmarks. It listens on a port
// the system picks and, on a thread of its own, accepts one client, sends
// the greeting (if one was given), then answers every LF-terminated line
// with the fixed answer until the client closes.
//
// Where sockets are files it reads and writes with read() and write(), never
// recv() and send(), so that `strace -c -f` on a benchmark tells the client's
// send and recv calls apart from the responder's.
class Responder {
public:
    explicit Responder(std::string answer, std::string greeting = {});
    // Stops waiting for a client that never came, then waits for the
    // connection to end.
    ~Responder();
    Responder(const Responder &) = delete;
    Responder &operator=(const Responder &) = delete;

    std::uint16_t port() const { return port_; }

private:
    void serve();

    std::string answer_;
    std::string greeting_;
    TestSocket listenFd_ = kNoTestSocket;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts after every member above exists
};
