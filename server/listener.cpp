/*
 * Turns an address and port into a listening socket, and writes socket addresses as text. listenOn
 * resolves the address, creates and binds the socket, then asks the socket itself for its address,
 * from which both the endpoint text and the port are taken. A failure at any of these steps leaves
 * as std::system_error.
 */
#include "listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <memory>
#include <system_error>

namespace {

struct AddressListDeleter {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

AddressList resolve(const std::string &address, const std::string &service)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        // getaddrinfo returns codes of its own, not errno values, so the code here is fixed and
        // the real cause is in the message text.
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "address " + address + ": " + gai_strerror(rc));
    }
    return AddressList(found);
}

std::uint16_t portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
}

}  // namespace

ListeningSocket listenOn(const std::string &address, std::uint16_t port)
{
    const std::string service = std::to_string(port);
    const AddressList found = resolve(address, service);
    // Only the first resolved address is used. The flags take effect at creation, so the
    // descriptor is never blocking or inherited across exec, even briefly.
    UniqueFd fd(socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) throw std::system_error(errno, std::generic_category(), "socket");
    const int on = 1;
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd.get(), found->ai_addr, found->ai_addrlen) != 0 ||
        ::listen(fd.get(), SOMAXCONN) != 0) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot listen on " + address + ":" + service);
    }
    // With port 0 the system picks the port, so the real one is known only from getsockname.
    // sockaddr_storage has room for either family.
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    if (getsockname(fd.get(), reinterpret_cast<sockaddr *>(&bound), &len) != 0) {
        throw std::system_error(errno, std::generic_category(), "getsockname");
    }
    ListeningSocket result;
    result.endpoint = addressText(reinterpret_cast<const sockaddr *>(&bound));
    result.port = portOf(bound);
    result.fd = std::move(fd);
    return result;
}

std::string hostText(const sockaddr *address)
{
    // Any family other than IPv4 and IPv6 keeps the "?", and addressText then gives "?:0".
    char host[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, host,
                  sizeof host);
        return host;
    }
    if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, host,
                  sizeof host);
        // Brackets keep the host's own colons apart from the one before the port: ::1 with port
        // 9099 becomes [::1]:9099.
        return std::string("[") + host + "]";
    }
    return host;
}

std::string addressText(const sockaddr *address)
{
    unsigned port = 0;
    if (address->sa_family == AF_INET) {
        port = ntohs(reinterpret_cast<const sockaddr_in *>(address)->sin_port);
    } else if (address->sa_family == AF_INET6) {
        port = ntohs(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_port);
    }
    return hostText(address) + ':' + std::to_string(port);
}
