#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"

// A one-connection TCP server on 127.0.0.1 for tests. It listens on a port
// the system picks, accepts one client, then plays its script step by step
// on a thread of its own and records every byte the client sent.
// Every wait is bounded, so a client that misbehaves fails the test instead
// of hanging it.
class ScriptedServer {
public:
    struct Step {
        enum Kind { Send, Expect, Close, Reset, HalfClose, Pause, Hold } kind;
        std::string bytes;  // Send: bytes to send; Expect: bytes to wait for
        int millis = 0;     // Pause: how long
    };
    static Step send(std::string bytes) { return {Step::Send, std::move(bytes)}; }
    // Waits until the client has sent these bytes (recorded like the rest);
    // the step fails (see failures()) when other bytes arrive or time runs out.
    static Step expect(std::string bytes) { return {Step::Expect, std::move(bytes)}; }
    static Step close() { return {Step::Close, {}}; }
    // Closes with SO_LINGER zero, so the client meets a reset.
    static Step reset() { return {Step::Reset, {}}; }
    // Shuts down sending only; the server goes on recording.
    static Step halfClose() { return {Step::HalfClose, {}}; }
    static Step pause(int millis) { return {Step::Pause, {}, millis}; }
    // Goes on recording until the test calls release(), so a client waits
    // exactly as long as the test needs (bounded by the limit).
    static Step hold() { return {Step::Hold, {}}; }

    explicit ScriptedServer(std::vector<Step> script,
                            std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Stops waiting and closes everything still open.
    ~ScriptedServer();

    std::uint16_t port() const { return port_; }
    // Lets the script go on past one hold step (a release given before the
    // step is reached is kept for it).
    void release() { ++releases_; }

    // Waits (bounded) until the script has run and, if it did not close the
    // connection, until the client closed its side; true when that happened.
    bool waitDone(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Every byte received from the client so far.
    std::string received() const;
    // True once the client's end of stream (FIN) was seen.
    bool sawEndOfStream() const;
    // Descriptions of steps that did not go as scripted (empty when all did).
    std::vector<std::string> failures() const;

    // A loopback port with nothing listening on it, for refused connects.
    static std::uint16_t unusedPort();

private:
    using Clock = std::chrono::steady_clock;

    void run(std::vector<Step> script);
    bool acceptClient(Clock::time_point deadline);
    // Receives what arrives until the deadline or until `until` bytes are
    // recorded (0: only the deadline); false once the client's side ended.
    bool pump(Clock::time_point deadline, std::size_t until);
    void recordFailure(std::string what);
    void closeConnection(bool reset);

    TestSocket listenFd_ = kNoTestSocket;
    TestSocket connFd_ = kNoTestSocket;  // used by the script thread only
    std::uint16_t port_ = 0;
    std::chrono::milliseconds limit_;
    std::atomic<bool> stop_{false};
    std::atomic<int> releases_{0};

    mutable std::mutex mutex_;
    std::condition_variable doneChanged_;
    std::string received_;
    bool endOfStream_ = false;
    bool done_ = false;
    bool finished_ = false;  // the script thread has ended, done or not
    std::vector<std::string> failures_;

    std::thread thread_;  // last: starts after every member above exists
};
