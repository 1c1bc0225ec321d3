// The main window driven as a person drives it, against a scripted server
// on 127.0.0.1: the list's lines, the enabled states, the message boxes and
// the bytes on the wire.

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

#include "formcases.h"
#include "legacyfont.h"
#include "screenscaling.h"
#include "windowfixture.h"

using S = ScriptedServer;
using FormCases::kGreeting;

namespace {

const QString kConnected = QString::fromStdString(FormCases::kConnected);
const QString kDisconnected = QString::fromStdString(FormCases::kDisconnected);
const QString kAnswer = QString::fromStdString(FormCases::kAnswer);
const QString kCommand = QString::fromStdString(FormCases::kCommand);

// The enabled states of the two connection buttons and the command controls.
FormCases::EnabledStates StatesOf(const WindowFixture &f)
{
    return {f.ui.btnConnect->isEnabled(), f.ui.btnDisconnect->isEnabled(),
            f.commandControlsEnabled()};
}

QStringList Utf8Lines(const std::vector<std::string> &lines)
{
    QStringList all;
    for (const std::string &line : lines) all << QString::fromStdString(line);
    return all;
}

}  // namespace

Q_DECLARE_METATYPE(FormCases::EnablingRow)
Q_DECLARE_METATYPE(FormCases::CommandRow)

class tst_MainWindow : public QObject {
    Q_OBJECT
public:
    // Before the application object: the window scales as the program
    // scales it, by the layout's own rule.
    static void initMain() { LeaveScalingToTheLayout(); }

private slots:
    void layout_data();
    void layout();
    void creationOrderAndTags();
    void startState();

    void enablingTable_data();
    void enablingTable();

    void command_data();
    void command();
    void quitClosesTheConnection();
    void typedCommandReadsNothing();
    void gbkTextBothWays();
    void longTextsAreTakenWhole();

    void refusedConnect();
    void closeRightAfterAccept();
    void resetWhileAnswerAwaited();
    void portTextEscapesHandler_data();
    void portTextEscapesHandler();
    void messageBoxForm();

    void listSelectionFollowsItsLine();
    void dropDownRowsAndDisabledLabelLook();
    void bevelIsALoweredBox();
    void tabOrderSkipsDisabledControls();
    void keysOnButtons();
    void disabledFocusGoesToWindow();
    void exitWhileConnectedClosesSilently();
};

