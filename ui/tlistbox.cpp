#include "tlistbox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionSlider>
#include <algorithm>

#include "tlistboxaccessible.h"

namespace {

// Where and how a row's text sits in its cell.
constexpr int kTextMargin = 2;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
// Enough rows' pictures for the window's rows and the commands that recur.
constexpr int kRowPictures = 32;

// A scroll bar that repaints on a change of range or steps only when what it
// shows changes: the slider's place and size, and whether it is at either
// end. A log that grows by a line per insert changes the range every time
// but, once long, rarely moves the slider by a whole pixel.
class QuietScrollBar : public QScrollBar {
public:
    explicit QuietScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent) {}

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderValueChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        const Appearance now = Look();
        if (now == painted_) return;
        if (now.atMinimum == painted_.atMinimum && now.atMaximum == painted_.atMaximum)
            update(ChangedBand(painted_.slider, now.slider));
        else
            QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent *event) override
    {
        painted_ = Look();
        QScrollBar::paintEvent(event);
    }

private:
    struct Appearance {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Appearance &) const = default;
    };
    Appearance Look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                        this),
                value() == minimum(), value() == maximum()};
    }

    // The rows where the slider's ends were and are, with a margin for its
    // outline: a slider that only grows or shrinks changes nowhere else.
    QRegion ChangedBand(const QRect &before, const QRect &after) const
    {
        QRegion band;
        const auto addEnd = [&](int was, int is) {
            if (was == is) return;
            constexpr int kMargin = 3;
            const int top = std::min(was, is) - kMargin;
            band += QRect(0, top, width(), std::max(was, is) + kMargin - top + 1);
        };
        addEnd(before.top(), after.top());
        addEnd(before.bottom(), after.bottom());
        return band;
    }

    Appearance painted_;
};

}  // namespace

TListBox::TListBox(QWidget *parent) : QAbstractScrollArea(parent), rowPictures_(kRowPictures)
{
    TListBoxAccessible::Install();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new QuietScrollBar(this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

TListBox::~TListBox()
{
    if (accessible_) accessible_->Detach();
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
    QStringView text(line);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    lines_.Insert(position, nul < 0 ? text : text.left(nul));
    // The selection stays on the line it was on.
    if (itemIndex_ >= position) ++itemIndex_;
    UpdateScrollBar();
    ShowInserted(position);
    if (accessible_) accessible_->LineInserted(position);
}

void TListBox::Clear()
{
    if (accessible_) accessible_->AboutToClear();
    pendingRows_ = 0;
    paintedWhilePending_ = false;
    lines_.Clear();
    itemIndex_ = -1;
    UpdateScrollBar();
    viewport()->update();
}

QString TListBox::Line(int position) const
{
    return position >= 0 && position < count() ? lines_.At(position).toString() : QString();
}

void TListBox::SetItemIndex(int index)
{
    Settle();
    const int previous = itemIndex_;
    itemIndex_ = index >= 0 && index < count() ? index : -1;
    UpdateRow(previous);
    UpdateRow(itemIndex_);
    if (itemIndex_ >= 0) EnsureVisible(itemIndex_);
    if (accessible_ && previous != itemIndex_) accessible_->SelectionMoved(previous, itemIndex_);
}

int TListBox::TopIndex() const { return verticalScrollBar()->value(); }

QRect TListBox::RowRect(int row) const
{
    const int slot = row - TopIndex();
    if (row < 0 || row >= count() || slot < 0 || slot * itemHeight_ >= viewport()->height())
        return QRect();
    return QRect(0, slot * itemHeight_, viewport()->width(), itemHeight_);
}

int TListBox::VisibleRows() const { return std::max(1, viewport()->height() / itemHeight_); }

void TListBox::UpdateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int maximum = std::max(0, count() - VisibleRows());
    const bool wasNeeded = bar->maximum() > 0;
    {
        // The scroll area answers every change of range with a queued
        // layout of its children, which is most of an insert's cost; the
        // bar's place changes only when it shows or hides, so the layout is
        // asked for then. A change that moves the value still signals, so
        // that the view follows it.
        const QSignalBlocker quiet(maximum >= bar->value() ? bar : nullptr);
        bar->setRange(0, maximum);
    }
    bar->setPageStep(VisibleRows());
    bar->setSingleStep(1);
    if ((maximum > 0) != wasNeeded)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void TListBox::EnsureVisible(int index)
{
    QScrollBar *bar = verticalScrollBar();
    if (index < bar->value())
        bar->setValue(index);
    else if (index >= bar->value() + VisibleRows())
        bar->setValue(index - VisibleRows() + 1);
}

void TListBox::ShowInserted(int position)
{
    // Inserts at the same place are gathered and shown together once control
    // returns to the event loop: one pixel copy for a whole exchange. The copy is queued ahead of
    // the repaint, which the window system posts at a lower priority.
    const int top = std::max(0, position - TopIndex()) * itemHeight_;
    if (pendingRows_ > 0 && top != pendingTop_) Settle();
    pendingTop_ = top;
    ++pendingRows_;
    if (settlePosted_) return;
    settlePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePosted_ = false;
            Settle();
        },
        Qt::QueuedConnection);
}

