#include "linelistview.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "linestore.h"

// The lines as the view's model: one column, display text only.
class LineListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    // The view asks for an index for every row each time it lays the rows
    // out; answered here without the base class's three virtual calls.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || column != 0 || row < 0 || row >= lines_.size()) return {};
        return createIndex(row, 0);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        return lines_.At(index.row());
    }

    QString Line(int row) const { return lines_.At(row); }
    void Prepend(const QString &line)
    {
        beginInsertRows({}, 0, 0);
        lines_.Prepend(line);
        endInsertRows();
    }
    void Clear()
    {
        beginResetModel();
        lines_.Clear();
        endResetModel();
    }

private:
    LineStore lines_;
};

// Draws rows the toolkit's way, each the list's item height tall, with the
// text 2 pixels from the left edge as the system's list box places it (the
// toolkit's own margin is a pixel wider). The width is left to the view,
// which makes every row as wide as itself.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int height = 13;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(0, height);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        // The selection keeps its colours when the window is not active.
        row.state |= QStyle::State_Active;
        const QString text = row.text;
        row.text.clear();
        // Background, selection and focus frame from the style.
        const QWidget *view = row.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, view);

        const QPalette::ColorGroup group =
            row.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
        const bool selected = row.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(row.rect);
        painter->setFont(row.font);
        painter->setPen(
            row.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(row.rect.adjusted(kTextMargin, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    static constexpr int kTextMargin = 2;
};

LineListView::LineListView(QWidget *parent)
    : QListView(parent),
      lines_(new LineListModel(this)),
      rows_(new RowHeightDelegate(this)),
      copy_(new QAction(QStringLiteral("复制"), this))
{
    setModel(lines_);
    setItemDelegate(rows_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    copy_->setEnabled(false);
    connect(copy_, &QAction::triggered, this, &LineListView::CopySelection);
    addAction(copy_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LineListView::SelectionChanged);
}

void LineListView::SetItemHeight(int pixels)
{
    rows_->height = std::max(1, pixels);
    // The view keeps the first row's size; a new height must be asked for.
    reset();
}

int LineListView::ItemHeight() const { return rows_->height; }

void LineListView::InsertAtTop(const QString &line) { lines_->Prepend(line); }

void LineListView::Clear()
{
    lines_->Clear();
    // A reset drops the selection without a signal.
    SelectionChanged();
}

int LineListView::count() const { return lines_->rowCount(); }

QString LineListView::Line(int position) const
{
    return position >= 0 && position < count() ? lines_->Line(position) : QString();
}

int LineListView::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void LineListView::SetItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        setCurrentIndex(lines_->index(index, 0));
    } else {
        clearSelection();
        setCurrentIndex({});
    }
}

void LineListView::CopySelection() const
{
    const int selected = ItemIndex();
    if (selected >= 0) QGuiApplication::clipboard()->setText(Line(selected));
}

void LineListView::SelectionChanged() { copy_->setEnabled(ItemIndex() >= 0); }

void LineListView::keyPressEvent(QKeyEvent *event)
{
    // The view's own copy key would copy the current line even when it is
    // not selected; copying is the action's, which takes only a selected
    // line.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