// Every control's place and size at the design's text height of 13 pixels,
// at 16 (120 pixels per inch) and at 20 (144 pixels per inch), scaled by the
// ratio of the text heights and rounded to the nearest pixel; the font's
// pixel height likewise. The window keeps its size. tst_mainwindow_layout_120dpi
// and tst_mainwindow_layout_144dpi run this test on such screens, with the
// program's own scaling (initMain).
void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("at13");
    QTest::addColumn<QRect>("at16");
    QTest::addColumn<QRect>("at20");
    QTest::addColumn<QList<int>>("fonts");  // the pixel heights at 13, 16 and 20
    const QList<int> windowFont{11, 14, 17};
    const auto row = [&](const char *name, const QString &text, QRect at13, QRect at16, QRect at20,
                         const QList<int> &fonts) {
        QTest::newRow(name) << name << text << at13 << at16 << at20 << fonts;
    };
    row("Label1", "客户端", QRect(140, 8, 77, 16), QRect(172, 10, 95, 20), QRect(215, 12, 118, 25),
        {13, 16, 20});
    // Sized to the text: two wide cells of 12 pixels, 15 at 16, 18 at 20.
    row("Label2", "主机", QRect(9, 45, 24, 13), QRect(11, 55, 30, 16), QRect(14, 69, 36, 20),
        windowFont);
    row("Label3", "端口", QRect(165, 45, 24, 13), QRect(203, 55, 30, 16), QRect(254, 69, 36, 20),
        windowFont);
    row("Bevel1", "", QRect(6, 37, 233, 61), QRect(7, 46, 287, 75), QRect(9, 57, 358, 94),
        windowFont);
    row("Label4", "可选命令：", QRect(9, 136, 60, 13), QRect(11, 167, 74, 16),
        QRect(14, 209, 92, 20), windowFont);
    row("Label5", "与服务器通信", QRect(8, 108, 105, 13), QRect(10, 133, 129, 16),
        QRect(12, 166, 162, 20), windowFont);
    row("edtHost", "127.0.0.1", QRect(38, 41, 121, 21), QRect(47, 50, 149, 26),
        QRect(58, 63, 186, 32), windowFont);
    row("edtPort", "9099", QRect(194, 41, 41, 21), QRect(239, 50, 50, 26), QRect(298, 63, 63, 32),
        windowFont);
    // 69 * 16 / 13 = 84.9: 85, not 84; 25 * 20 / 13 = 38.46: 38.
    row("btnConnect", "连接", QRect(82, 69, 75, 25), QRect(101, 85, 92, 31),
        QRect(126, 106, 115, 38), windowFont);
    row("btnDisconnect", "断开", QRect(160, 69, 75, 25), QRect(197, 85, 92, 31),
        QRect(246, 106, 115, 38), windowFont);
    row("cboCommands", "Date", QRect(9, 152, 145, 21), QRect(11, 187, 178, 26),
        QRect(14, 234, 223, 32), windowFont);
    // Wider than the window at 20: the window cuts it off.
    row("lbCommunication", "", QRect(8, 192, 405, 129), QRect(10, 236, 498, 159),
        QRect(12, 295, 623, 198), windowFont);
    row("btnExit", "退出", QRect(338, 328, 75, 25), QRect(416, 404, 92, 31),
        QRect(520, 505, 115, 38), windowFont);
    row("btnSendCommand", "发送命令", QRect(157, 150, 84, 25), QRect(193, 185, 103, 31),
        QRect(242, 231, 129, 38), windowFont);
}

void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, at13);
    QFETCH(QRect, at16);
    QFETCH(QRect, at20);
    QFETCH(QList<int>, fonts);
    WindowFixture f;
    // The screen's text height the run was set up for (see CMakeLists.txt).
    const int textHeight = qEnvironmentVariableIsSet("LAYOUT_TEXT_HEIGHT")
                               ? qEnvironmentVariableIntValue("LAYOUT_TEXT_HEIGHT")
                               : 13;
    const QList<int> heights{13, 16, 20};
    const auto at = heights.indexOf(textHeight);
    QVERIFY2(at >= 0, "LAYOUT_TEXT_HEIGHT is 13, 16 or 20");
    QCOMPARE(LegacyFont::ScreenTextHeight(f.ui.window), textHeight);
    QCOMPARE(f.ui.window->windowTitle(), QStringLiteral("基于tcp的简单客户/服务器程序－客户端"));
    QCOMPARE(f.ui.window->frameGeometry().size(), QSize(430, 396));

    auto *component = f.ui.Named(name);
    QVERIFY(component);
    QCOMPARE(component->geometry(), (QList<QRect>{at13, at16, at20}.at(at)));
    QCOMPARE(component->font().pixelSize(), fonts.at(at));

    QString shown;
    if (auto *label = qobject_cast<QLabel *>(component)) shown = label->text();
    if (auto *button = qobject_cast<QPushButton *>(component)) shown = button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(component)) shown = edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(component)) shown = combo->currentText();
    QCOMPARE(shown, text);
}

