// Typing into the command box: completion from the items, the user's own
// letter case kept, and the selected position; and its open list's width.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <algorithm>

#include "qtcombobox.h"

class tst_CommandCombo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void backspaceClearsPositionFirst();
    void backspaceDeletesWholeCharacters();
    void leavingTheFieldKeepsTheUsersCase();
    void enterAddsNoItem();
    void openListShowsEachItemWhole_data();
    void openListShowsEachItemWhole();

private:
    QWidget *window_ = nullptr;
    QtComboBox *combo_ = nullptr;
};

void tst_CommandCombo::init()
{
    window_ = new QWidget;
    combo_ = new QtComboBox(window_);
    // The order matters: the tests expect positions 0 to 4 as listed, and "t" finds Time only
    // because it stands before TickCount.
    combo_->addItems({"Date", "Time", "TickCount", "Doh! an unknown Command...", "Quit"});
    // Adding items to an empty combo box selects the first one, so position and text are both
    // cleared to start from an empty field.
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    combo_->setFocus();
}

// The combo box is a child of the window and is deleted with it.
void tst_CommandCombo::cleanup() { delete window_; }

void tst_CommandCombo::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("position");
    // The typed "t" stays as it is and only the rest of the item, "ime", is added and selected,
    // which gives "time" and not "Time".
    QTest::newRow("t picks the first item starting with t") << "t"
                                                            << "time"
                                                            << "ime" << 1;
    QTest::newRow("ti still Time") << "ti"
                                   << "time"
                                   << "me" << 1;
    // "t" and "ti" stop at Time, position 1; the "c" no longer fits it, so the match moves on to
    // position 2.
    QTest::newRow("tic goes on to TickCount") << "tic"
                                              << "tickCount"
                                              << "kCount" << 2;
    QTest::newRow("capitals kept") << "DO"
                                   << "DOh! an unknown Command..."
                                   << "h! an unknown Command..." << 3;
    QTest::newRow("whole item typed") << "quit"
                                      << "quit"
                                      << "" << 4;
    QTest::newRow("no match types plainly") << "x"
                                            << "x"
                                            << "" << -1;
    // "d" and "da" match Date, position 0. The "x" ends the match but not the position, unlike the
    // row above, where nothing ever matched and it stays -1.
    QTest::newRow("match lost keeps last position") << "dax"
                                                    << "dax"
                                                    << "" << 0;
}

void tst_CommandCombo::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, position);
    // The keys arrive one at a time, so each may complete, and the next one replaces the selected
    // rest.
    QTest::keyClicks(combo_, keys);
    QCOMPARE(combo_->currentText(), text);
    QCOMPARE(combo_->lineEdit()->selectedText(), selected);
    QCOMPARE(combo_->currentIndex(), position);
}

// After "tic" the field holds "tickCount" with "kCount" selected. The first Backspace removes that
// rest and the position, the second the typed "c".
void tst_CommandCombo::backspaceClearsPositionFirst()
{
    QTest::keyClicks(combo_, "tic");
    QTest::keyClick(combo_, Qt::Key_Backspace);
    QCOMPARE(combo_->currentIndex(), -1);
    QCOMPARE(combo_->currentText(), QStringLiteral("tic"));
    QTest::keyClick(combo_, Qt::Key_Backspace);
    QCOMPARE(combo_->currentText(), QStringLiteral("ti"));

    // Typing on completes again.
    QTest::keyClicks(combo_, "c");
    QCOMPARE(combo_->currentIndex(), 2);
}

// The field counts UTF-16 units, the typing rules whole characters: a
// character beyond the BMP goes as a whole, with what is selected.
void tst_CommandCombo::backspaceDeletesWholeCharacters()
{
    QLineEdit *edit = combo_->lineEdit();
    edit->setText(QStringLiteral("\u4E3B\U0001F600bc"));
    // The text is five units long: one, then a pair, then "bc". Deleting the pair takes the cursor
    // from 3 to 1.
    edit->setCursorPosition(3);  // after the pair of units
    QTest::keyClick(combo_, Qt::Key_Backspace);
    QCOMPARE(combo_->currentText(), QStringLiteral("\u4E3Bbc"));
    QCOMPARE(edit->cursorPosition(), 1);

    edit->setText(QStringLiteral("\u4E3B\U0001F600bc"));
    // Three units from 1 on cover the pair and the "b", so only the first character and "c"
    // remain.
    edit->setSelection(1, 3);
    QTest::keyClick(combo_, Qt::Key_Backspace);
    QCOMPARE(combo_->currentText(), QStringLiteral("\u4E3Bc"));
    QCOMPARE(edit->cursorPosition(), 1);
}

void tst_CommandCombo::leavingTheFieldKeepsTheUsersCase()
{
    QTest::keyClicks(combo_, "tic");
    // Moves the cursor to the end without selecting, so the completed rest is no longer selected
    // when the focus goes.
    combo_->lineEdit()->end(false);
    // The field loses the focus as when the user tabs on.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent() delivers at once, so the field has handled the event before the checks. The text
    // differs from item 2 only in the case of its first letter, which must survive.
    QApplication::sendEvent(combo_->lineEdit(), &focusOut);
    QCOMPARE(combo_->currentText(), QStringLiteral("tickCount"));
    QCOMPARE(combo_->currentIndex(), 2);
}

// An editable QComboBox by default inserts an unknown text as a new item on Return; here the count
// must stay at the five items of init().
void tst_CommandCombo::enterAddsNoItem()
{
    QTest::keyClicks(combo_, "hello");
    QTest::keyClick(combo_, Qt::Key_Return);
    QCOMPARE(combo_->count(), 5);
    QCOMPARE(combo_->currentText(), QStringLiteral("hello"));
}

// Opened, the list is as wide as its widest item needs, the style's row
// margins included, so no item is cut short; the closed box keeps the width
// it was given. Where every item fits, the list is the box's width.
void tst_CommandCombo::openListShowsEachItemWhole_data()
{
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<bool>("widened");
    QTest::newRow("the design's width: the longest command is wider") << 145 << true;
    QTest::newRow("a box wide enough for every item") << 400 << false;
}

void tst_CommandCombo::openListShowsEachItemWhole()
{
    QFETCH(int, boxWidth);
    QFETCH(bool, widened);
    combo_->setGeometry(9, 152, boxWidth, 21);
    combo_->showPopup();
    QAbstractItemView *list = combo_->view();
    QTRY_VERIFY(list->isVisible());
    const int rowMargin =
        list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < combo_->count(); ++row) {
        const QString text = combo_->itemText(row);
        // A row may reach past the list's visible width, which cuts it off.
        const int shown = std::min(list->visualRect(list->model()->index(row, 0)).width(),
                                   list->viewport()->width());
        QVERIFY2(shown - 2 * rowMargin >= metrics.horizontalAdvance(text),
                 qPrintable(QStringLiteral("\"%1\" in a row %2 wide").arg(text).arg(shown)));
    }
    QCOMPARE(list->width() > boxWidth, widened);
    QCOMPARE(combo_->width(), boxWidth);
    combo_->hidePopup();
}

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_CommandCombo)
#include "tst_commandcombo.moc"
