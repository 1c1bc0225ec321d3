#include "qtcombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <limits>

#include "combotyping.h"
#include "layoutscale.h"

namespace {

// The field's places are UTF-16 units; the typing rules count characters.
int CharactersIn(const QString &text) { return static_cast<int>(text.toUcs4().size()); }

int UnitsOf(const QString &text, int characters)
{
    int units = 0;
    for (int i = 0; i < characters && units < text.size(); ++i) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units;
}

}  // namespace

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

void QtComboBox::showPopup()
{
    // The list's rows draw their text inside the style's focus margin and
    // one pixel more on each side, within the list's frame; a list with more
    // rows than it shows has a scroll bar beside them.
    QAbstractItemView *list = view();
    const int rowMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int padding = 2 * rowMargin + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (count() > maxVisibleItems())
        padding += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    const QFontMetrics metrics(list->font());
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) widths.push_back(metrics.horizontalAdvance(itemText(i)));
    list->setMinimumWidth(LayoutScale::OpenListWidth(width(), widths, padding));
    QComboBox::showPopup();
}

ComboField QtComboBox::Field() const
{
    const QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const bool selected = edit->hasSelectedText();
    const qsizetype start = selected ? edit->selectionStart() : edit->cursorPosition();
    const qsizetype length = selected ? edit->selectedText().size() : 0;
    return {text.toStdString(), CharactersIn(text.left(start)),
            CharactersIn(text.mid(start, length)), currentIndex()};
}

std::vector<std::string> QtComboBox::Items() const
{
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i) items.push_back(itemText(i).toStdString());
    return items;
}

void QtComboBox::keyPressEvent(QKeyEvent *event)
{
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->key() == Qt::Key_Backspace) {
        // With Ctrl, Alt or Meta (Ctrl+Backspace takes a word) the field's own
        // Backspace edits the text; the position is cleared all the same.
        Backspace(!plain);
        if (plain) {
            event->accept();
            return;
        }
    } else {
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
    const auto completed = ComboTyping::Typed(Field(), typed.toStdString(), Items());
    if (!completed) return false;
    ShowField(*completed);
    return true;
}

void QtComboBox::Backspace(bool fieldEdits)
{
    const ComboField before = Field();
    const ComboField after =
        fieldEdits ? ComboTyping::ClearPosition(before) : ComboTyping::Backspace(before);
    if (after.position != before.position) {
        ComboField cleared = before;
        cleared.position = after.position;
        ShowField(cleared);
    }
    if (after.text == before.text) return;
    // The deletion as an edit of the field, which its undo takes like its own.
    QLineEdit *edit = lineEdit();
    const QString text = edit->text();
    const auto deleted = text.size() - QString::fromStdString(after.text).size();
    edit->setSelection(UnitsOf(text, after.selectionStart), static_cast<int>(deleted));
    edit->del();
}

void QtComboBox::ShowField(const ComboField &field)
{
    QLineEdit *edit = lineEdit();
    const QString text = QString::fromStdString(field.text);
    const int start = UnitsOf(text, field.selectionStart);
    const int end = UnitsOf(text, field.selectionStart + field.selectionLength);
    setCurrentIndex(field.position);  // shows the item's text; -1 empties the field
    edit->setText(text);
    if (end > start)
        edit->setSelection(start, end - start);
    else
        edit->setCursorPosition(start);
}
