#include "tlistbox.h"

#include <QStyledItemDelegate>

namespace {

// Gives every line the list's fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(const TListBox *list) : QStyledItemDelegate(const_cast<TListBox *>(list)), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(list_->ItemHeight());
        return size;
    }

private:
    const TListBox *list_;
};

}  // namespace

TListBox::TListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(this));
}

void TListBox::SetItemHeight(int pixels)
{
    itemHeight_ = pixels;
    doItemsLayout();
}

void TListBox::InsertLine(int position, const QString &line)
{
    const qsizetype nul = line.indexOf(QChar(u'\0'));
    insertItem(position, nul < 0 ? line : line.left(nul));
}

QString TListBox::Line(int position) const
{
    const QListWidgetItem *entry = item(position);
    return entry ? entry->text() : QString();
}
