/*
 * An enabled label paints through QLabel; a disabled one is drawn by hand, twice, from its text,
 * alignment and contents rectangle.
 */
#include "qtlabel.h"

#include <QPainter>
#include <QStyle>

QtLabel::QtLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void QtLabel::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Light));
    // Drawn first, so the grey text covers all but its lower right edge.
    painter.drawText(area.translated(1, 1), flags, text());
    style()->drawItemText(&painter, area, flags, palette(), false, text(), foregroundRole());
}
