// The communication list as a screen reader, the clipboard and the screen
// see it: items in display order that keep to their lines, copying the
// selected line, and rows drawn as their text cut at the edge.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "fMain.h"
#include "linelistview.h"
#include "qtformwindow.h"
#include "qtkit.h"

// Checks one LineListView through three outside views: its accessibility tree, the clipboard and
// the pixels it paints. init() builds a fresh window and list for each test and data row, and
// cleanup() destroys them, so no lines or selection carry over. Tests fill the list through
// insert(), which puts each line above the last, so expected rows run in the reverse of insertion
// order. Focus and scroll bar changes may need the event loop, hence the QTRY checks that wait for
// them.
class tst_ListBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemsFollowTheLines_data();
    void itemsFollowTheLines();
    void itemKeepsItsLineAndSelection();
    void clearLeavesNoItems();
    void longLogReadsBackEveryLine();
    void windowIsAFrameNamedByItsCaption();
    void keysMoveTheSelection();
    void copyKeyCopiesTheSelectedLine();
    void contextMenuCopies();
    void rowsLookLikeTheirTextDrawnInPlace_data();
    void rowsLookLikeTheirTextDrawnInPlace();
    void scrollBarShowsOnlyWhileLinesOverflow();

private:
    QAccessibleInterface *accessible() const
    {
        // Qt keeps the interface it returns and hands it out again for the same widget, so callers
        // must not delete it.
        return QAccessible::queryAccessibleInterface(list_);
    }
    void insert(const QStringList &lines)
    {
        // The last string given ends up in row 0: inserting a, b, c shows c, b, a.
        for (const QString &line : lines) list_->InsertAtTop(line);
    }

    QWidget *window_ = nullptr;
    // Owned by window_ as its child widget, so it is valid only between init() and cleanup().
    LineListView *list_ = nullptr;
};

void tst_ListBox::init()
{
    window_ = new QWidget;
    window_->resize(430, 160);
    list_ = new LineListView(window_);
    list_->setGeometry(8, 8, 405, 129);
    // The window must be on screen before a test asks for focus, row positions or scroll bars.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void tst_ListBox::cleanup()
{
    // Deleting the window deletes the list with it; a separate delete of list_ would free it
    // twice.
    delete window_;
    window_ = nullptr;
}

void tst_ListBox::itemsFollowTheLines_data()
{
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("newest at the top") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
    // The explicit length of 7 carries the NUL into the string; without it fromUtf16 would stop
    // there itself and the list's own cutting would go untested. The second string starts with
    // NUL, so it becomes an empty row, not a missing one.
    QTest::newRow("cut at the first NUL")
        << QStringList{QString::fromUtf16(u"ans\0wer", 7), QString::fromUtf16(u"\0hidden", 7)}
        << QStringList{"", "ans"};
    QTest::newRow("wide and narrow characters")
        << QStringList{QStringLiteral("命令 -> Date"),
                       QStringLiteral("服务器应答 -> \U0001F600 ok")}
        << QStringList{QStringLiteral("服务器应答 -> \U0001F600 ok"),
                       QStringLiteral("命令 -> Date")};
}

void tst_ListBox::itemsFollowTheLines()
{
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, shown);
    QAccessibleInterface *list = accessible();
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    insert(inserted);
    QCOMPARE(list_->count(), shown.size());
    QCOMPARE(list->childCount(), shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        QAccessibleInterface *item = list->child(row);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), shown[row]);
        QCOMPARE(list_->Line(row), shown[row]);
        // Looking up a child and asking for its index must agree in both directions, as must child
        // and parent.
        QCOMPARE(list->indexOfChild(item), row);
        QCOMPARE(item->parent(), list);
    }
    // One row past the end reads as empty text.
    QCOMPARE(list_->Line(shown.size()), QString());
}

void tst_ListBox::itemKeepsItsLineAndSelection()
{
    QAccessibleInterface *list = accessible();
    insert({"first", "second", "third"});
    // Rows now read third, second, first, so index 1 is "second".
    list_->SetItemIndex(1);
    QCOMPARE(list_->ItemIndex(), 1);
    QVERIFY(list->child(1)->state().selected);
    QVERIFY(!list->child(0)->state().selected);

    // Lines inserted above: the selection and each item stay on their line.
    insert({"fourth", "fifth"});
    // Two lines went in above, so the selected index moves from 1 to 3.
    QCOMPARE(list_->ItemIndex(), 3);
    QCOMPARE(list_->Line(list_->ItemIndex()), QString("second"));
    QAccessibleInterface *second = list->child(3);
    QCOMPARE(second->text(QAccessible::Name), QString("second"));
    QVERIFY(second->state().selected);
    QCOMPARE(list->childCount(), 5);

    list_->setFocus();
    // Focus can arrive through the event loop, so the test waits for it before reading the focused
    // state.
    QTRY_VERIFY(list_->hasFocus());
    QVERIFY(second->state().focused);
    QCOMPARE(list->focusChild()->text(QAccessible::Name), QString("second"));
    QVERIFY(second->rect().isValid());

    // An index of -1 means no selection; the item fetched earlier must report the change too.
    list_->SetItemIndex(-1);
    QCOMPARE(list_->ItemIndex(), -1);
    QVERIFY(!second->state().selected);
}

