#pragma once

// An IPv4 address and port as both socket layers hand them to bind and
// connect.

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <cstdint>

// address in network byte order; port in host byte order.
inline sockaddr_in IPv4Endpoint(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr.s_addr = address;
    endpoint.sin_port = htons(port);
    return endpoint;
}

// Any local address, and a port the system picks.
inline sockaddr_in AnyLocalIPv4() { return IPv4Endpoint(htonl(INADDR_ANY), 0); }
