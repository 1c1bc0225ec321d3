#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Converts the text of a number the way the port field and the parts of a
// dotted address are read: leading blanks (0x20 only), one optional sign, then
// decimal digits within the signed 32-bit range, or after "$", "x", "X", "0x"
// or "0X" up to 8 significant hexadecimal digits taken as a 32-bit pattern.
// Nothing may follow the digits, not even a blank.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, but throws Exception (class EConvertError) with the text
// "'<text>' is not a valid integer value", the text untrimmed.
std::int32_t StrToInt(std::string_view text);

std::string InvalidIntegerMessage(std::string_view text);
