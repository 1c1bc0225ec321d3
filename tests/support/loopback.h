#pragma once

#include <cstdint>

// A TCP socket listening on 127.0.0.1, on a port the system picked.
struct LoopbackListener {
    int fd = -1;
    std::uint16_t port = 0;
};

// Opens a close-on-exec TCP socket, binds it to 127.0.0.1 with port 0 so the
// system picks a free port, and listens. The caller owns the descriptor.
// Throws std::runtime_error when a step fails (the socket is closed then).
LoopbackListener ListenOnLoopback(int backlog = 1);
