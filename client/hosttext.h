#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The host texts that name an address by themselves, with no lookup.

// The address that a host text names by itself: cut at its first three dots,
// four parts that each convert (TryStrToInt) to 0..255; the fourth part is
// everything after the third dot. In network byte order; nullopt when the
// text is no such address and must be looked up.
std::optional<std::uint32_t> DottedIPv4Address(std::string_view host);

// The address of a dotted text as above, or of "localhost" in any case
// (127.0.0.1); nullopt for any other text, which names a host to look up.
std::optional<std::uint32_t> AddressWithoutLookup(std::string_view host);
