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
#include <cstring>

// A port in network byte order, most significant byte first. Written out
// rather than taken from htons, which on Windows lives in the socket
// library that the program loads only at run time.
inline std::uint16_t NetworkOrderPort(std::uint16_t port)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(port >> 8),
                                    static_cast<unsigned char>(port & 0xFF)};
    std::uint16_t network;
    std::memcpy(&network, bytes, sizeof network);
    return network;
}

// address in network byte order; port in host byte order.
inline sockaddr_in IPv4Endpoint(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr.s_addr = address;
    endpoint.sin_port = NetworkOrderPort(port);
    return endpoint;
}

// Any local address (all zero bits in either byte order), and a port the
// system picks.
inline sockaddr_in AnyLocalIPv4() { return IPv4Endpoint(INADDR_ANY, 0); }