void tst_MainWindow::creationOrderAndTags()
{
    WindowFixture f;
    QStringList names;
    QList<int> tags;
    for (TControl *c : f.form->Components()) {
        names << QString::fromStdString(c->Name);
        tags << c->Tag;
    }
    QCOMPARE(names, QStringList({"Label1", "Label2", "Label3", "Bevel1", "Label4", "Label5",
                                 "edtHost", "edtPort", "btnConnect", "btnDisconnect", "cboCommands",
                                 "lbCommunication", "btnExit", "btnSendCommand"}));
    QCOMPARE(tags, QList<int>({0, 0, 0, 0, 99, 0, 0, 0, 0, 0, 99, 99, 0, 99}));

    const auto textColour = [](QWidget *w) { return w->palette().color(w->foregroundRole()); };
    QCOMPARE(textColour(f.ui.Label1), QColor(0x80, 0x00, 0x00));
    QCOMPARE(textColour(f.ui.Label5), textColour(f.ui.window));
    QVERIFY(f.ui.Label1->font().bold() && f.ui.Label5->font().bold());
    QCOMPARE(f.ui.Label1->font().pixelSize(), 13);
    QCOMPARE(f.ui.Label5->font().pixelSize(), 11);
    // The window's font, which every other control uses.
    QCOMPARE(f.ui.window->font().pixelSize(), 11);
    QVERIFY(!f.ui.window->font().bold());
    QCOMPARE(f.ui.edtHost->font(), f.ui.window->font());
    // Labels sized to their text grow with the text height.
    QCOMPARE(LegacyFont::TextExtent(QStringLiteral("主机"), f.ui.window->font(), 26),
             QSize(48, 26));
    QCOMPARE(f.ui.window->palette().color(QPalette::Window),
             f.ui.window->palette().color(QPalette::Button));

    QStringList items;
    for (int i = 0; i < f.ui.cboCommands->count(); ++i) items << f.ui.cboCommands->itemText(i);
    QCOMPARE(items,
             QStringList({"Date", "Time", "TickCount", "Doh! an unknown Command...", "Quit"}));

    // A screen reader names each field by the label that stands for it.
    QCOMPARE(f.ui.edtHost->accessibleName(), QStringLiteral("主机"));
    QCOMPARE(f.ui.edtPort->accessibleName(), QStringLiteral("端口"));
    QCOMPARE(f.ui.cboCommands->accessibleName(), QStringLiteral("可选命令："));
    QCOMPARE(f.ui.lbCommunication->accessibleName(), QStringLiteral("与服务器通信"));
}

void tst_MainWindow::startState()
{
    WindowFixture f;
    QVERIFY(f.ui.btnConnect->isEnabled());
    QVERIFY(f.ui.btnDisconnect->isEnabled());
    QVERIFY(f.ui.btnExit->isEnabled());
    QVERIFY(!f.commandControlsEnabled());
    QCOMPARE(f.ui.cboCommands->currentIndex(), 0);
    QCOMPARE(f.ui.cboCommands->currentText(), QStringLiteral("Date"));
    QCOMPARE(f.ui.window->focusWidget(), f.ui.edtHost);
    QCOMPARE(f.ui.edtHost->selectedText(), QStringLiteral("127.0.0.1"));

    // Disconnect with no connection only switches the two buttons.
    QTest::mouseClick(f.ui.btnDisconnect, Qt::LeftButton);
    QVERIFY(f.ui.btnConnect->isEnabled());
    QVERIFY(!f.ui.btnDisconnect->isEnabled());
    QVERIFY(f.lines().isEmpty());
    QVERIFY(f.boxes.empty());
}

// The rows of the enabling table (formcases.h) the Qt window can play: all
// but those that bound the list, which only the fake kit can.
void tst_MainWindow::enablingTable_data()
{
    QTest::addColumn<FormCases::EnablingRow>("row");
    for (const FormCases::EnablingRow &row : FormCases::kEnablingRows) {
        if (row.listCapacity == 0) QTest::newRow(row.situation.c_str()) << row;
    }
}