void tst_ListBox::clearLeavesNoItems()
{
    QAccessibleInterface *list = accessible();
    insert({"gone"});
    list_->SetItemIndex(0);
    list_->Clear();
    QCOMPARE(list_->count(), 0);
    QCOMPARE(list_->ItemIndex(), -1);
    QCOMPARE(list->childCount(), 0);
    // Row 0 is used again after the clear; its item must read the new line, not the removed one.
    insert({"new"});
    QCOMPARE(list->child(0)->text(QAccessible::Name), QString("new"));
}

void tst_ListBox::longLogReadsBackEveryLine()
{
    // Enough lines of mixed lengths to fill several of the store's blocks,
    // with empty lines and lines longer than a block among them; first a
    // block filled to its last byte, then an empty line.
    QStringList lines;
    // 64 lines of 1024 one-byte letters come to 65,536 bytes of text.
    for (int i = 0; i < 64; ++i) lines << QString(1024, QChar(u'a' + i % 26));
    lines << QString() << QStringLiteral("after a full block");
    for (int i = 0; i < 4000; ++i) {
        // This test comes first because 0 is a multiple of both 997 and 13. It gives five long
        // lines, at i = 0, 997, 1994, 2991 and 3988, of 70,000 to 73,988 characters.
        if (i % 997 == 0)
            lines << QString(70000 + i, QChar(u'长'));
        else if (i % 13 == 0)
            lines << QString();
        else
            lines << QStringLiteral("服务器应答 -> %1 ").arg(i) + QString(i % 150, QChar(u'x'));
    }
    insert(lines);
    QCOMPARE(list_->count(), lines.size());
    // Row 0 is the last line inserted, hence the index counted back from the end.
    for (int row = 0; row < lines.size(); ++row)
        QCOMPARE(list_->Line(row), lines[lines.size() - 1 - row]);
}

void tst_ListBox::windowIsAFrameNamedByItsCaption()
{
    // The real form is needed here, since the bare window from init() has neither a caption nor a
    // label to name the list.
    TfrmMain form;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Window(form));
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), Window(form)->windowTitle());
    QAccessibleInterface *list =
        QAccessible::queryAccessibleInterface(Widget(*form.lbCommunication));
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QString("与服务器通信"));
}

void tst_ListBox::keysMoveTheSelection()
{
    // Inserted backwards so that rows 0 to 3 read a, b, c, d.
    insert({"d", "c", "b", "a"});
    // Tabbing in selects nothing; the first Down selects the first line.
    list_->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list_->hasFocus());
    QCOMPARE(list_->ItemIndex(), -1);
    QTest::keyClick(list_, Qt::Key_Down);
    QCOMPARE(list_->ItemIndex(), 0);
    QTest::keyClick(list_, Qt::Key_Down);
    QCOMPARE(list_->ItemIndex(), 1);
    QTest::keyClick(list_, Qt::Key_End);
    QCOMPARE(list_->ItemIndex(), 3);
    QTest::keyClick(list_, Qt::Key_Home);
    QCOMPARE(list_->ItemIndex(), 0);
    // Up on the first row keeps the selection there: it neither wraps to row 3 nor clears.
    QTest::keyClick(list_, Qt::Key_Up);
    QCOMPARE(list_->ItemIndex(), 0);
}

void tst_ListBox::copyKeyCopiesTheSelectedLine()
{
    insert({"older", "newer"});
    list_->setFocus();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text on the clipboard shows whether the copy key wrote anything.
    clipboard->setText("untouched");
    // Focus makes a line current, but copying takes only a selected one.
    QTest::keySequence(list_, QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QString("untouched"));

    // "newer" is in row 0, so row 1 is "older".
    list_->SetItemIndex(1);
    QTest::keySequence(list_, QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QString("older"));
    QCOMPARE(list_->ItemIndex(), 1);

    // After a clear nothing is selected, so nothing is copied.
    list_->Clear();
    clipboard->setText("untouched");
    QTest::keySequence(list_, QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QString("untouched"));
}

