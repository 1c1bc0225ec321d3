#include "hosttext.h"

#include <cstring>

#include "integertext.h"

std::optional<std::uint32_t> DottedIPv4Address(std::string_view host)
{
    std::uint32_t hostOrder = 0;
    std::string_view rest = host;
    for (int part = 0; part < 4; ++part) {
        std::string_view text = rest;
        if (part < 3) {
            const auto dot = rest.find('.');
            if (dot == std::string_view::npos) return std::nullopt;
            text = rest.substr(0, dot);
            rest.remove_prefix(dot + 1);
        }
        const auto value = TryStrToInt(text);
        if (!value || *value < 0 || *value > 255) return std::nullopt;
        hostOrder = (hostOrder << 8) | static_cast<std::uint32_t>(*value);
    }
    // Network byte order: the first part in the lowest-addressed byte.
    std::uint32_t network = 0;
    // Shifts select bytes by value, so memory holds 127, 0, 0, 1 whatever the machine's own byte
    // order.
    unsigned char bytes[4] = {
        static_cast<unsigned char>(hostOrder >> 24), static_cast<unsigned char>(hostOrder >> 16),
        static_cast<unsigned char>(hostOrder >> 8), static_cast<unsigned char>(hostOrder)};
    std::memcpy(&network, bytes, sizeof network);
    return network;
}

std::optional<std::uint32_t> AddressWithoutLookup(std::string_view host)
{
    constexpr std::string_view kLocalhost = "LOCALHOST";
    bool localhost = host.size() == kLocalhost.size();
    // The length check above keeps kLocalhost[i] in range; only ASCII letters are folded,
    // independent of locale, and the first mismatch ends the loop.
    for (std::size_t i = 0; localhost && i < host.size(); ++i) {
        const char c = host[i];
        localhost = (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == kLocalhost[i];
    }
    if (localhost) return DottedIPv4Address("127.0.0.1");
    return DottedIPv4Address(host);
}
