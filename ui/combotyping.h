#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The combo box's edit field as its typing rules see it. Places in the text
// count whole characters (code points), never bytes or UTF-16 units: each
// kit converts from its own.
struct ComboField {
    std::string text;  // UTF-8
    // The selected part of the text; with a length of 0, the caret.
    int selectionStart = 0;
    int selectionLength = 0;
    // The selected item, -1 when none is.
    int position = -1;
    bool operator==(const ComboField &) const = default;
};

// How the command box completes what the user types from its items, and
// what Backspace does there. The kits read their field into a ComboField,
// ask these functions and show the answer; the rules are nowhere else.
//
// Letter case is ignored for the 26 letters of ASCII alone: every other
// character matches only itself. The items are the server's command words,
// which are ASCII, so this is all the matching needs; it gives the same
// answer on every platform, where a Unicode comparison would follow each
// toolkit's own tables (Qt's case folding, the system's upper-casing) and
// let look-alikes such as the Kelvin sign complete a "k", so that the line
// sent would differ from the item the user saw complete.
namespace ComboTyping {

// Whether text starts with prefix, ignoring the letter case of ASCII.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// The first position, in list order, whose item starts with prefix,
// ignoring case; -1 if none.
int FindPrefix(const std::vector<std::string> &items, std::string_view prefix);

// A printable key typed the characters typed (UTF-8). The text before the
// caret, or before the selected part, with typed after it, is looked up as
// the start of an item. On a match that item's position is selected and the
// field shows the typed characters in the user's own letter case followed by
// the rest of the item, that rest selected, so typing on replaces it. No
// match: nothing, and the key enters the field as the field's own typing
// does.
std::optional<ComboField> Typed(const ComboField &field, std::string_view typed,
                                const std::vector<std::string> &items);

// Backspace first clears the selected position, then deletes the selected
// part of the text, or else the whole character before the caret.
ComboField Backspace(const ComboField &field);

// Backspace's first step alone, for a Backspace whose editing the field does
// itself (Ctrl+Backspace, a word at a time): no position selected, the text
// and its selection as they were.
ComboField ClearPosition(const ComboField &field);

}  // namespace ComboTyping
