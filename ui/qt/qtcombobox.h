#pragma once

#include <QComboBox>

// An editable combo box whose edit field takes any text and completes what
// the user types from its items:
// - after each printable key, the text before the caret (or before the
//   selected part) plus the typed character is looked up, ignoring letter
//   case, as the start of an item, first match in list order;
// - on a match that item becomes the selected position, the field shows the
//   typed characters in the user's own letter case followed by the rest of
//   the item, and the rest is selected, so typing on replaces it;
// - Backspace first clears the selected position, then edits the text.
// The field never rewrites the user's text on its own: no pop-up completer,
// no item matching when the field loses focus, no insertion on Enter.
class QtComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit QtComboBox(QWidget *parent);

    // The position whose item starts with prefix, ignoring case; -1 if none.
    int FindPrefix(const QString &prefix) const;

    // The height of the drop-down list's rows, for the items it holds and
    // those added later; the style's own height otherwise.
    void SetItemHeight(int pixels);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ApplyItemHeight(int first, int last);
    bool CompleteTyped(const QString &typed);
    void ClearPositionKeepingText();

    int itemHeight_ = 0;
};
