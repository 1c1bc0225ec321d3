#include "qtcombobox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <limits>

QtComboBox::QtComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // Any text, with no cap on its length (the toolkit's default is 32,767).
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    // The default completer, and the combo box's own matching when editing
    // finishes, would replace "tickCount" by the item's "TickCount": the text
    // on the wire must be what the user typed.
    setCompleter(nullptr);
    QObject::disconnect(lineEdit(), &QLineEdit::editingFinished, nullptr, nullptr);
    QObject::disconnect(lineEdit(), &QLineEdit::returnPressed, nullptr, nullptr);
}

void QtComboBox::SetItemHeight(int pixels)
{
    if (itemHeight_ == 0)
        connect(model(), &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { ApplyItemHeight(first, last); });
    itemHeight_ = pixels;
    ApplyItemHeight(0, count() - 1);
}

void QtComboBox::ApplyItemHeight(int first, int last)
{
    // The list's delegate takes an item's size hint when it has one; the
    // width is left to the list, which is as wide as the combo box.
    for (int i = first; i <= last; ++i) setItemData(i, QSize(0, itemHeight_), Qt::SizeHintRole);
}

int QtComboBox::FindPrefix(const QString &prefix) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

void QtComboBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace) {
        ClearPositionKeepingText();
    } else {
        const bool plain =
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const QString typed = event->text();
        if (plain && !typed.isEmpty() && typed.at(0).isPrint() && CompleteTyped(typed)) {
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

bool QtComboBox::CompleteTyped(const QString &typed)
{
    QLineEdit *edit = lineEdit();
    const int keep = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const QString prefix = edit->text().left(keep) + typed;
    const int match = FindPrefix(prefix);
    if (match < 0) return false;

    const QString rest = itemText(match).mid(prefix.size());
    setCurrentIndex(match);
    edit->setText(prefix + rest);
    edit->setSelection(static_cast<int>(prefix.size()), static_cast<int>(rest.size()));
    return true;
}

void QtComboBox::ClearPositionKeepingText()
{
    if (currentIndex() < 0) return;
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const int start = edit->selectionStart();
    const int length = static_cast<int>(edit->selectedText().size());
    const int cursor = edit->cursorPosition();
    setCurrentIndex(-1);  // also empties the field, so the text is put back
    edit->setText(text);
    if (length > 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(cursor);
}
