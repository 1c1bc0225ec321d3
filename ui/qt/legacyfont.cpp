#include "legacyfont.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include "layoutscale.h"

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

int ScreenTextHeight(const QWidget *widget)
{
    return LayoutScale::TextHeightAt(widget->logicalDpiY());
}

QSize TextExtent(const QString &text, const QFont &font, int textHeight)
{
    // The stand-in fonts draw Chinese narrower than the design's font did, so
    // those characters take the design's cell, not the stand-in's width.
    const int wideWidth = LayoutScale::Scaled(LayoutScale::kDesignWideCellWidth, textHeight);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate()) continue;  // counted with its high half
        width += c.unicode() < 0x80 ? metrics.horizontalAdvance(c) : wideWidth;
    }
    return QSize(width, textHeight);
}

}  // namespace LegacyFont