void tst_MainWindow::enablingTable()
{
    using FormCases::Act;
    QFETCH(FormCases::EnablingRow, row);
    S server(row.script);
    WindowFixture f;
    // The states as each box shows: a failure's box comes after the controls
    // took their state, never before, so the user meets the window as it is
    // left.
    std::vector<FormCases::EnabledStates> atBoxes;
    f.recorder.whenShown = [&] { atBoxes.push_back(StatesOf(f)); };
    for (const Act act : row.acts) {
        switch (act) {
            case Act::ConnectToServer:
                f.connectTo(server.port());
                break;
            case Act::ConnectToUnusedPort:
                f.connectTo(S::unusedPort());
                break;
            case Act::Disconnect:
                QTest::mouseClick(f.ui.btnDisconnect, Qt::LeftButton);
                break;
            case Act::SendDate:
                f.pick(0), f.send();
                break;
            case Act::SendQuit:
                f.pick(4), f.send();
                break;
            case Act::ReadLineFails:
                QVERIFY_THROWS_EXCEPTION(std::exception, f.form->IdTCPClient->ReadLn());
                break;
        }
    }

    QVERIFY(StatesOf(f) == row.states);
    // The message box breaks its lines at LF alone.
    QStringList texts;
    for (const ShownBox &box : f.boxes) texts << box.text;
    QStringList expected = Utf8Lines(row.boxes);
    expected.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(texts, expected);
    QCOMPARE(atBoxes.size(), row.boxes.size());
    for (const FormCases::EnabledStates &states : atBoxes) QVERIFY(states == row.states);
    QVERIFY(f.escaped.isEmpty());
    QVERIFY(server.failures().empty());
}

// Every command row (formcases.h): the position picked, a text put into the
// field or keys typed into the emptied field, the list from the top after
// the send, and the line the server received.
void tst_MainWindow::command_data()
{
    QTest::addColumn<FormCases::CommandRow>("row");
    for (const FormCases::CommandRow &row : FormCases::kCommandRows)
        QTest::newRow(row.name.c_str()) << row;
}

void tst_MainWindow::command()
{
    QFETCH(FormCases::CommandRow, row);
    S server({S::send(kGreeting), S::expect(row.wire), S::send(row.answer)});
    WindowFixture f;
    f.connectTo(server.port());
    f.pick(row.choice.position);
    if (row.choice.text != nullptr)
        f.ui.cboCommands->setEditText(QString::fromUtf8(row.choice.text));
    if (row.choice.keys != nullptr) {
        f.ui.cboCommands->setEditText(QString());
        f.ui.cboCommands->setFocus();
        QTest::keyClicks(f.ui.cboCommands, QString::fromUtf8(row.choice.keys));
    }
    f.send();

    QCOMPARE(f.lines(), Utf8Lines(row.top) + QStringList({kAnswer + "Welcome", kConnected}));
    QVERIFY(f.boxes.empty());
    QTest::mouseClick(f.ui.btnDisconnect, Qt::LeftButton);
    QVERIFY(server.waitDone());
    QCOMPARE(QByteArray::fromStdString(server.received()), QByteArray::fromStdString(row.wire));
    QVERIFY(server.failures().empty());
}

void tst_MainWindow::quitClosesTheConnection()
{
    S server({S::send(kGreeting), S::expect("Quit\r\n"), S::send("Bye\r\n")});
    WindowFixture f;
    f.connectTo(server.port());
    f.pick(4);
    f.send();
    QVERIFY(server.waitDone());
    QVERIFY(server.sawEndOfStream());
    QCOMPARE(f.lines(), QStringList({kAnswer + "Bye", kCommand + "Quit", kDisconnected,
                                     kAnswer + "Welcome", kConnected}));
    QVERIFY(!f.form->IdTCPClient->Connected());
}

