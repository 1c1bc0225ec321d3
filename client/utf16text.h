#pragma once

// UTF-8 and UTF-16, for the host name: the window hands the component its
// text in UTF-8, and the name lookup reads it in UTF-16, as the wide lookup
// of Windows takes it. Each malformed UTF-8 sequence (see
// Utf8SequenceLength) and each lone surrogate becomes one U+FFFD.

#include <string>
#include <string_view>

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

// The character of UTF-8 at text[at]: its code point in c and its length in
// bytes; 0 where the bytes there are no well-formed character (cut short,
// too long for its value, a surrogate, beyond U+10FFFF). The shells' lower
// case reads the program's name with it too.
std::size_t DecodeUtf8At(std::string_view text, std::size_t at, char32_t &c);
// How many bytes at text[at] make one unit of UTF-8: a well-formed
// character, or else one malformed sequence, its maximal subpart (the
// longest start of a well-formed character there, at least one byte). A
// converter writes one replacement for each malformed sequence (U+FFFD; "?"
// in GBK) and goes on with the byte after it, so nothing that follows a flaw
// is lost: "\xE4" "AB" is one flaw and then "AB", "\xF0\x9F\x98" one flaw,
// "\xC0\xAF" two.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);
// The length of the well-formed UTF-8 at the start of text: up to its first
// malformed sequence, or all of it.
std::size_t WellFormedUtf8Length(std::string_view text);
// Walks text in order: wellFormed(run) for each run of well-formed UTF-8,
// malformed() once for each malformed sequence between the runs. How the
// converters read any bytes, a system converter seeing only the runs.
template <typename WellFormed, typename Malformed>
void ForEachUtf8Run(std::string_view text, WellFormed wellFormed, Malformed malformed)
{
    while (!text.empty()) {
        const std::size_t run = WellFormedUtf8Length(text);
        if (run > 0) wellFormed(text.substr(0, run));
        text.remove_prefix(run);
        if (text.empty()) return;
        malformed();
        text.remove_prefix(Utf8SequenceLength(text, 0));
    }
}
// Appends the UTF-8 of a code point.
void AppendUtf8(std::string &out, char32_t c);
