#pragma once

#include <functional>
#include <string_view>
#include <vector>

// The window was drawn for "MS Sans Serif", whose text is 13 pixels tall at
// 96 pixels per inch. On a screen where that font's text has another
// height, the layout's positions, sizes and fonts scale by the ratio of the
// two heights; the window's outer size stays.
namespace LayoutScale {

inline constexpr int kDesignTextHeight = 13;
// How wide a Chinese character is at that text height.
inline constexpr int kDesignWideCellWidth = 12;

// A length of the layout, given in pixels at the design's text height, at
// another text height: in proportion, to the nearest pixel.
int Scaled(int designPixels, int textHeight);

// The text height "MS Sans Serif" 8 points has at the given resolution.
int TextHeightAt(int dotsPerInch);

// How wide a label's text (UTF-8) is in the design's font at a text height.
// Each character outside ASCII (a double-byte character in code page 936)
// takes the design font's wide cell, scaled like the layout, because the
// stand-in fonts of today's systems draw Chinese at other widths than the
// design's font did; an ASCII character takes asciiWidth, what the kit's
// stand-in font draws for it.
int TextWidth(std::string_view text, int textHeight, const std::function<int(char)> &asciiWidth);

// How wide a combo box's open list is: as wide as the closed box, or, where
// an item's text is wider than that leaves room for, as wide as the widest
// item needs, so every item shows whole. The closed box keeps its width.
// textWidths are the items' texts as the kit draws them; padding is what
// the kit's list adds beside a row's text (its frame and the row's margins).
int OpenListWidth(int boxWidth, const std::vector<int> &textWidths, int padding);

}  // namespace LayoutScale
