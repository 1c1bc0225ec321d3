// The GBK converter's answers over a fixed corpus, one line each, so that
// the converters of both platforms can be held to the same bytes: the
// iconv one writes the table (gbktable.txt, kept in the tree), and every
// build checks its own converter against it, the Windows ones under Wine.
//
//   gbktable write CORPUS_DIR TABLE   write the table from this converter
//   gbktable check CORPUS_DIR TABLE   compare this converter with the table
//
// The corpus: the gbktext fuzz target's seeds (CORPUS_DIR), malformed UTF-8
// of every kind, and sweeps over all of GBK's pairs, every character of the
// Basic Multilingual Plane and every two-byte start of UTF-8. A line is
// "u" (UTF-8 to GBK) or "g" (GBK to UTF-8), the input and the output in
// hex; a sweep's line gives its name, its output's length and a hash of it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gbktext.h"
#include "utf16text.h"

namespace fs = std::filesystem;

namespace {

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex.empty() ? "-" : hex;
}

// FNV-1a, 64 bits.
std::uint64_t Hash(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string Utf8(char32_t cp)
{
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

// Malformed UTF-8 of each kind, each with letters after it.
const std::vector<std::string> kMalformed = {
    "\x80",
    "\xBF",
    "\x80\xBF",
    "\xC0\xAF",
    "\xC1\xBF",
    "\xC2",
    "\xC3"
    "A",
    "\xDF",
    "\xE0",
    "\xE0\x80\xAF",
    "\xE0\x9F\xBF",
    "\xE0\xA0",
    "\xE4",
    "\xE4\xB8",
    "\xE4"
    "ABcd",
    "\xED\xA0\x80",
    "\xED\xBF\xBF",
    "\xED\x9F",
    "\xEF\xBF",
    "\xF0",
    "\xF0\x80\x80\x80",
    "\xF0\x8F\xBF\xBF",
    "\xF0\x90",
    "\xF0\x9F\x98",
    "\xF0\x9F\x98"
    "x",
    "\xF3\xA0\x80",
    "\xF4\x8F\xBF",
    "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80",
    "\xF7\xBF\xBF\xBF",
    "\xF8\x88\x80\x80\x80",
    "\xFC\x84\x80\x80\x80\x80",
    "\xFE",
    "\xFF"
    "ABcd",
    "\xE4\xBD\xA0\xE5\xA5\xE5\xA5\xBD",
    "a\xE4\xF3\xA0\x80\x81"
    "b",
};

class Table {
public:
    void Row(char direction, std::string_view in)
    {
        const std::string out = direction == 'u' ? Utf8ToGbk(in) : GbkToUtf8(in);
        lines_.push_back(std::string(1, direction) + ' ' + Hex(in) + ' ' + Hex(out));
    }
    void Sweep(char direction, const std::string &name, const std::vector<std::string> &inputs)
    {
        std::string out;
        for (const std::string &in : inputs) {
            out += direction == 'u' ? Utf8ToGbk(in) : GbkToUtf8(in);
            out += '|';  // so that a shift between inputs shows
        }
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(out)));
        lines_.push_back(std::string(1, direction) + ' ' + name + ' ' + std::to_string(out.size()) +
                         ' ' + hash);
    }
    const std::vector<std::string> &lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

std::vector<std::string> Lines(const fs::path &corpus)
{
    Table table;
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(corpus)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        table.Row('u', bytes);
        table.Row('g', bytes);
    }
    for (const std::string &bad : kMalformed) {
        table.Row('u', bad);
        table.Row('u', "a" + bad + "z");
    }
    char name[32];
    // Every GBK pair, a lead byte at a time, and every byte alone.
    std::vector<std::string> inputs;
    for (int b = 0; b < 256; ++b) inputs.emplace_back(1, static_cast<char>(b));
    table.Sweep('g', "bytes", inputs);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        inputs.clear();
        for (int trail = 0x30; trail <= 0xFF; ++trail) {
            inputs.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
        std::snprintf(name, sizeof name, "lead-%02X", lead);
        table.Sweep('g', name, inputs);
    }
    // Every character of the Basic Multilingual Plane, 256 at a time, and a
    // few blocks above it.
    for (char32_t block = 0; block < 0x110000; block += block < 0x10000 ? 0x100 : 0x10000) {
        if (block >= 0xD800 && block < 0xE000) continue;
        inputs.clear();
        for (char32_t cp = block; cp < block + 0x100; ++cp) inputs.push_back(Utf8(cp));
        std::snprintf(name, sizeof name, "chars-%06X", static_cast<unsigned>(block));
        table.Sweep('u', name, inputs);
    }
    // Every two-byte start of a non-ASCII byte, with a letter after it.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        inputs.clear();
        for (int next = 0; next < 256; ++next) {
            inputs.push_back({static_cast<char>(lead), static_cast<char>(next), 'a'});
        }
        std::snprintf(name, sizeof name, "start-%02X", lead);
        table.Sweep('u', name, inputs);
    }
    return table.lines();
}

int Write(const fs::path &corpus, const fs::path &file)
{
    std::ofstream out(file, std::ios::binary);
    for (const std::string &line : Lines(corpus)) out << line << '\n';
    return out ? 0 : 1;
}

int Check(const fs::path &corpus, const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    const std::vector<std::string> lines = Lines(corpus);
    int differences = 0;
    for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        const std::string mine = i < lines.size() ? lines[i] : "(none)";
        const std::string theirs = i < expected.size() ? expected[i] : "(none)";
        if (mine == theirs) continue;
        if (++differences <= 20) {
            std::cout << "line " << i + 1 << ":\n  table: " << theirs << "\n  here:  " << mine
                      << '\n';
        }
    }
    if (differences == 0) {
        std::cout << lines.size() << " conversions as in " << file.string() << '\n';
        return 0;
    }
    std::cout << differences << " of " << lines.size()
              << " lines differ from the table; if the corpus changed, write it anew on Linux "
                 "with `gbktable write CORPUS_DIR TABLE`\n";
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc == 4 ? argv[1] : "";
    if (mode == "write") return Write(argv[2], argv[3]);
    if (mode == "check") return Check(argv[2], argv[3]);
    std::cerr << "usage: " << argv[0] << " write|check CORPUS_DIR TABLE\n";
    return 2;
}
