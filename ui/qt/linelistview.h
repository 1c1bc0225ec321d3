#pragma once

#include <QListView>

class QAction;
class LineListModel;
class RowHeightDelegate;

// The communication list: a single-selection list of text lines, newest at
// the top, on the toolkit's list view.
//
// Every row is one item height tall. Long lines are cut at the right edge
// (no ellipsis, no horizontal scrolling); a vertical scroll bar shows when
// the lines exceed the height. A line keeps only its text before the first
// NUL character, as a list of C strings would. Lines are added only at the
// top and removed only all at once. The standard copy key and the context
// menu's "复制" put the selected line on the clipboard.
class LineListView : public QListView {
    Q_OBJECT
public:
    explicit LineListView(QWidget *parent);

    void SetItemHeight(int pixels);
    int ItemHeight() const;

    void InsertAtTop(const QString &line);
    void Clear();
    int count() const;
    QString Line(int position) const;

    // The selected line, -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // Puts the selected line's text on the clipboard; nothing when no line
    // is selected.
    void CopySelection() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SelectionChanged();

    LineListModel *lines_;
    RowHeightDelegate *rows_;
    QAction *copy_;
};
