// The integer text conversion and the dotted-address rule, checked against a
// reference written here from the rules alone, with other means (from_chars,
// plain string searches) so that a shared mistake is unlikely.

#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "exception.h"
#include "fuzztarget.h"
#include "hosttext.h"
#include "integertext.h"

namespace {

// Empty text passes, since nothing in it falls outside the set, so both callers that read digits
// test for empty first.
bool AllOf(std::string_view text, const char *allowed)
{
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// Text of zeros alone gives an empty view. from_chars then finds no digits and leaves its output
// untouched, so the callers' initial 0 stands as the result.
std::string_view WithoutLeadingZeros(std::string_view digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Hexadecimal digits: at most 8 significant, read as a 32-bit pattern.
std::optional<std::uint32_t> ReferenceHex(std::string_view digits)
{
    if (digits.empty() || !AllOf(digits, "0123456789abcdefABCDEF")) return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(digits);
    // Only significant digits count: "X000000001" is 1, while "$100000000" has nine and is
    // refused.
    if (significant.size() > 8) return std::nullopt;
    std::uint64_t value = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), value, 16);
    return static_cast<std::uint32_t>(value);
}

// Takes leading spaces, then at most one sign, then either a prefix with hexadecimal digits or
// plain decimal digits. Anything left over, a trailing space included, fails the digit check.
std::optional<std::int32_t> ReferenceInteger(std::string_view text)
{
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const bool minus = text.front() == '-';
    if (minus || text.front() == '+') text.remove_prefix(1);

    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!text.starts_with(prefix)) continue;
        const auto pattern = ReferenceHex(text.substr(prefix.size()));
        // A prefix settles the form: "0x" without digits is refused, not tried again as decimal.
        if (!pattern) return std::nullopt;
        // The pattern is reinterpreted as signed before the minus applies, so "$FFFFFFFF" is -1
        // and "-$FFFFFFFF" is 1. Widening to 64 bits keeps the negation of -2^31 from overflowing.
        const std::int64_t value = static_cast<std::int32_t>(*pattern);
        // Negating -2^31 wraps back to -2^31, as 32-bit arithmetic does.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(minus ? -value : value));
    }

    if (text.empty() || !AllOf(text, "0123456789")) return std::nullopt;
    const std::string_view digits = WithoutLeadingZeros(text);
    // Ten digits, at most 9999999999, fit the 64-bit magnitude, so from_chars cannot overflow
    // here.
    if (digits.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = minus ? -magnitude : magnitude;
    // Tested after the sign is applied, because the range is lopsided: -2147483648 is accepted and
    // 2147483648 is not.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Cut at the first three dots; each of the four parts an integer 0..255.
std::optional<std::array<unsigned char, 4>> ReferenceDotted(std::string_view host)
{
    std::array<std::string_view, 4> parts;
    std::size_t from = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dot = host.find('.', from);
        if (dot == std::string_view::npos) return std::nullopt;
        parts[i] = host.substr(from, dot - from);
        from = dot + 1;
    }
    // The last part runs to the end, further dots included, so "1.2.3.4." leaves "4." here, which
    // is no integer.
    parts[3] = host.substr(from);
    std::array<unsigned char, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = ReferenceInteger(parts[i]);
        if (!value || *value < 0 || *value > 255) return std::nullopt;
        bytes[i] = static_cast<unsigned char>(*value);
    }
    return bytes;
}

void CheckInteger(std::string_view text)
{
    const auto expected = ReferenceInteger(text);
    FUZZ_CHECK(TryStrToInt(text) == expected);
    try {
        const std::int32_t value = StrToInt(text);
        // Also fails if StrToInt returns a value for text the reference refuses.
        FUZZ_CHECK(expected && value == *expected);
    } catch (const Exception &e) {
        FUZZ_CHECK(!expected);
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        FUZZ_CHECK(InvalidIntegerMessage(text) == message);
        // The exception carries its whole text, NUL bytes included.
        FUZZ_CHECK(e.Message() == message);
        FUZZ_CHECK(e.ClassName() == "EConvertError");
    }
}

void CheckDotted(std::string_view host)
{
    const auto expected = ReferenceDotted(host);
    const auto address = DottedIPv4Address(host);
    FUZZ_CHECK(address.has_value() == expected.has_value());
    if (!address) return;
    // Network byte order: the first part in the lowest-addressed byte.
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &*address, bytes.size());
    FUZZ_CHECK(bytes == *expected);
}

// Random text rarely spells an exact boundary value, so the first four bytes
// are also taken as a number and written in every accepted form.
void CheckWrittenForms(const std::uint8_t *data)
{
    // The caller guarantees four readable bytes; memcpy reads them whatever their alignment.
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    const auto value = static_cast<std::int32_t>(bits);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(bits));
    const std::string padded = std::string(data[0] % 4, '0') + hex;

    FUZZ_CHECK(TryStrToInt(std::to_string(value)) == value);
    // A negative number's own minus would follow the plus, and a second sign is refused.
    FUZZ_CHECK(TryStrToInt("  +" + std::to_string(value)).has_value() == (value >= 0));
    FUZZ_CHECK(TryStrToInt("$" + padded) == value);
    FUZZ_CHECK(TryStrToInt(" 0x" + padded) == value);
    // Unsigned subtraction wraps, so 0x80000000 stays itself, matching the reference's rule for
    // -2^31.
    FUZZ_CHECK(TryStrToInt("-X" + padded) == static_cast<std::int32_t>(0U - bits));
    // The leading 1 makes the eight zeros significant; with at least one digit from hex that is
    // ten or more, over the limit of 8.
    FUZZ_CHECK(!TryStrToInt("$1" + std::string(8, '0') + hex).has_value());
    FUZZ_CHECK(!TryStrToInt(std::to_string(value) + " ").has_value());

    const std::string host = std::to_string(data[0]) + "." + std::to_string(data[1]) + "." +
                             std::to_string(data[2]) + "." + std::to_string(data[3]);
    const auto address = DottedIPv4Address(host);
    // The parts were written in input order, so the address in memory must equal the input's first
    // four bytes.
    FUZZ_CHECK(address && std::memcmp(&*address, data, 4) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    CheckInteger(text);
    CheckDotted(text);
    if (size >= 4) CheckWrittenForms(data);
    return 0;
}

std::vector<std::string> FuzzSeeds()
{
    // The last seed gives its length explicitly, since construction from the bare literal would
    // stop at the NUL.
    return {"9099",         " -2147483648",     "2147483648", "+$7fffFFFF", "-0x80000000",
            "X000000001",   "$100000000",       "0x",         "- 1",        "1.2.3.4",
            " 10. 0.+0.-0", "$C0.x0A8.0X1.001", "1.2.3.4.",   "256.0.0.1",  std::string("1\0", 2)};
}
