#pragma once

#include <string>
#include <string_view>

// The faces speak UTF-8; the system's W functions take UTF-16. Texts cross
// between the two here and nowhere else. A NUL inside a text is kept.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);
