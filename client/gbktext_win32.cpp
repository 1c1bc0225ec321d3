// The GBK converter over the code page functions of Windows (code page 936).
// The results match the iconv converter byte for byte: one U+FFFD (or what
// the caller writes) per byte that starts no valid character, one "?" per
// character that GBK cannot express and one per malformed UTF-8 sequence
// (Utf8SequenceLength, the rule both converters share).

#include <windows.h>

#include <algorithm>

#include "exception.h"
#include "gbktext.h"
#include "utf16text.h"

namespace {

constexpr UINT kWireCodePage = 936;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// Windows gives the user-defined areas of GBK (0xAAA1-0xAFFE, 0xF8A1-0xFEFE,
// 0xA140-0xA7A0) characters of the Private Use Area; the C library's converter
// knows no characters there. Leaving them out on both sides makes the same
// bytes read the same everywhere.
bool HasPrivateUse(UINT codePage, const std::wstring &wide)
{
    return codePage == kWireCodePage &&
           std::ranges::any_of(wide, [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; });
}

// Decodes bytes of a code page to UTF-16; false when any byte sequence is
// invalid or undefined there.
bool ToWide(UINT codePage, std::string_view bytes, std::wstring &wide)
{
    wide.clear();
    if (bytes.empty()) return true;
    const int inLength = static_cast<int>(bytes.size());
    const int size =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, nullptr, 0);
    if (size <= 0) return false;
    wide.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), inLength, wide.data(), size);
    return !HasPrivateUse(codePage, wide);
}

// Encodes UTF-16 into a code page and appends it; false, appending nothing,
// when a character has no form there. No "best fit" look-alikes are used.
bool AppendNarrow(UINT codePage, const std::wstring &wide, std::string &out)
{
    if (wide.empty()) return true;
    if (HasPrivateUse(codePage, wide)) return false;
    const int inLength = static_cast<int>(wide.size());
    // UTF-8 takes neither the flag nor the default-character report.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL *usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), inLength, nullptr, 0,
                                         nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(size));
    WideCharToMultiByte(codePage, flags, wide.data(), inLength, out.data() + start, size, nullptr,
                        nullptr);
    return true;
}

// Converts one character at the front of gbk (two bytes, else one) and
// returns how many bytes it took; 0 when no character starts there.
std::size_t ConvertOneGbkCharacter(std::string_view gbk, std::wstring &wide, std::string &out)
{
    for (std::size_t length = std::min<std::size_t>(2, gbk.size()); length > 0; --length) {
        if (ToWide(kWireCodePage, gbk.substr(0, length), wide) &&
            AppendNarrow(CP_UTF8, wide, out)) {
            return length;
        }
    }
    return 0;
}

void WriteReplacementCharacter(std::string &out, unsigned char) { out.append(kReplacementUtf8); }

// Converts well-formed UTF-8: whole where it can, else character by
// character, each without a GBK form sent as "?".
void ConvertWellFormed(std::string_view utf8, std::wstring &wide, std::string &out)
{
    if (ToWide(CP_UTF8, utf8, wide) && AppendNarrow(kWireCodePage, wide, out)) return;
    while (!utf8.empty()) {
        const std::size_t length = Utf8SequenceLength(utf8, 0);
        if (!ToWide(CP_UTF8, utf8.substr(0, length), wide) ||
            !AppendNarrow(kWireCodePage, wide, out)) {
            out += '?';
        }
        utf8.remove_prefix(length);
    }
}

}  // namespace

// Windows is handed well-formed runs only, and each malformed sequence
// between them is one "?", as in the iconv converter.
std::string Utf8ToGbk(std::string_view utf8)
{
    std::wstring wide;
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8Run(
        utf8, [&](std::string_view run) { ConvertWellFormed(run, wide, out); },
        [&] { out += '?'; });
    return out;
}

std::string GbkToUtf8(std::string_view gbk, InvalidByteWriter writeInvalid)
{
    std::wstring wide;
    std::string out;
    if (ToWide(kWireCodePage, gbk, wide) && AppendNarrow(CP_UTF8, wide, out)) return out;
    out.clear();
    out.reserve(gbk.size() + gbk.size() / 2);
    while (!gbk.empty()) {
        std::size_t taken = 0;
        if (static_cast<unsigned char>(gbk.front()) < 0x80) {
            out += gbk.front();
            taken = 1;
        } else {
            taken = ConvertOneGbkCharacter(gbk, wide, out);
        }
        if (taken == 0) {
            writeInvalid(out, static_cast<unsigned char>(gbk.front()));
            taken = 1;
        }
        gbk.remove_prefix(taken);
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk) { return GbkToUtf8(gbk, WriteReplacementCharacter); }

void EnsureGbkConverter()
{
    if (!IsValidCodePage(kWireCodePage)) {
        throw Exception(
            "Windows cannot convert text to and from code page 936: its code page is not "
            "installed. Add the Simplified Chinese language support in the system settings.");
    }
}
