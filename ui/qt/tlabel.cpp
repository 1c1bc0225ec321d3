/*
 * Shows plain text that looks engraved while disabled: a light copy one pixel right and down, then
 * the text itself over it.
 */
#include "tlabel.h"

#include <QPainter>
#include <QStyle>

TLabel::TLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Text that looks like markup stays literal, matching the disabled path's drawText.
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::paintEvent(QPaintEvent *event)
{
    if (isEnabled()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Light));
    painter.drawText(area.translated(1, 1), flags, text());
    style()->drawItemText(&painter, area, flags, palette(), false, text(), foregroundRole());
}
