#include "layoutscale.h"

#include <algorithm>
#include <cmath>

namespace LayoutScale {

int Scaled(int designPixels, int textHeight)
{
    return static_cast<int>(
        std::lround(static_cast<double>(designPixels) * textHeight / kDesignTextHeight));
}

int TextHeightAt(int dotsPerInch)
{
    // At 144 dots per inch, 19.5 becomes 20.
    return static_cast<int>(std::lround(kDesignTextHeight * dotsPerInch / 96.0));
}

int TextWidth(std::string_view text, int textHeight, const std::function<int(char)> &asciiWidth)
{
    // Rounded per cell, not per text: at height 16 a cell is 15, so three take 45, not 44.
    const int wideWidth = Scaled(kDesignWideCellWidth, textHeight);
    int width = 0;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80)
            width += asciiWidth(byte);
        else if ((value & 0xC0) != 0x80)  // a character's first byte; the rest count with it
            width += wideWidth;
    }
    return width;
}

int OpenListWidth(int boxWidth, const std::vector<int> &textWidths, int padding)
{
    int width = boxWidth;
    for (const int text : textWidths) width = std::max(width, text + padding);
    return width;
}

}  // namespace LayoutScale
