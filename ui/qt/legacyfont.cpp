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
    const QFontMetrics metrics(font);
    const int width = LayoutScale::TextWidth(text.toStdString(), textHeight, [&metrics](char c) {
        return metrics.horizontalAdvance(QLatin1Char(c));
    });
    return QSize(width, textHeight);
}

}  // namespace LegacyFont