void tst_MainWindow::typedCommandReadsNothing()
{
    S server({S::send(kGreeting), S::expect("hello\r\n"), S::send("first answer\r\n"),
              S::expect("Date\r\n"), S::send("second answer\r\n")});
    WindowFixture f;
    f.connectTo(server.port());
    f.ui.cboCommands->setFocus();
    f.ui.cboCommands->lineEdit()->selectAll();
    QTest::keyClick(f.ui.cboCommands, Qt::Key_Backspace);  // clears the position
    QTest::keyClicks(f.ui.cboCommands, "hello");
    QCOMPARE(f.ui.cboCommands->currentIndex(), -1);
    f.send();
    QCOMPARE(f.lines().mid(0, 2), QStringList({kAnswer, kCommand + "hello"}));

    // The answer nobody read is taken as the answer to the next line command.
    f.pick(0);
    f.send();
    QCOMPARE(f.lines().mid(0, 2), QStringList({kAnswer + "first answer", kCommand + "Date"}));
    QVERIFY(f.boxes.empty());
}

void tst_MainWindow::gbkTextBothWays()
{
    // "你好" in GBK, then a byte that starts no GBK character.
    S server({S::send("\xC4\xE3\xBA\xC3\r\n"), S::expect("\xC3\xFC\xC1\xEE?\r\n"),
              S::send("ok \x80\xFF!\r\n")});
    WindowFixture f;
    f.connectTo(server.port());
    QCOMPARE(f.lines().at(0), kAnswer + QStringLiteral("你好"));
    f.ui.cboCommands->setCurrentIndex(-1);
    f.ui.cboCommands->setEditText(QStringLiteral("命令") + QString::fromUcs4(U"\U0001F600"));
    f.send();
    // The log shows what went out: the character with no GBK form as "?".
    QCOMPARE(f.lines().mid(0, 2), QStringList({kAnswer, kCommand + QStringLiteral("命令?")}));
    // 0x80 is the euro sign in code page 936; 0xFF has no meaning and shows
    // as the replacement character without losing the rest of the line.
    f.pick(0);
    f.send();
    QCOMPARE(f.lines().at(0), kAnswer + QStringLiteral("ok €\uFFFD!"));
}

void tst_MainWindow::longTextsAreTakenWhole()
{
    // Past the toolkit's default cap of 32,767 characters: blanks before a
    // part of an address and zeros before a port number still convert.
    const QString host = QString(40000, QLatin1Char(' ')) + QStringLiteral("127.0.0.1");
    const QString command(40000, QLatin1Char('x'));
    S server({S::send(kGreeting), S::expect(command.toStdString() + "\r\n")});
    WindowFixture f;
    f.ui.edtHost->setText(host);
    f.ui.edtPort->setText(QString(40000, QLatin1Char('0')) + QString::number(server.port()));
    QTest::mouseClick(f.ui.btnConnect, Qt::LeftButton);
    QCOMPARE(f.form->IdTCPClient->Host.size(), size_t(host.size()));
    QVERIFY(f.form->IdTCPClient->Connected());
    f.pick(-1);
    f.ui.cboCommands->setEditText(command);
    f.send();
    QTest::mouseClick(f.ui.btnDisconnect, Qt::LeftButton);
    QVERIFY(server.waitDone());
    QVERIFY(server.received() == command.toStdString() + "\r\n");  // no 40 kB failure text
    QVERIFY(server.failures().empty());
    QVERIFY(f.boxes.empty());
}

void tst_MainWindow::refusedConnect()
{
    WindowFixture f;
    f.connectTo(S::unusedPort());
    QCOMPARE(f.boxes.size(), size_t(1));
    QCOMPARE(f.boxes[0].text, QStringLiteral("Socket Error # 10061\nConnection refused."));
    QVERIFY(f.lines().isEmpty());
    QVERIFY(f.commandControlsEnabled());

    // The command controls are on although nothing is connected.
    f.send();
    QCOMPARE(f.lastBoxText(), QStringLiteral("Connection Closed Gracefully."));
    QCOMPARE(f.controlsAtBoxes, QList<bool>({true, true}));
}

