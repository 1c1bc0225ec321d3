// The communication list as a screen reader, the clipboard and the screen
// see it: items in display order that keep to their lines, copying the
// selected line, and inserts drawn the same as a full repaint.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "fMain.h"
#include "tlistbox.h"

using Inserts = QList<QPair<int, QString>>;
Q_DECLARE_METATYPE(Inserts)

class tst_ListBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void itemsFollowTheLines_data();
    void itemsFollowTheLines();
    void itemKeepsItsLineAndSelection();
    void clearLeavesNoItems();
    void windowIsAFrameNamedByItsCaption();
    void copyKeyCopiesTheSelectedLine();
    void contextMenuCopies();
    void insertsDrawLikeAFullRepaint_data();
    void insertsDrawLikeAFullRepaint();
    void rowsLookLikeTheirTextDrawnInPlace_data();
    void rowsLookLikeTheirTextDrawnInPlace();
    void scrollBarShowsOnlyWhileLinesOverflow();

private:
    QAccessibleInterface *accessible() const
    {
        return QAccessible::queryAccessibleInterface(list_);
    }
    QImage shown() const;

    QWidget *window_ = nullptr;
    TListBox *list_ = nullptr;
};

void tst_ListBox::init()
{
    window_ = new QWidget;
    window_->resize(430, 160);
    list_ = new TListBox(window_);
    list_->setGeometry(8, 8, 405, 129);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void tst_ListBox::cleanup()
{
    delete window_;
    window_ = nullptr;
}

QImage tst_ListBox::shown() const
{
    // The window's pixels as last painted, not painted afresh.
    return window_->screen()->grabWindow(window_->winId()).toImage();
}

void tst_ListBox::itemsFollowTheLines_data()
{
    QTest::addColumn<Inserts>("inserts");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("newest at the top")
        << Inserts{{0, "a"}, {0, "b"}, {0, "c"}} << QStringList{"c", "b", "a"};
    QTest::newRow("middle and end")
        << Inserts{{0, "a"}, {1, "c"}, {1, "b"}, {99, "d"}} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("cut at the first NUL")
        << Inserts{{0, QString::fromUtf16(u"ans\0wer", 7)}, {0, QString::fromUtf16(u"\0hidden", 7)}}
        << QStringList{"", "ans"};
}

void tst_ListBox::itemsFollowTheLines()
{
    QFETCH(Inserts, inserts);
    QFETCH(QStringList, shown);
    QAccessibleInterface *list = accessible();
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    for (const auto &[position, text] : inserts) list_->InsertLine(position, text);
    QCOMPARE(list->childCount(), shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        QAccessibleInterface *item = list->child(row);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), shown[row]);
        QCOMPARE(list_->Line(row), shown[row]);
        QCOMPARE(list->indexOfChild(item), row);
        QCOMPARE(item->parent(), list);
    }
}

void tst_ListBox::itemKeepsItsLineAndSelection()
{
    QAccessibleInterface *list = accessible();
    for (const char *text : {"first", "second", "third"}) list_->InsertLine(0, text);
    list_->SetItemIndex(1);
    QAccessibleInterface *second = list->child(1);
    QAccessibleInterface *third = list->child(0);
    QVERIFY(second->state().selected);
    QVERIFY(!third->state().selected);

    // Lines inserted above and below: each item still reads its own line.
    list_->InsertLine(0, "fourth");
    list_->InsertLine(1, "between");
    list_->InsertLine(list_->count(), "last");
    QCOMPARE(second->text(QAccessible::Name), QString("second"));
    QCOMPARE(list->indexOfChild(second), 3);
    QCOMPARE(third->text(QAccessible::Name), QString("third"));
    QCOMPARE(list->indexOfChild(third), 2);
    QVERIFY(second->state().selected);
    QCOMPARE(list->child(3), second);
    QCOMPARE(list->childCount(), 6);

    list_->setFocus();
    QVERIFY(second->state().focused);
    QCOMPARE(list->focusChild(), second);
    QVERIFY(second->rect().isValid());
}

void tst_ListBox::clearLeavesNoItems()
{
    QAccessibleInterface *list = accessible();
    list_->InsertLine(0, "gone");
    const QAccessible::Id id = QAccessible::uniqueId(list->child(0));
    list_->Clear();
    QCOMPARE(list->childCount(), 0);
    QVERIFY(!list->child(0));
    QVERIFY(!QAccessible::accessibleInterface(id));
    list_->InsertLine(0, "new");
    QCOMPARE(list->child(0)->text(QAccessible::Name), QString("new"));
}

void tst_ListBox::windowIsAFrameNamedByItsCaption()
{
    TfrmMain form;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), form.windowTitle());
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form.lbCommunication);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QString("与服务器通信"));
}

void tst_ListBox::copyKeyCopiesTheSelectedLine()
{
    for (const char *text : {"older", "newer"}) list_->InsertLine(0, text);
    list_->setFocus();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText("untouched");
    QTest::keySequence(list_, QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QString("untouched"));  // nothing selected

    list_->SetItemIndex(1);
    QTest::keySequence(list_, QKeySequence::Copy);
    QCOMPARE(clipboard->text(), QString("older"));
    QCOMPARE(list_->ItemIndex(), 1);
}

void tst_ListBox::contextMenuCopies()
{
    list_->InsertLine(0, QString::fromUtf16(u"line\0tail", 9));
    list_->SetItemIndex(0);
    QGuiApplication::clipboard()->setText("untouched");
    QStringList offered;
    // The menu runs its own loop; pick its entry from inside it.
    QTimer::singleShot(0, this, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->text() == QStringLiteral("复制")) action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            list_->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list_->viewport(), &event);
    QCOMPARE(offered, QStringList{QStringLiteral("复制")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("line"));
}

