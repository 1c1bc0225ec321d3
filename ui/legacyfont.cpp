#include "legacyfont.h"

#include <QWidget>
#include <cmath>

namespace LegacyFont {

QFont MsSansSerif(int pixelHeight, bool bold)
{
    QFont font;
    // Fontconfig has no "MS Sans Serif"; the list names it first for
    // systems that do, then sans-serif fonts of similar width, then a CJK
    // font for the Chinese texts.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "DejaVu Sans", "Liberation Sans",
                      "Noto Sans CJK SC", "WenQuanYi Micro Hei"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

int TextHeightAt(int dotsPerInch)
{
    return static_cast<int>(std::lround(kDesignTextHeight * dotsPerInch / 96.0));
}

int ScreenTextHeight(const QWidget *widget) { return TextHeightAt(widget->logicalDpiY()); }

}  // namespace LegacyFont
