#include "layoutscale.h"

#include <cmath>

namespace LayoutScale {

int Scaled(int designPixels, int textHeight)
{
    return static_cast<int>(
        std::lround(static_cast<double>(designPixels) * textHeight / kDesignTextHeight));
}

int TextHeightAt(int dotsPerInch)
{
    return static_cast<int>(std::lround(kDesignTextHeight * dotsPerInch / 96.0));
}

}  // namespace LayoutScale
