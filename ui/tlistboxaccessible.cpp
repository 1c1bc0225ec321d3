/*
 * Presents a TListBox to assistive technology as a list with one child per line. Item makes the
 * children on demand and keeps them in items_ under a key that counts lines from the bottom, so an
 * insert at the top leaves existing keys alone. The list and its interface point at each other,
 * and whichever is destroyed first cuts the link. The list reports insertions, clearing, selection
 * and focus, which become accessibility events while accessibility is active.
 */
#include "tlistboxaccessible.h"

#include <QScrollBar>
#include <vector>

#include "tlistbox.h"

// One line of the list. It holds no text of its own: it reads its line
// through the list each time it is asked.
class TListItemAccessible : public QAccessibleInterface {
public:
    TListItemAccessible(TListBoxAccessible *list, int key) : list_(list), key_(key) {}

    int Key() const { return key_; }
    void SetKey(int key) { key_ = key; }
    int Row() const { return list_->RowOfKey(key_); }

    // Checks the list first: after Detach it is null and RowOfKey gives -1.
    bool isValid() const override
    {
        return list_->List() != nullptr && Row() >= 0 && Row() < list_->List()->count();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return list_->window(); }
    QAccessibleInterface *parent() const override { return list_; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid()) return QString();
        return list_->List()->Line(Row());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) return state;
        const TListBox *list = list_->List();
        const int row = Row();
        state.selectable = true;
        state.focusable = true;
        state.selected = row == list->ItemIndex();
        state.focused = state.selected && list->hasFocus();
        state.disabled = !list->isEnabled();
        state.offscreen = !list->RowRect(row).isValid();
        state.invisible = state.offscreen || !list->isVisible();
        return state;
    }

    QRect rect() const override
    {
        if (!isValid()) return QRect();
        const TListBox *list = list_->List();
        const QRect local = list->RowRect(Row());
        if (!local.isValid()) return QRect();
        return QRect(list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

private:
    TListBoxAccessible *list_;
    int key_;
};

namespace {

// Returning null lets Qt try other factories and then the name of the base class.
QAccessibleInterface *ListBoxFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TListBox") && object && object->isWidgetType())
        return new TListBoxAccessible(static_cast<TListBox *>(object));
    return nullptr;
}

}  // namespace

TListBoxAccessible::TListBoxAccessible(TListBox *list)
    : QAccessibleWidget(list, QAccessible::List), list_(list)
{
    list_->accessible_ = this;
}

// A null list_ here means the list went first and must not be touched.
TListBoxAccessible::~TListBoxAccessible()
{
    if (list_) list_->accessible_ = nullptr;
    DropItems();
}

void TListBoxAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&ListBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void TListBoxAccessible::Detach()
{
    list_ = nullptr;
    DropItems();
}

void TListBoxAccessible::DropItems()
{
    // Registered interfaces belong to Qt's cache, so deleting by id frees the item and its
    // registration together.
    for (const auto &[key, item] : items_)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    items_.clear();
}

// With 5 lines, row 0 has key 4 and row 4 has key 0; the same formula turns a row into a key.
int TListBoxAccessible::RowOfKey(int key) const { return list_ ? list_->count() - 1 - key : -1; }

// Registers an item once, when its line is first asked for; a row out of range gives null, which
// Announce ignores.
TListItemAccessible *TListBoxAccessible::Item(int row) const
{
    if (!list_ || row < 0 || row >= list_->count()) return nullptr;
    const int key = list_->count() - 1 - row;
    auto found = items_.find(key);
    if (found == items_.end()) {
        auto *item = new TListItemAccessible(const_cast<TListBoxAccessible *>(this), key);
        QAccessible::registerAccessibleInterface(item);
        found = items_.emplace(key, item).first;
    }
    return found->second;
}

void TListBoxAccessible::Announce(QAccessibleInterface *iface, QAccessible::Event event) const
{
    if (!iface) return;
    QAccessibleEvent announcement(iface, event);
    QAccessible::updateAccessibility(&announcement);
}

// Runs after the line is in, so count() includes it. Inserting at 2 into 5 lines gives firstMoved
// = 6 - 1 - 2 = 3: keys 3 and 4 become 4 and 5, and the new line gets 3.
void TListBoxAccessible::LineInserted(int position)
{
    if (!list_) return;
    // The lines above the new one are now one further from the bottom; the
    // new line takes the key the lowest of them had.
    const int firstMoved = list_->count() - 1 - position;
    if (position > 0) {
        std::vector<TListItemAccessible *> moved;
        for (auto it = items_.begin(); it != items_.end();) {
            if (it->first >= firstMoved) {
                moved.push_back(it->second);
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
        // All moved items leave the map before any returns, because emplace would not replace an
        // entry still holding the next key.
        for (TListItemAccessible *item : moved) {
            item->SetKey(item->Key() + 1);
            items_.emplace(item->Key(), item);
        }
    }
    if (QAccessible::isActive()) Announce(Item(position), QAccessible::ObjectCreated);
}

// Must run before the lines go, while listeners can still read them; the items are dropped even
// when accessibility is inactive.
void TListBoxAccessible::AboutToClear()
{
    if (QAccessible::isActive())
        for (const auto &[key, item] : items_) Announce(item, QAccessible::ObjectDestroyed);
    DropItems();
}

void TListBoxAccessible::SelectionMoved(int from, int to)
{
    if (!list_ || !QAccessible::isActive()) return;
    // A line without an item was never handed out, and calling Item for it would create one just
    // to report its deselection.
    if (from >= 0 && from != to && items_.count(list_->count() - 1 - from))
        Announce(Item(from), QAccessible::SelectionRemove);
    if (to < 0) return;
    Announce(Item(to), QAccessible::Selection);
    if (list_->hasFocus()) Announce(Item(to), QAccessible::Focus);
}

// Runs queued, so the focus may have left again by now; with nothing selected, Item(-1) is null
// and nothing is sent.
void TListBoxAccessible::FocusEntered()
{
    if (list_ && list_->hasFocus() && QAccessible::isActive())
        Announce(Item(list_->ItemIndex()), QAccessible::Focus);
}

int TListBoxAccessible::childCount() const { return list_ ? list_->count() : 0; }

QAccessibleInterface *TListBoxAccessible::child(int index) const { return Item(index); }

int TListBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const TListItemAccessible *>(child);
    if (!item || item->parent() != this || !item->isValid()) return -1;
    return item->Row();
}

// A point below the last line gives a row past the end, for which Item returns null.
QAccessibleInterface *TListBoxAccessible::childAt(int x, int y) const
{
    if (!list_) return nullptr;
    const QPoint local = list_->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list_->viewport()->rect().contains(local)) return nullptr;
    return Item(list_->RowAt(local.y()));
}

QAccessibleInterface *TListBoxAccessible::focusChild() const
{
    if (list_ && list_->hasFocus() && list_->ItemIndex() >= 0) return Item(list_->ItemIndex());
    return QAccessibleWidget::focusChild();
}