void tst_ListBox::contextMenuCopies()
{
    // The length 9 counts the NUL between "line" and "tail"; the copy must hold only what the row
    // shows, "line".
    insert({QString::fromUtf16(u"line\0tail", 9)});
    list_->SetItemIndex(0);
    QGuiApplication::clipboard()->setText("untouched");
    QStringList offered;
    // The menu runs its own loop; pick its entry from inside it.
    QTimer::singleShot(0, this, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // With no menu open, offered stays empty and the comparison after the event fails.
        if (!menu) return;
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->text() == QStringLiteral("复制")) action->trigger();
        }
        // Closing ends the menu's loop even if no entry matched; otherwise sendEvent below would
        // not return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            list_->viewport()->mapToGlobal(QPoint(5, 5)));
    // This call blocks while the menu is open, so the timer has to be set before it.
    QApplication::sendEvent(list_->viewport(), &event);
    QCOMPARE(offered, QStringList{QStringLiteral("复制")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("line"));
}

void tst_ListBox::rowsLookLikeTheirTextDrawnInPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("answer") << QStringLiteral("服务器应答 -> 2026-12-15") << false << true;
    QTest::newRow("latin with descenders") << QStringLiteral("plain gjpqy") << false << true;
    QTest::newRow("cut at the edge, no ellipsis")
        << QString("a long line cut at the edge ").repeated(9) << false << true;
    QTest::newRow("selected") << QStringLiteral("命令 -> Date") << true << true;
    QTest::newRow("disabled") << QStringLiteral("命令 -> Date") << false << false;
}

void tst_ListBox::rowsLookLikeTheirTextDrawnInPlace()
{
    // Each row looks exactly like its text drawn in its cell, 2 pixels from
    // the left edge, in the colours of its state.
    QFETCH(QString, text);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    list_->setEnabled(enabled);
    // A focused row could carry a focus mark that the expected drawing lacks.
    list_->clearFocus();
    list_->SetItemHeight(13);
    insert({text, text});
    // With two equal rows, selecting row 1 checks the highlighted and the plain look in one image.
    list_->SetItemIndex(selected ? 1 : -1);
    // Asking for a row's place lays the rows out; then they are drawn anew.
    QVERIFY(list_->visualRect(list_->model()->index(1, 0)).isValid());
    const QImage image = list_->viewport()->grab().toImage();

    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    for (int row = 0; row < 2; ++row) {
        const QRect cell = list_->visualRect(list_->model()->index(row, 0));
        QCOMPARE(cell.height(), 13);
        QCOMPARE(cell.width(), list_->viewport()->width());
        // Images are sized in device pixels while the painter works in logical ones: at a ratio of
        // 2, a 13-pixel row takes 26 image lines.
        QImage expected(cell.size() * image.devicePixelRatio(), image.format());
        expected.setDevicePixelRatio(image.devicePixelRatio());
        const bool highlighted = row == list_->ItemIndex();
        expected.fill(highlighted ? list_->palette().color(group, QPalette::Highlight)
                                  : list_->viewport()->palette().color(QPalette::Base));
        QPainter painter(&expected);
        painter.setFont(list_->font());
        painter.setPen(list_->palette().color(
            group, highlighted ? QPalette::HighlightedText : QPalette::Text));
        // The rectangle starts 2 pixels in but keeps the cell's right edge, and the image's border
        // cuts longer text.
        painter.drawText(QRect(QPoint(0, 0), cell.size()).adjusted(2, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.end();
        QCOMPARE(image.copy(QRect(cell.topLeft() * image.devicePixelRatio(), expected.size())),
                 expected);
    }
}

void tst_ListBox::scrollBarShowsOnlyWhileLinesOverflow()
{
    // The bar takes its place beside the rows once they overflow the view,
    // and gives it back when the list is cleared; the newest line stays on
    // top.
    QScrollBar *bar = list_->verticalScrollBar();
    // Whole rows only: a view 125 pixels high with rows of 13 holds 9.
    const int rows = list_->viewport()->height() / list_->ItemHeight();
    const int fullWidth = list_->viewport()->width();
    for (int i = 0; i < rows; ++i) list_->InsertAtTop("line");
    // Probes one pixel below the top of the last fitting row and waits until the layout has put
    // that row there. A view filled exactly must not show the bar.
    QTRY_COMPARE(list_->indexAt(QPoint(1, (rows - 1) * list_->ItemHeight() + 1)).row(), rows - 1);
    QVERIFY(!bar->isVisible());

    list_->InsertAtTop("one too many");
    QTRY_VERIFY(bar->isVisible());
    // The view may shrink only after the bar appears, so its width is waited for separately.
    QTRY_COMPARE(list_->viewport()->width(), fullWidth - bar->width());
    // One line too many gives a range of 1, so the bar counts lines, not pixels.
    QCOMPARE(bar->maximum(), 1);
    QCOMPARE(list_->indexAt(QPoint(1, 1)).row(), 0);

    list_->Clear();
    QTRY_VERIFY(!bar->isVisible());
    QCOMPARE(list_->viewport()->width(), fullWidth);
}

QTEST_MAIN(tst_ListBox)
#include "tst_listbox.moc"