void tst_MainWindow::closeRightAfterAccept()
{
    S server({S::close()});
    WindowFixture f;
    f.connectTo(server.port());
    QCOMPARE(f.lines(), QStringList({kDisconnected}));
    QCOMPARE(f.lastBoxText(), QStringLiteral("Connection Closed Gracefully."));
    QVERIFY(f.commandControlsEnabled());
    QVERIFY(f.ui.btnConnect->isEnabled());
    QVERIFY(f.ui.btnDisconnect->isEnabled());
}

void tst_MainWindow::resetWhileAnswerAwaited()
{
    S server({S::send(kGreeting), S::expect("TickCount\r\n"), S::reset()});
    WindowFixture f;
    f.connectTo(server.port());
    f.pick(2);
    f.send();
    QCOMPARE(f.lastBoxText(), QStringLiteral("Socket Error # 10054\nConnection reset by peer."));
    QCOMPARE(f.lines(), QStringList({kAnswer + "Welcome", kConnected}));
    QVERIFY(f.commandControlsEnabled());
}

void tst_MainWindow::portTextEscapesHandler_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << "abc"
                                  << "'abc' is not a valid integer value";
    QTest::newRow("trailing blank") << "9099 "
                                    << "'9099 ' is not a valid integer value";
    QTest::newRow("above 65535") << "70000"
                                 << "Port 70000 is out of range (0 to 65535)";
    QTest::newRow("negative") << "-1"
                              << "Port -1 is out of range (0 to 65535)";
    // The whole text, past the NUL.
    QTest::newRow("NUL inside") << QString::fromUtf8(
                                       "8\0"
                                       "0",
                                       3)
                                << QStringLiteral("'8") + QChar(0) +
                                       QStringLiteral("0' is not a valid integer value");
}

void tst_MainWindow::portTextEscapesHandler()
{
    QFETCH(QString, port);
    QFETCH(QString, message);
    S earlier({S::send(kGreeting)});
    WindowFixture f;
    f.connectTo(earlier.port());
    QTest::mouseClick(f.ui.btnDisconnect, Qt::LeftButton);
    QVERIFY(!f.lines().isEmpty());

    f.ui.edtHost->setText("localhost");
    f.ui.edtPort->setText(port);
    QTest::mouseClick(f.ui.btnConnect, Qt::LeftButton);
    QCOMPARE(f.escaped, QStringList({message}));
    QVERIFY(f.boxes.empty());
    QVERIFY(f.lines().isEmpty());
    QCOMPARE(f.form->IdTCPClient->Host, std::string("localhost"));
    QVERIFY(!f.form->IdTCPClient->Connected());

    // Called directly, the error leaves the handler.
    QVERIFY_THROWS_EXCEPTION(std::exception, f.form->btnConnectClick());
}

void tst_MainWindow::messageBoxForm()
{
    WindowFixture f;
    f.connectTo(S::unusedPort());
    QCOMPARE(f.boxes.size(), size_t(1));
    QCOMPARE(f.boxes[0].caption, QStringLiteral("Tcpclient"));
    QCOMPARE(f.boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(f.boxes[0].buttons, 1);
    // Enter and Escape both press its one button.
    QCOMPARE(f.boxes[0].defaultButton, QStringLiteral("OK"));
    QCOMPARE(f.boxes[0].escapeButton, QStringLiteral("OK"));
}

void tst_MainWindow::listSelectionFollowsItsLine()
{
    WindowFixture f;
    LineListView *list = f.ui.lbCommunication;
    list->setEnabled(true);
    for (const char *line : {"third", "second", "first"}) list->InsertAtTop(line);
    const int rowHeight = list->ItemHeight();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, rowHeight + rowHeight / 2));
    QCOMPARE(list->ItemIndex(), 1);
    list->InsertAtTop(QStringLiteral("newest"));
    QCOMPARE(list->Line(list->ItemIndex()), QStringLiteral("second"));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->ItemIndex(), 3);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->Line(list->ItemIndex()), QStringLiteral("second"));

    // More lines than fit: the scroll bar appears, the newest stays on top.
    for (int i = 0; i < 50; ++i) list->InsertAtTop(QString::number(i));
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    QCOMPARE(list->indexAt(QPoint(1, 1)).row(), 0);
    list->Clear();
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->ItemIndex(), -1);
}

