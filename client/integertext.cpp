/*
 * Parses text into a signed 32-bit integer. TryStrToInt skips blanks and a sign, picks the base
 * from the prefix and hands the rest to ParseDecimal or ParseHex. Either refuses bad digits with
 * nullopt, which StrToInt turns into an exception.
 */
#include "integertext.h"

#include "exception.h"

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hexadecimal digits up to the end of the text; leading zeros do not count
// towards the limit of 8, so "$000000001" is 1 while "$100000000" is refused.
std::optional<std::uint32_t> ParseHex(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) return std::nullopt;
        // Once a nonzero digit is seen, later zeros count too: "$0100" has three significant
        // digits.
        if (significant > 0 || d != 0) {
            if (++significant > 8) return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

// Decimal digits up to the end; the magnitude may reach 2^31 only when
// negative.
std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative)
{
    if (digits.empty()) return std::nullopt;
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps the 64-bit product from overflowing, however long the
        // text is.
        if (magnitude > limit) return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Negating as unsigned lets 2147483648 become -2147483648, which negating a signed int could
    // not reach without overflow.
    return static_cast<std::int32_t>(negative ? 0U - bits : bits);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);

    // A lone "0" has no prefix and is read as decimal; a lone "$" or "0x" leaves no digits, so
    // ParseHex refuses it.
    std::size_t prefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        prefix = 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        prefix = 2;
    }
    if (prefix == 0) return ParseDecimal(rest, negative);

    // "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
    const auto bits = ParseHex(rest.substr(prefix));
    if (!bits) return std::nullopt;
    // The digits are a 32-bit pattern; a sign negates it with wrap-around.
    return static_cast<std::int32_t>(negative ? 0U - *bits : *bits);
}

std::int32_t StrToInt(std::string_view text)
{
    const auto value = TryStrToInt(text);
    if (!value) throw Exception(InvalidIntegerMessage(text), "EConvertError");
    return *value;
}

std::string InvalidIntegerMessage(std::string_view text)
{
    std::string message = "'";
    message.append(text);
    message += "' is not a valid integer value";
    return message;
}
