// The command box's typing rules as tables: the field before a key, the key,
// and the field after it.

#include "combotyping.h"

#include <gtest/gtest.h>

#include <ostream>

// Stands outside the unnamed namespace, beside ComboField, so that GoogleTest finds it by
// argument-dependent lookup and prints a failed field readably, for example "time" selected 1+3
// position 1.
void PrintTo(const ComboField &field, std::ostream *out)
{
    *out << '"' << field.text << "\" selected " << field.selectionStart << '+'
         << field.selectionLength << " position " << field.position;
}

namespace {

// The order matters, since the expected positions are indexes into this list: "t" fits both Time
// and TickCount, and Time at 1 wins.
const std::vector<std::string> kCommands = {"Date", "Time", "TickCount",
                                            "Doh! an unknown Command...", "Quit"};

struct TypedCase {
    const char *name;
    std::vector<std::string> items;
    ComboField before;
    const char *typed;
    // nullopt means no item fits and no completed field is offered.
    std::optional<ComboField> after;
};

// A row is named by its name, in test names too.
void PrintTo(const TypedCase &row, std::ostream *out) { *out << row.name; }

class TypedTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTest, CompletesFromTheItems)
{
    const TypedCase &c = GetParam();
    // The typed text replaces the selection and whatever follows the caret, and the result is
    // matched as a prefix. With "time", 2 selected from 2, typing "c" gives "tic"; TickCount fits,
    // so its remaining 6 characters are appended and selected from 3. The typed part keeps the
    // user's capitals. Only ASCII letters match regardless of case, so the Kelvin sign does not
    // count as the k of TickCount.
    EXPECT_EQ(ComboTyping::Typed(c.before, c.typed, c.items), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    ComboTyping, TypedTest,
    ::testing::Values(
        TypedCase{
            "FirstItemInListOrder", kCommands, {"", 0, 0, -1}, "t", ComboField{"time", 1, 3, 1}},
        TypedCase{"TypingOnReplacesTheSelectedRest",
                  kCommands,
                  {"time", 2, 2, 1},
                  "c",
                  ComboField{"tickCount", 3, 6, 2}},
        TypedCase{"UsersCapitalsKept",
                  kCommands,
                  {"D", 1, 0, -1},
                  "O",
                  ComboField{"DOh! an unknown Command...", 2, 24, 3}},
        TypedCase{"WholeItemLeavesNothingSelected",
                  kCommands,
                  {"qui", 3, 0, -1},
                  "t",
                  ComboField{"quit", 4, 0, 4}},
        TypedCase{"TextAfterTheCaretGivesWay",
                  kCommands,
                  {"daXYZ", 2, 0, -1},
                  "t",
                  ComboField{"date", 3, 1, 0}},
        TypedCase{"NoMatchEntersAsTyped", kCommands, {"da", 2, 0, 0}, "x", std::nullopt},
        TypedCase{"KelvinSignIsNoK", kCommands, {"Tic", 3, 0, -1}, "\u212A", std::nullopt},
        TypedCase{"CaseIgnoredForAsciiLettersAlone",
                  {"\u00C9mile"},
                  {"", 0, 0, -1},
                  "\u00E9",
                  std::nullopt},
        TypedCase{"PlacesCountCharacters",
                  {"\u4E3B\u673A\u540D"},
                  {"\u4E3B", 1, 0, -1},
                  "\u673A",
                  ComboField{"\u4E3B\u673A\u540D", 2, 1, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

struct BackspaceCase {
    const char *name;
    ComboField before;
    ComboField after;
};

// A row is named by its name, in test names too.
void PrintTo(const BackspaceCase &row, std::ostream *out) { *out << row.name; }

class BackspaceTest : public ::testing::TestWithParam<BackspaceCase> {};

TEST_P(BackspaceTest, ClearsThePositionThenDeletes)
{
    const BackspaceCase &c = GetParam();
    // A selection is deleted alone: "abcdef" with 3 selected from 1 leaves "aef" and the caret at
    // 1. With none, the one character before the caret goes. The position becomes -1 in every row,
    // even when no text is deleted.
    EXPECT_EQ(ComboTyping::Backspace(c.before), c.after);
}

// Carets count whole characters, not bytes or UTF-16 units: in the last row caret 2 lies just
// after the emoji, which goes in one step.
INSTANTIATE_TEST_SUITE_P(
    ComboTyping, BackspaceTest,
    ::testing::Values(
        BackspaceCase{
            "CompletedRestGoesWithThePosition", {"tickCount", 3, 6, 2}, {"tic", 3, 0, -1}},
        BackspaceCase{"CharacterBeforeTheCaret", {"tic", 3, 0, -1}, {"ti", 2, 0, -1}},
        BackspaceCase{"SelectionInTheMiddle", {"abcdef", 1, 3, -1}, {"aef", 1, 0, -1}},
        BackspaceCase{"CaretAtTheStartDeletesNothing", {"Date", 0, 0, 0}, {"Date", 0, 0, -1}},
        BackspaceCase{
            "DoubleByteCharacterAsAWhole", {"\u4E3B\u673A", 2, 0, -1}, {"\u4E3B", 1, 0, -1}},
        BackspaceCase{
            "CharacterBeyondTheBmpAsAWhole", {"a\U0001F600b", 2, 0, -1}, {"ab", 1, 0, -1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ComboTypingTest, ClearPositionKeepsTextAndSelection)
{
    // Only the list position changes, from 0 to -1, although the text still equals an item.
    EXPECT_EQ(ComboTyping::ClearPosition({"Date", 1, 3, 0}), (ComboField{"Date", 1, 3, -1}));
}

}  // namespace
