#pragma once

#include <QAbstractScrollArea>

#include "linestore.h"
#include "rowimagecache.h"

class TListBoxAccessible;

// A single-selection list of text lines with a fixed line height.
//
// Lines are inserted at any position and removed only all at once. Inserting
// at the top costs the same however many lines the list holds: the lines sit
// in a compact store, an insert moves the rows already on screen down by
// pixel copy and paints only the new row, and the scroll bar is repainted
// only when its slider moves or changes size, so a long session's log does
// not slow the exchange down.
//
// Long lines are cut at the right edge (no ellipsis, no horizontal
// scrolling); a vertical scroll bar shows when the lines exceed the height.
// A line keeps only the text before its first NUL character, as a list of C
// strings would. The standard copy key and the context menu's "复制" put
// the selected line on the clipboard.
class TListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent);
    ~TListBox() override;

    void SetItemHeight(int pixels);
    int ItemHeight() const { return itemHeight_; }

    void InsertLine(int position, const QString &line);
    void Clear();
    int count() const { return static_cast<int>(lines_.size()); }
    QString Line(int position) const;

    // The selected line, -1 when none is.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // The first line shown.
    int TopIndex() const;
    // Where a line is drawn in the viewport; an invalid rectangle when it is
    // out of view.
    QRect RowRect(int row) const;
    // The line drawn at a height in the viewport (it may be past the end).
    int RowAt(int y) const { return TopIndex() + y / itemHeight_; }

    // Puts the selected line's text on the clipboard; nothing when no line
    // is selected.
    void CopySelection() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TListBoxAccessible;

    int VisibleRows() const;
    void UpdateScrollBar();
    void EnsureVisible(int index);
    void ShowInserted(int position);
    void Settle();
    void UpdateRow(int row);
    bool UseRowPictures(QPainter &painter, QPalette::ColorGroup group);
    void PaintRow(QPainter &painter, int row, QPalette::ColorGroup group, bool pictures);

    LineStore lines_;
    RowImageCache rowPictures_;
    int itemHeight_ = 13;
    int itemIndex_ = -1;
    // Inserted rows not yet shown: how many, and from which height down the
    // viewport moves.
    int pendingRows_ = 0;
    int pendingTop_ = 0;
    bool settlePosted_ = false;
    bool paintedWhilePending_ = false;
    // Set while a screen reader's view of the list exists.
    TListBoxAccessible *accessible_ = nullptr;
};
