// The host texts that name an address without a lookup.

#include "hosttext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// The address of four bytes, in network byte order.
std::optional<std::uint32_t> Bytes(unsigned a, unsigned b, unsigned c, unsigned d)
{
    const unsigned char raw[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                  static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
    std::uint32_t network;
    std::memcpy(&network, raw, 4);
    return network;
}

TEST(DottedAddress, FourPartsOfZeroTo255)
{
    const struct {
        const char *host;
        std::optional<std::uint32_t> address;
    } cases[] = {
        {"1.2.3.4", Bytes(1, 2, 3, 4)},
        {"255.255.255.255", Bytes(255, 255, 255, 255)},
        {" 10. 0.+0.-0", Bytes(10, 0, 0, 0)},
        {"$C0.x0A8.0X1.001", Bytes(192, 168, 1, 1)},
        {"256.0.0.1", std::nullopt},
        {"1.2.3.-1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1..3.4", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"1.2.3.4.", std::nullopt},  // the fourth part is "4."
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"$100.0.0.1", std::nullopt},
        {"example.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(DottedIPv4Address(c.host), c.address);
    }
}

// "localhost" in any case names the loopback address; any other name is
// looked up.
TEST(AddressWithoutLookup, LocalhostOrADottedAddress)
{
    const struct {
        const char *host;
        std::optional<std::uint32_t> address;
    } cases[] = {
        {"localhost", Bytes(127, 0, 0, 1)}, {"LocalHost", Bytes(127, 0, 0, 1)},
        {"10.1.2.3", Bytes(10, 1, 2, 3)},   {"localhost.", std::nullopt},
        {" localhost", std::nullopt},       {"example.com", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(AddressWithoutLookup(c.host), c.address);
    }
}

}  // namespace