void tst_MainWindow::dropDownRowsAndDisabledLabelLook()
{
    WindowFixture f;
    // The drop-down rows are the item height, scaled with the layout, even
    // where the style would make them taller for the font.
    QtComboBox *combo = f.ui.cboCommands;
    const int itemHeight = f.ui.lbCommunication->ItemHeight();
    QFont tall = combo->font();
    tall.setPixelSize(3 * itemHeight);
    combo->setFont(tall);
    combo->addItem(QStringLiteral("added later"));
    for (int row = 0; row < combo->count(); ++row)
        QCOMPARE(combo->view()->sizeHintForRow(row), itemHeight);

    // Disabled at start, Label4 is drawn engraved: the grey text with a copy
    // in the light colour one pixel right and down. Its ink lies only where
    // the enabled text's ink is or lands when moved by that pixel, and some
    // of it is the light colour.
    QLabel *label = f.ui.Label4;
    QVERIFY(!label->isEnabled());
    const QImage disabled = label->grab().toImage();
    label->setEnabled(true);
    const QImage enabled = label->grab().toImage();
    const QRgb background = enabled.pixel(0, 0);
    const QRgb light = label->palette().color(QPalette::Disabled, QPalette::Light).rgb();
    QVERIFY(light != background);
    const auto ink = [background](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               image.pixel(x, y) != background;
    };
    int lightPixels = 0;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            if (ink(disabled, x, y)) QVERIFY(ink(enabled, x, y) || ink(enabled, x - 1, y - 1));
            if (disabled.pixel(x, y) == light) ++lightPixels;
        }
    }
    QVERIFY(lightPixels > 0);
}

// Bevel1's edges, one pixel each: shadow at the top and left, light at the
// bottom and right, and the inside the window's face, as on Windows.
void tst_MainWindow::bevelIsALoweredBox()
{
    WindowFixture f;
    QFrame *bevel = f.ui.Bevel1;
    const QImage image = bevel->grab().toImage();
    QCOMPARE(image.size(), bevel->size());
    const QRgb shadow = bevel->palette().color(QPalette::Dark).rgb();
    const QRgb light = bevel->palette().color(QPalette::Light).rgb();
    const QRgb face = f.ui.window->palette().color(QPalette::Window).rgb();
    QVERIFY(shadow != light && shadow != face && light != face);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    const int midX = image.width() / 2;
    const int midY = image.height() / 2;
    const struct {
        const char *where;
        QPoint point;
        QRgb colour;
    } pixels[] = {
        {"top", {midX, 0}, shadow},
        {"left", {0, midY}, shadow},
        {"bottom", {midX, bottom}, light},
        {"right", {right, midY}, light},
        {"below top", {midX, 1}, face},
        {"right of left", {1, midY}, face},
        {"above bottom", {midX, bottom - 1}, face},
        {"left of right", {right - 1, midY}, face},
        {"top left", {0, 0}, shadow},
        {"bottom right", {right, bottom}, light},
    };
    for (const auto &p : pixels) {
        const QString found = QColor(image.pixel(p.point)).name();
        const QString wanted = QColor(p.colour).name();
        QVERIFY2(found == wanted,
                 qPrintable(
                     QStringLiteral("%1: %2, not %3").arg(QLatin1String(p.where), found, wanted)));
    }
}

