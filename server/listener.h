#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "uniquefd.h"

// The listening socket and the addresses the server shows in its log.

struct ListeningSocket {
    UniqueFd fd;
    std::string endpoint;  // "address:port" as bound
    std::uint16_t port = 0;
};

// A non-blocking socket listening on address:port (port 0: one the system
// picks). Throws std::system_error.
ListeningSocket listenOn(const std::string &address, std::uint16_t port);

// "host:port", with IPv6 hosts in brackets.
std::string addressText(const sockaddr *address);
// The host alone, as addressText writes it: the key of a source address.
std::string hostText(const sockaddr *address);
