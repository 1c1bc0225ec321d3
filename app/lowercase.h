#pragma once

#include <string>
#include <string_view>

// A UTF-8 text in lower case, by Unicode's simple lower-case mapping: each
// character on its own, one character for one, whatever the user's language
// or the platform (so "ÄRGER" gives "ärger" and "ΑΘΗΝΑ" "αθηνα" on every
// system). Bytes that are not UTF-8 are kept as they are.
std::string LowerCaseUtf8(std::string_view text);
