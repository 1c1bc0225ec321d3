#pragma once

#include <QAccessibleWidget>
#include <unordered_map>

class TListBox;
class TListItemAccessible;

// What a screen reader sees of a TListBox: a list with one item per line, in
// display order, each named by its text, the selected one marked selected.
//
// Item interfaces are made when first asked for or, while a screen reader
// listens, when their line is inserted. Each is keyed by its line's distance
// from the bottom, which an insert at the top leaves unchanged, so inserting
// at the top costs the same however many items exist.
class TListBoxAccessible : public QAccessibleWidget {
public:
    explicit TListBoxAccessible(TListBox *list);
    ~TListBoxAccessible() override;

    // Makes every TListBox answer with this interface; idempotent.
    static void Install();

    // Called by the list after a change; each announces it only while a
    // screen reader listens.
    void LineInserted(int position);
    void AboutToClear();
    void SelectionMoved(int from, int to);
    void FocusEntered();
    // The list is going away: drop the items and stop calling it.
    void Detach();

    TListBox *List() const { return list_; }
    int RowOfKey(int key) const;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    TListItemAccessible *Item(int row) const;
    void Announce(QAccessibleInterface *iface, QAccessible::Event event) const;
    void DropItems();

    TListBox *list_;
    mutable std::unordered_map<int, TListItemAccessible *> items_;
};