void tst_ListBox::insertsDrawLikeAFullRepaint_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("scrolledTo");
    QTest::addColumn<int>("selected");
    QTest::addColumn<Inserts>("inserts");
    const QString longLine = QString("a long line cut at the edge ").repeated(5);
    QTest::newRow("top of a short list") << 3 << 0 << -1 << Inserts{{0, "x"}, {0, "y"}};
    QTest::newRow("top of a full list, selection moves down")
        << 30 << 0 << 2 << Inserts{{0, longLine}, {0, "y"}};
    QTest::newRow("above the view") << 30 << 5 << 6 << Inserts{{0, "x"}, {2, "y"}};
    QTest::newRow("inside the view") << 30 << 5 << -1 << Inserts{{8, "x"}, {7, "y"}, {0, "z"}};
    QTest::newRow("below the view") << 30 << 0 << -1 << Inserts{{25, "x"}};
    // A short list's slider shrinks with every line, and the bar shows once
    // the lines overflow.
    QTest::newRow("slider shrinks")
        << 12 << 0 << -1 << Inserts{{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}, {0, "e"}};
    QTest::newRow("bar shows") << 8 << 0 << -1 << Inserts{{0, "a"}, {0, "b"}, {0, "c"}};
    QTest::newRow("scrolled short list") << 12 << 2 << -1 << Inserts{{0, "a"}, {0, "b"}, {0, "c"}};
}

void tst_ListBox::insertsDrawLikeAFullRepaint()
{
    QFETCH(int, lines);
    QFETCH(int, scrolledTo);
    QFETCH(int, selected);
    QFETCH(Inserts, inserts);
    for (int i = 0; i < lines; ++i) list_->InsertLine(0, QString("line %1").arg(i));
    list_->setFocus();
    list_->SetItemIndex(selected);
    list_->verticalScrollBar()->setValue(scrolledTo);
    QCoreApplication::processEvents();
    // Two at once, as in one exchange, then one more on its own.
    for (int i = 0; i < inserts.size(); ++i) {
        list_->InsertLine(inserts[i].first, inserts[i].second);
        if (i % 2 == 1) QCoreApplication::processEvents();
    }
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage incremental = shown();
    window_->update();
    list_->viewport()->update();
    list_->verticalScrollBar()->update();
    QCoreApplication::processEvents();
    QCOMPARE(incremental, shown());
}

void tst_ListBox::rowsLookLikeTheirTextDrawnInPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("answer") << QStringLiteral("服务器应答 -> 2026-12-15") << false << true;
    QTest::newRow("latin with descenders") << QStringLiteral("plain gjpqy") << false << true;
    QTest::newRow("cut at the edge")
        << QString("a long line cut at the edge ").repeated(9) << false << true;
    QTest::newRow("tab and CR") << QStringLiteral("a\tb\rc") << false << true;
    QTest::newRow("selected") << QStringLiteral("命令 -> Date") << true << true;
    QTest::newRow("disabled") << QStringLiteral("命令 -> Date") << false << false;
}

void tst_ListBox::rowsLookLikeTheirTextDrawnInPlace()
{
    // Each row, drawn anew or copied from a row drawn before with the same
    // text, looks exactly like its text drawn in its cell.
    QFETCH(QString, text);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    // Drawn once in the enabled look first.
    list_->InsertLine(0, text);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    list_->setEnabled(enabled);
    list_->clearFocus();
    for (int i = 0; i < 2; ++i) list_->InsertLine(0, text);
    list_->SetItemIndex(selected ? 1 : -1);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage image = shown();

    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    for (int row = 0; row < 2; ++row) {
        const QRect cell = list_->RowRect(row);
        QImage expected(cell.size(), image.format());
        const bool highlighted = row == list_->ItemIndex();
        expected.fill(highlighted ? list_->palette().color(group, QPalette::Highlight)
                                  : list_->viewport()->palette().color(QPalette::Base));
        QPainter painter(&expected);
        painter.setFont(list_->viewport()->font());
        painter.setPen(list_->palette().color(
            group, highlighted ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(QRect(QPoint(0, 0), cell.size()).adjusted(2, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.end();
        const QPoint origin = list_->viewport()->mapTo(window_, cell.topLeft());
        QCOMPARE(image.copy(QRect(origin, cell.size())), expected);
    }
}

void tst_ListBox::scrollBarShowsOnlyWhileLinesOverflow()
{
    // The bar takes its place beside the rows once they overflow the view,
    // and gives it back when the list is cleared.
    QScrollBar *bar = list_->verticalScrollBar();
    const int rows = list_->viewport()->height() / list_->ItemHeight();
    for (int i = 0; i < rows; ++i) list_->InsertLine(0, "line");
    QCoreApplication::processEvents();
    QVERIFY(!bar->isVisible());
    const int fullWidth = list_->viewport()->width();

    list_->InsertLine(0, "one too many");
    QCoreApplication::processEvents();
    QVERIFY(bar->isVisible());
    QCOMPARE(list_->viewport()->width(), fullWidth - bar->width());
    QCOMPARE(bar->maximum(), 1);

    list_->Clear();
    QCoreApplication::processEvents();
    QVERIFY(!bar->isVisible());
    QCOMPARE(list_->viewport()->width(), fullWidth);
}

QTEST_MAIN(tst_ListBox)
#include "tst_listbox.moc"
