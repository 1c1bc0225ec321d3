#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 9099;  // 0: the system picks a free port
    // Longest command line, in bytes before the LF (a CR before it counted).
    std::size_t maxLine = 16384;
    // Memory for the answers waiting to go out to one client, the bytes
    // already sent included. A client whose next answer does not fit is
    // dropped, so one that does not read cannot make the server grow.
    std::size_t maxOutputBuffer = std::size_t{256} * 1024;
    // Bytes of unfinished command lines held for all clients together. When
    // a receive would pass it, the client whose unfinished line is oldest is
    // dropped, so thousands of clients each holding most of a line cannot
    // make the server grow either.
    std::size_t inputBudget = std::size_t{8} * 1024 * 1024;
    // Connections one source address may hold at once. A connection past
    // it gets one line saying why and is closed, so one peer cannot take
    // every seat.
    int maxPerAddress = 64;
    // Connections held at once, whatever their address; past it likewise.
    // 0: the descriptor limit less room for the server's own descriptors.
    std::size_t maxConnections = 0;
    // After Quit or a refused line: how long the goodbye may take to go out
    // and the client to close its side before the server closes anyway.
    std::chrono::milliseconds closeGrace{2000};
    // Kernel send buffer of each connection; 0 keeps the system's. Small
    // values let tests reach the output limit with little traffic.
    int socketSendBuffer = 0;
    // Receives each log line, without time stamp or line end. Empty: the
    // lines are written, stamped, to logFd.
    std::function<void(std::string_view)> log;
    int logFd = STDERR_FILENO;
};
