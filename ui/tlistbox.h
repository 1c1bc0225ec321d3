#pragma once

#include <QListWidget>

// A single-selection list of text lines with a fixed line height. Long lines
// are cut at the right edge (no ellipsis, no horizontal scrolling); a vertical
// scroll bar shows when the lines exceed the height. A line keeps only the
// text before its first NUL character, as a list of C strings would.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent);

    void SetItemHeight(int pixels);
    int ItemHeight() const { return itemHeight_; }

    void InsertLine(int position, const QString &line);
    void Clear() { clear(); }
    QString Line(int position) const;

private:
    int itemHeight_ = 13;
};
