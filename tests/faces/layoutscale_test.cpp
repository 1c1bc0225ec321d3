// The layout's scale by the screen's text height, the labels' width and the
// open command list's width.

#include "layoutscale.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(LayoutScaleTest, TextHeightFollowsTheResolution)
{
    EXPECT_EQ(LayoutScale::TextHeightAt(96), 13);
    EXPECT_EQ(LayoutScale::TextHeightAt(120), 16);
    EXPECT_EQ(LayoutScale::TextHeightAt(144), 20);  // 19.5, to the nearest pixel
    EXPECT_EQ(LayoutScale::Scaled(145, 13), 145);
    EXPECT_EQ(LayoutScale::Scaled(12, 16), 15);  // 14.77
}

// A stand-in font whose letters are 6 pixels wide, an "i" 2 and a space 3.
int StandInWidth(char c) { return c == 'i' ? 2 : c == ' ' ? 3 : 6; }

struct WidthCase {
    const char *name;
    const char *text;
    int textHeight;
    int width;
};

// A row is named by its name, in test names too.
void PrintTo(const WidthCase &row, std::ostream *out) { *out << row.name; }

class TextWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(TextWidthTest, WideCellsForChineseStandInForAscii)
{
    const WidthCase &c = GetParam();
    EXPECT_EQ(LayoutScale::TextWidth(c.text, c.textHeight, StandInWidth), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    LayoutScale, TextWidthTest,
    ::testing::Values(WidthCase{"Empty", "", 13, 0},
                      WidthCase{"ChineseAtTheDesignHeight", "\u4E3B\u673A", 13, 24},
                      WidthCase{"ChineseScaledToTheNearestPixel", "\u4E3B\u673A", 16, 30},
                      WidthCase{"ChineseAtTwiceTheHeight", "\u4E3B\u673A", 26, 48},
                      WidthCase{"AsciiAsTheStandInDrawsIt", "Tim e", 13, 23},
                      WidthCase{"Mixed", "\u53EF\u9009\u547D\u4EE4:", 13, 54},
                      WidthCase{"BeyondTheBmpOneCell", "\U0001F600", 13, 12}),
    [](const auto &info) { return std::string(info.param.name); });

// The open list keeps the closed box's width until an item needs more.
TEST(LayoutScaleTest, OpenListAsWideAsItsWidestItem)
{
    constexpr int kBox = 145;
    constexpr int kPadding = 8;
    const struct {
        const char *name;
        std::vector<int> texts;
        int width;
    } cases[] = {
        {"no items", {}, kBox},
        {"every item fits", {30, 137}, kBox},
        {"the widest exactly fills the box", {137, 20}, kBox},
        {"one pixel too wide", {20, 138}, kBox + 1},
        {"the widest decides, wherever it stands", {150, 190, 160}, 190 + kPadding},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutScale::OpenListWidth(kBox, c.texts, kPadding), c.width);
    }
}

}  // namespace
