#include "combotyping.h"

#include <algorithm>

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Where the given number of whole characters of text end, in bytes.
std::size_t ByteOffset(std::string_view text, int characters)
{
    std::size_t offset = 0;
    for (int i = 0; i < characters && offset < text.size(); ++i) {
        ++offset;
        while (offset < text.size() && !StartsCharacter(text[offset])) ++offset;
    }
    return offset;
}

int CharacterCount(std::string_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

}  // namespace

namespace ComboTyping {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // Byte by byte: UTF-8 gives each character its own bytes, and only
    // ASCII bytes, which never occur inside another character, are folded.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

int FindPrefix(const std::vector<std::string> &items, std::string_view prefix)
{
    const auto match = std::ranges::find_if(
        items, [prefix](const std::string &item) { return StartsWithIgnoringCase(item, prefix); });
    return match == items.end() ? -1 : static_cast<int>(match - items.begin());
}

std::optional<ComboField> Typed(const ComboField &field, std::string_view typed,
                                const std::vector<std::string> &items)
{
    std::string prefix = field.text.substr(0, ByteOffset(field.text, field.selectionStart));
    prefix += typed;
    const int match = FindPrefix(items, prefix);
    if (match < 0) return std::nullopt;

    // The match has the prefix's bytes, folded alike, so its rest starts on
    // a whole character.
    const std::string rest = items[static_cast<std::size_t>(match)].substr(prefix.size());
    return ComboField{prefix + rest, CharacterCount(prefix), CharacterCount(rest), match};
}

ComboField Backspace(const ComboField &field)
{
    ComboField result = ClearPosition(field);
    int start = field.selectionStart;
    int length = field.selectionLength;
    if (length == 0 && start > 0) {
        --start;
        length = 1;
    }
    const std::size_t from = ByteOffset(field.text, start);
    const std::size_t to = ByteOffset(field.text, start + length);
    result.text.erase(from, to - from);
    result.selectionStart = start;
    result.selectionLength = 0;
    return result;
}

ComboField ClearPosition(const ComboField &field)
{
    ComboField result = field;
    result.position = -1;
    return result;
}

}  // namespace ComboTyping
