/*
 * Builds error texts from exceptions or plain messages. The two kinds of box decide on the closing
 * period differently: one compares the last character's code page 936 lead byte, the other only
 * looks for a final ".".
 */
#include "errortext.h"

#include <cstdint>
#include <cstdio>

#include "exception.h"
#include "gbktext.h"

namespace {

// The last character of a UTF-8 text: its last byte and the continuation
// bytes before it.
std::string_view LastCharacter(std::string_view text)
{
    // The text must not be empty, or size() - 1 wraps around; ErrorBoxText returns early for that
    // case.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return text.substr(start);
}

std::string HexAddress(const void *address)
{
    // Two digits for each byte and the terminator: 17 chars for an 8-byte pointer.
    char digits[2 * sizeof(void *) + 1];
    const auto value = static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(address));
    std::snprintf(digits, sizeof digits, "%0*jX", static_cast<int>(2 * sizeof(void *)), value);
    return digits;
}

}  // namespace

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (text.empty()) return text;
    const std::string firstBytes = Utf8ToGbk(LastCharacter(message));
    // "Done" ends in 0x65, above 0x2E, and gets a period; "(x)" ends in 0x29 and does not. The
    // cast keeps lead bytes of 0x80 and up from comparing as negative.
    if (!firstBytes.empty() && static_cast<unsigned char>(firstBytes[0]) > '.') text += '.';
    return text;
}

std::string ErrorBoxText(const std::exception &error) { return ErrorBoxText(MessageOf(error)); }

std::string StartupErrorText(std::string_view className, std::string_view moduleName,
                             const void *address, std::string_view message)
{
    std::string text = "Exception ";
    text.append(className).append(" in module ").append(moduleName);
    text.append(" at ").append(HexAddress(address)).append(".\r\n");
    text.append(message);
    if (message.empty() || message.back() != '.') text += '.';
    return text.append("\r\n");
}

std::string ClassNameOf(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const Exception *>(&error)) return known->ClassName();
    return "Exception";
}
