#include "tlistbox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

TListBox::TListBox(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

void TListBox::SetItemHeight(int pixels)
{
    itemHeight_ = std::max(1, pixels);
    UpdateScrollBar();
    viewport()->update();
}

void TListBox::InsertLine(int position, const QString &line)
{
    position = std::clamp(position, 0, count());
    const qsizetype nul = line.indexOf(QChar(u'\0'));
    lines_.insert(lines_.begin() + position, nul < 0 ? line : line.left(nul));
    // The selection stays on the line it was on.
    if (itemIndex_ >= position) ++itemIndex_;
    UpdateScrollBar();
    viewport()->update();
}

void TListBox::Clear()
{
    lines_.clear();
    itemIndex_ = -1;
    UpdateScrollBar();
    viewport()->update();
}

QString TListBox::Line(int position) const
{
    return position >= 0 && position < count() ? lines_[static_cast<size_t>(position)] : QString();
}

void TListBox::SetItemIndex(int index)
{
    itemIndex_ = index >= 0 && index < count() ? index : -1;
    if (itemIndex_ >= 0) EnsureVisible(itemIndex_);
    viewport()->update();
}

int TListBox::TopIndex() const { return verticalScrollBar()->value(); }

int TListBox::VisibleRows() const { return std::max(1, viewport()->height() / itemHeight_); }

void TListBox::UpdateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, count() - VisibleRows()));
    bar->setPageStep(VisibleRows());
    bar->setSingleStep(1);
}

void TListBox::EnsureVisible(int index)
{
    QScrollBar *bar = verticalScrollBar();
    if (index < bar->value())
        bar->setValue(index);
    else if (index >= bar->value() + VisibleRows())
        bar->setValue(index - VisibleRows() + 1);
}

void TListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const int width = viewport()->width();
    const int first = TopIndex();
    const int last = std::min(count(), first + VisibleRows() + 1);
    for (int row = first; row < last; ++row) {
        const QRect cell(0, (row - first) * itemHeight_, width, itemHeight_);
        const bool selected = row == itemIndex_;
        if (selected) painter.fillRect(cell, palette().brush(group, QPalette::Highlight));
        painter.setPen(
            palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Clipped, not elided: a long line is simply cut at the edge.
        painter.drawText(cell.adjusted(2, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         lines_[static_cast<size_t>(row)]);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = cell;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
}

void TListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    if (count() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int current = std::max(itemIndex_, 0);
    int next;
    switch (event->key()) {
        case Qt::Key_Up:
            next = itemIndex_ < 0 ? 0 : current - 1;
            break;
        case Qt::Key_Down:
            next = itemIndex_ < 0 ? 0 : current + 1;
            break;
        case Qt::Key_PageUp:
            next = current - (VisibleRows() - 1);
            break;
        case Qt::Key_PageDown:
            next = current + (VisibleRows() - 1);
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count() - 1;
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    SetItemIndex(std::clamp(next, 0, count() - 1));
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    const int row = TopIndex() + event->position().toPoint().y() / itemHeight_;
    if (event->button() == Qt::LeftButton && row < count()) SetItemIndex(row);
    QAbstractScrollArea::mousePressEvent(event);
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TListBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
