#pragma once

#include <QFont>
#include <QSize>

class QString;
class QWidget;

// The window was drawn for "MS Sans Serif", a bitmap font whose text is 13
// pixels tall at 96 pixels per inch. This platform has no such font, so the
// nearest sans-serif font stands in for it at the same pixel sizes, and the
// layout scales the way the original font would have (LayoutScale): by the
// text height the font has at the screen's resolution against the 13 pixels
// it was designed with.
namespace LegacyFont {

QFont MsSansSerif(int pixelHeight, bool bold = false);

// The text height for the screen that shows widget.
int ScreenTextHeight(const QWidget *widget);

// The size of a text in the design's font at the given text height: one
// text height tall, as wide as LayoutScale::TextWidth finds it, with each
// ASCII character as wide as the stand-in font draws it.
QSize TextExtent(const QString &text, const QFont &font, int textHeight);

}  // namespace LegacyFont
