#pragma once

#include <QAbstractScrollArea>
#include <deque>

// A single-selection list of text lines with a fixed line height.
//
// Lines are inserted at any position and removed only all at once. Inserting
// at the top costs the same however many lines the list holds: the lines sit
// in a deque and only the visible ones are drawn, so a long session's log
// does not slow the exchange down.
//
// Long lines are cut at the right edge (no ellipsis, no horizontal
// scrolling); a vertical scroll bar shows when the lines exceed the height.
// A line keeps only the text before its first NUL character, as a list of C
// strings would.
class TListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent);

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int VisibleRows() const;
    void UpdateScrollBar();
    void EnsureVisible(int index);

    std::deque<QString> lines_;
    int itemHeight_ = 13;
    int itemIndex_ = -1;
};