void tst_MainWindow::tabOrderSkipsDisabledControls()
{
    WindowFixture f;
    const auto tabs = [&f](int count, bool back = false) {
        QStringList visited;
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(f.ui.window->focusWidget(), Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            visited << f.ui.NameOf(f.ui.window->focusWidget());
        }
        return visited;
    };
    QCOMPARE(tabs(5),
             QStringList({"edtPort", "btnConnect", "btnDisconnect", "btnExit", "edtHost"}));
    QCOMPARE(tabs(2, true), QStringList({"btnExit", "btnDisconnect"}));

    f.form->SetCommandControlsEnabled(true);
    f.ui.edtHost->setFocus();
    QCOMPARE(tabs(8), QStringList({"edtPort", "btnConnect", "btnDisconnect", "cboCommands",
                                   "lbCommunication", "btnExit", "btnSendCommand", "edtHost"}));
}

void tst_MainWindow::keysOnButtons()
{
    WindowFixture f;
    // Enter and Escape in a field do nothing: there is no default or cancel
    // button, and nothing closes the window or ends the program. Run in the
    // event loop, so a posted quit would end it early with code 0.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QtButton *button :
         {f.ui.btnConnect, f.ui.btnDisconnect, f.ui.btnExit, f.ui.btnSendCommand})
        clicks.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    f.form->SetCommandControlsEnabled(true);
    QTimer::singleShot(0, [&f] {
        for (QWidget *field :
             {static_cast<QWidget *>(f.ui.edtHost), static_cast<QWidget *>(f.ui.edtPort),
              static_cast<QWidget *>(f.ui.cboCommands)}) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Escape);
        }
        QTimer::singleShot(100, [] { QCoreApplication::exit(7); });
    });
    QCOMPARE(QCoreApplication::exec(), 7);
    for (const auto &spy : clicks) QCOMPARE(spy->count(), 0);
    QVERIFY(f.boxes.empty());
    QVERIFY(f.escaped.isEmpty());
    QVERIFY(f.ui.window->isVisible());
    QVERIFY(f.ui.btnDisconnect->isEnabled());
    f.form->SetCommandControlsEnabled(false);

    // Enter clicks the button that has the focus.
    f.ui.btnDisconnect->setFocus();
    QTest::keyClick(f.ui.btnDisconnect, Qt::Key_Return);
    QVERIFY(!f.ui.btnDisconnect->isEnabled());

    // Arrows on a button move through the enabled controls in tab order.
    f.ui.btnConnect->setFocus();
    QTest::keyClick(f.ui.btnConnect, Qt::Key_Right);
    QCOMPARE(f.ui.window->focusWidget(), f.ui.btnExit);
    QTest::keyClick(f.ui.btnExit, Qt::Key_Up);
    QCOMPARE(f.ui.window->focusWidget(), f.ui.btnConnect);
    QTest::keyClick(f.ui.btnConnect, Qt::Key_Down);
    QCOMPARE(f.ui.window->focusWidget(), f.ui.btnExit);
}

void tst_MainWindow::disabledFocusGoesToWindow()
{
    S server({S::send(kGreeting)});
    WindowFixture f;
    f.ui.edtPort->setText(QString::number(server.port()));
    f.ui.btnConnect->setFocus();
    QTest::keyClick(f.ui.btnConnect, Qt::Key_Space);
    QVERIFY(!f.ui.btnConnect->isEnabled());
    QCOMPARE(f.ui.window->focusWidget(), f.ui.window);
    // The next Tab starts again from the first control.
    QTest::keyClick(f.ui.window, Qt::Key_Tab);
    QCOMPARE(f.ui.window->focusWidget(), f.ui.edtHost);
}

void tst_MainWindow::exitWhileConnectedClosesSilently()
{
    S server({S::send(kGreeting)});
    {
        WindowFixture f;
        f.connectTo(server.port());
        QVERIFY(f.form->IdTCPClient->Connected());
        f.form.reset();
        QVERIFY(f.boxes.empty());
    }
    QVERIFY(server.waitDone());
    QVERIFY(server.sawEndOfStream());
    QCOMPARE(server.received(), std::string());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