void TListBox::Settle()
{
    if (pendingRows_ == 0) return;
    // The rows from the new lines' place down move lower; what is on screen
    // is moved by pixel copy and only the new rows are painted, unless a
    // paint already drew some rows in their new places.
    const QRect area = viewport()->rect();
    if (paintedWhilePending_)
        viewport()->update();
    else if (pendingTop_ < area.height())
        viewport()->scroll(0, pendingRows_ * itemHeight_,
                           QRect(0, pendingTop_, area.width(), area.height() - pendingTop_));
    pendingRows_ = 0;
    paintedWhilePending_ = false;
}

void TListBox::UpdateRow(int row)
{
    const QRect rect = RowRect(row);
    if (rect.isValid()) viewport()->update(rect);
}

void TListBox::CopySelection() const
{
    if (itemIndex_ >= 0) QGuiApplication::clipboard()->setText(Line(itemIndex_));
}

void TListBox::paintEvent(QPaintEvent *event)
{
    if (pendingRows_ > 0) paintedWhilePending_ = true;
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const bool pictures = UseRowPictures(painter, group);
    // Only the rows the damaged area touches; each row draws inside its cell.
    const QRect damaged = event->rect();
    const int first = RowAt(std::max(0, damaged.top()));
    const int last = std::min(count(), RowAt(damaged.bottom()) + 1);
    for (int row = first; row < last; ++row) PaintRow(painter, row, group, pictures);
}

bool TListBox::UseRowPictures(QPainter &painter, QPalette::ColorGroup group)
{
    // A row's picture is copied as it stands, so it needs the surface's own
    // pixel format and the plain colour the viewport is filled with.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *surface = engine ? engine->paintDevice() : nullptr;
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    if (!surface || surface->devType() != QInternal::Image ||
        background.style() != Qt::SolidPattern || !background.isOpaque())
        return false;
    rowPictures_.Use({QSize(viewport()->width(), itemHeight_), viewport()->devicePixelRatioF(),
                      static_cast<const QImage *>(surface)->format(), viewport()->logicalDpiY(),
                      painter.font(), painter.layoutDirection(), background.color(),
                      palette().color(group, QPalette::Text), kTextMargin, kTextFlags});
    return true;
}

void TListBox::PaintRow(QPainter &painter, int row, QPalette::ColorGroup group, bool pictures)
{
    const QRect cell(0, (row - TopIndex()) * itemHeight_, viewport()->width(), itemHeight_);
    const bool selected = row == itemIndex_;
    // Clipped to the cell, so that a row looks the same drawn alone or with
    // its neighbours; a long line is simply cut at the edge, not elided.
    painter.setClipRect(cell);
    if (pictures && !selected) {
        painter.drawImage(cell.topLeft(), rowPictures_.Row(Line(row)));
    } else {
        if (selected) painter.fillRect(cell, palette().brush(group, QPalette::Highlight));
        painter.setPen(
            palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(cell.adjusted(kTextMargin, 0, 0, 0), kTextFlags, Line(row));
    }
    painter.setClipping(false);
    if (selected && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = cell;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TListBox::resizeEvent(QResizeEvent *event)
{
    Settle();
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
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
    const int row = RowAt(event->position().toPoint().y());
    if (event->button() == Qt::LeftButton && row < count()) SetItemIndex(row);
    QAbstractScrollArea::mousePressEvent(event);
}

void TListBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("复制"), this, &TListBox::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(itemIndex_ >= 0);
    menu.exec(event->globalPos());
}

void TListBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // Announced after the list itself, which the application announces
    // once this handler returns.
    if (accessible_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (accessible_) accessible_->FocusEntered();
            },
            Qt::QueuedConnection);
}

void TListBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
