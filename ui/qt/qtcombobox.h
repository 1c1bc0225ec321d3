#pragma once

#include <QComboBox>
#include <string>
#include <vector>

struct ComboField;

// An editable combo box whose edit field takes any text and completes what
// the user types from its items, by the rules of ComboTyping: a printable
// key completes from the items, Backspace first clears the selected
// position, then edits the text. This class only reads the field for them
// and shows their answer. The field never rewrites the user's text on its
// own: no pop-up completer, no item matching when the field loses focus, no
// insertion on Enter.
class QtComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit QtComboBox(QWidget *parent);

    // The height of the drop-down list's rows, for the items it holds and
    // those added later; the style's own height otherwise.
    void SetItemHeight(int pixels);

    // Opens the list as wide as its widest item needs (LayoutScale::
    // OpenListWidth); the closed box keeps its width.
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ApplyItemHeight(int first, int last);
    ComboField Field() const;
    std::vector<std::string> Items() const;
    bool CompleteTyped(const QString &typed);
    // Backspace by the rules: the position cleared, and the deletion they
    // answer made, unless fieldEdits: the field's own Backspace edits.
    void Backspace(bool fieldEdits);
    // Selects the field's position and shows its text and selection (a
    // change of position alone rewrites the text).
    void ShowField(const ComboField &field);

    int itemHeight_ = 0;
};
