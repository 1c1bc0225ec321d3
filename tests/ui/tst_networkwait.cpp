// The window while a handler waits on a server that holds its answer: no
// other handler runs meanwhile or afterwards, whatever brings the click (the
// mouse, keys, an assistive technology's press, a queued call, a timer);
// the pointer shows the wait; a box that appears meanwhile takes its input;
// closing the window or the exit button leaves the wait, closing the
// connection without a word.
//
// The server holds the greeting or the answer until the test releases it,
// and each step of a test runs once its condition holds, so no case depends
// on how long anything takes.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <functional>

#include "windowfixture.h"

namespace {

const QString kConnected = QStringLiteral("已经连接到远程服务器");
const QString kAnswer = QStringLiteral("服务器应答 -> ");
const QString kCommand = QStringLiteral("命令 -> ");

// Runs each step's action once its condition holds, in order. It looks
// every few milliseconds from the event loop, so inside the window's waits
// as well; QTRY_VERIFY(done()) bounds the whole.
class Steps {
public:
    struct Step {
        std::function<bool()> condition;
        std::function<void()> action;
    };
    explicit Steps(std::vector<Step> steps) : steps_(std::move(steps))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(5);
    }
    bool done() const { return next_ == steps_.size(); }

private:
    void Look()
    {
        // One step a look: an action may run an event loop of its own.
        if (done() || running_ || !steps_[next_].condition()) return;
        running_ = true;
        steps_[next_].action();
        running_ = false;
        ++next_;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
    QTimer poll_;
};

bool Waiting()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

bool Always() { return true; }

// What a screen reader's "press" does: the button's accessible action.
void AccessiblePress(QAbstractButton *button)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    QVERIFY(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

enum class Route { AccessiblePress, QueuedClick, TimerClick };

void ClickBy(Route route, QAbstractButton *button)
{
    switch (route) {
        case Route::AccessiblePress:
            AccessiblePress(button);
            break;
        case Route::QueuedClick:
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            break;
        case Route::TimerClick:
            QTimer::singleShot(1, button, &QAbstractButton::click);
            break;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Route)

class tst_NetworkWait : public QObject {
    Q_OBJECT
private slots:
    void inputDuringTheWaitIsDropped();
    void aClickDuringTheWaitLeavesTheFocus();
    void noHandlerRunsInsideTheGreetingWait_data();
    void noHandlerRunsInsideTheGreetingWait();
    void noHandlerRunsInsideTheAnswerWait_data();
    void noHandlerRunsInsideTheAnswerWait();
    void aBoxInsideTheWaitTakesItsInput();
    void leavingTheWait_data();
    void leavingTheWait();
};

// Mouse and keys on every control during the greeting wait: none of it
// reaches the window, during the wait or after it; the pointer shows the
// wait and is back once the handler has returned.
void tst_NetworkWait::inputDuringTheWaitIsDropped()
{
    WindowFixture w;
    ScriptedServer server({ScriptedServer::hold(), ScriptedServer::send("Hi\r\n")});
    const QString host = w.ui.edtHost->text();
    bool triedDuringWait = false;
    Steps steps({{Waiting, [&] {
                      triedDuringWait = w.lines().isEmpty();
                      QTest::mouseClick(w.ui.btnConnect, Qt::LeftButton);
                      QTest::mouseClick(w.ui.btnDisconnect, Qt::LeftButton);
                      QTest::keyClicks(w.ui.edtHost, QStringLiteral("x"));
                      QTest::keyClick(w.ui.btnConnect, Qt::Key_Space);
                      QTest::keyClick(w.ui.btnConnect, Qt::Key_Return);
                      server.release();
                  }}});
    w.connectTo(server.port());
    QVERIFY(steps.done());
    QVERIFY(triedDuringWait);
    QCOMPARE(w.lines(), (QStringList{kAnswer + "Hi", kConnected}));
    QVERIFY(!QGuiApplication::overrideCursor());

    QVERIFY(w.form->IdTCPClient->Connected());
    QVERIFY(!w.ui.btnConnect->isEnabled());
    QCOMPARE(w.ui.edtHost->text(), host);
    QCOMPARE(server.received(), std::string());
    QVERIFY(w.boxes.empty());
    QVERIFY(w.escaped.isEmpty());
}

// A click into the port field while an answer is awaited, as the window
// system delivers it: the focus stays where it was, and a key typed after
// the answer goes there, not into the port text.
void tst_NetworkWait::aClickDuringTheWaitLeavesTheFocus()
{
    WindowFixture w;
    ScriptedServer server({ScriptedServer::send("Hi\r\n"), ScriptedServer::expect("Date\r\n"),
                           ScriptedServer::hold(), ScriptedServer::send("2026-12-15\r\n")});
    w.connectTo(server.port());
    QVERIFY(w.ui.edtPort->isEnabled());
    const QString port = w.ui.edtPort->text();
    QWindow *window = w.ui.window->windowHandle();
    const QPoint inPort = w.ui.edtPort->mapTo(w.ui.window, w.ui.edtPort->rect().center());
    QWidget *focusAtClick = nullptr;
    Steps steps({{Waiting, [&] {
                      focusAtClick = QApplication::focusWidget();
                      QTest::mouseClick(window, Qt::LeftButton, {}, inPort);
                      QTest::mouseDClick(window, Qt::LeftButton, {}, inPort);
                      server.release();
                  }}});
    w.pick(0);
    w.send();
    QVERIFY(steps.done());
    QTRY_COMPARE(w.lines().size(), 4);
    QVERIFY(focusAtClick && focusAtClick != w.ui.edtPort);
    QCOMPARE(QApplication::focusWidget(), focusAtClick);
    QTest::keyClick(window, Qt::Key_X);
    QCOMPARE(w.ui.edtPort->text(), port);
    // Outside a wait the same click moves the focus: the test clicks where
    // it means to.
    QTest::mouseClick(window, Qt::LeftButton, {}, inPort);
    QCOMPARE(QApplication::focusWidget(), w.ui.edtPort);
    QCOMPARE(server.received(), std::string("Date\r\n"));
}

void tst_NetworkWait::noHandlerRunsInsideTheGreetingWait_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("clickInsideWait");  // else the wait ends before the click
    QTest::newRow("assistive press, click inside") << Route::AccessiblePress << true;
    QTest::newRow("assistive press, click after") << Route::AccessiblePress << false;
    QTest::newRow("queued click") << Route::QueuedClick << true;
    QTest::newRow("timer click") << Route::TimerClick << true;
}

// 连接 clicked again while the greeting is awaited: one connect, one
// greeting in the list, and the buttons as after one click.
void tst_NetworkWait::noHandlerRunsInsideTheGreetingWait()
{
    QFETCH(Route, route);
    QFETCH(bool, clickInsideWait);
    WindowFixture w;
    ScriptedServer server({ScriptedServer::hold(), ScriptedServer::send("Hi\r\n")});
    // The spy hears a click after the handler it starts has returned, so
    // inside the wait it counts only the click under test.
    QSignalSpy clicks(w.ui.btnConnect, &QAbstractButton::clicked);
    const auto clicked = [&] { return clicks.count() == 1; };
    Steps steps(
        {{Waiting, [&] { ClickBy(route, w.ui.btnConnect); }},
         {clickInsideWait ? std::function<bool()>(clicked) : Always, [&] { server.release(); }}});
    w.connectTo(server.port());
    QVERIFY(steps.done());
    // Both clicks came: the one under test was dropped, inside the wait or
    // after it.
    QTRY_COMPARE(clicks.count(), 2);
    QCOMPARE(w.lines(), (QStringList{kAnswer + "Hi", kConnected}));
    QVERIFY(w.form->IdTCPClient->Connected());
    QVERIFY(!w.ui.btnConnect->isEnabled());
    QVERIFY(w.ui.btnDisconnect->isEnabled());
    QVERIFY(w.commandControlsEnabled());
    QVERIFY(w.boxes.empty());
    QVERIFY(w.escaped.isEmpty());
    QCOMPARE(server.received(), std::string());
}

void tst_NetworkWait::noHandlerRunsInsideTheAnswerWait_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("clickInsideWait");
    for (const char *button : {"btnSendCommand", "btnDisconnect"}) {
        const QString name = QString::fromLatin1(button);
        QTest::addRow("%s, assistive press, click inside", button)
            << Route::AccessiblePress << name << true;
        QTest::addRow("%s, assistive press, click after", button)
            << Route::AccessiblePress << name << false;
        QTest::addRow("%s, queued click", button) << Route::QueuedClick << name << true;
        QTest::addRow("%s, timer click", button) << Route::TimerClick << name << true;
    }
}

// 发送命令 or 断开 clicked while an answer is awaited: one command on the
// wire, and the list and the connection as after one click.
void tst_NetworkWait::noHandlerRunsInsideTheAnswerWait()
{
    QFETCH(Route, route);
    QFETCH(QString, button);
    QFETCH(bool, clickInsideWait);
    WindowFixture w;
    ScriptedServer server({ScriptedServer::send("Hi\r\n"), ScriptedServer::expect("Date\r\n"),
                           ScriptedServer::hold(), ScriptedServer::send("2026-12-15\r\n")});
    w.connectTo(server.port());
    QCOMPARE(w.lines().size(), 2);
    auto *target = qobject_cast<QAbstractButton *>(w.ui.Named(button));
    QVERIFY(target && target->isEnabled());
    QSignalSpy clicks(target, &QAbstractButton::clicked);
    const auto clicked = [&] { return clicks.count() == 1; };
    const int clicksBefore = target == w.ui.btnSendCommand ? 1 : 0;
    Steps steps(
        {{Waiting, [&] { ClickBy(route, target); }},
         {clickInsideWait ? std::function<bool()>(clicked) : Always, [&] { server.release(); }}});
    w.pick(0);
    w.send();
    QVERIFY(steps.done());
    QTRY_COMPARE(clicks.count(), clicksBefore + 1);
    QCOMPARE(w.lines(),
             (QStringList{kAnswer + "2026-12-15", kCommand + "Date", kAnswer + "Hi", kConnected}));
    QVERIFY(w.form->IdTCPClient->Connected());
    QVERIFY(w.commandControlsEnabled());
    QVERIFY(w.boxes.empty());
    QVERIFY(w.escaped.isEmpty());
    QCOMPARE(server.received(), std::string("Date\r\n"));
    QVERIFY(server.failures().empty());
}

// A box that appears while the window waits (as the application's last
// resort shows one) is pressed by its own Enter key, and shows the usual
// pointer.
void tst_NetworkWait::aBoxInsideTheWaitTakesItsInput()
{
    WindowFixture w;
    ScriptedServer server({ScriptedServer::hold(), ScriptedServer::send("Hi\r\n")});
    int result = -1;
    Qt::CursorShape pointerOverBox = Qt::WaitCursor;
    Steps steps({{Waiting,
                  [&] {
                      QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tcpclient"),
                                      QStringLiteral("inside the wait"));
                      box.setDefaultButton(box.addButton(QMessageBox::Ok));
                      result = box.exec();
                  }},
                 // The program's own box: runs first thing in the box's loop.
                 {Waiting, [&] {
                      QMetaObject::invokeMethod(
                          qApp,
                          [&] { pointerOverBox = QGuiApplication::overrideCursor()->shape(); },
                          Qt::QueuedConnection);
                      ShowMessage("also inside the wait");
                      server.release();
                  }}});
    w.connectTo(server.port());
    QVERIFY(steps.done());
    // Enter pressed OK; a box that took no input would have been closed
    // with no button.
    QCOMPARE(result, int(QMessageBox::Ok));
    QCOMPARE(w.boxes.size(), size_t(2));
    QCOMPARE(pointerOverBox, Qt::ArrowCursor);
    QCOMPARE(w.lines(), (QStringList{kAnswer + "Hi", kConnected}));
}

void tst_NetworkWait::leavingTheWait_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close box";
    QTest::newRow("exit button") << "exit button";
    QTest::newRow("exit button, assistive press") << "assistive press";
    QTest::newRow("exit button, through the window system") << "window system";
}

// The server accepts and never greets. No error is shown, nothing is added
// to the list, and the server sees the end of the stream and no byte.
void tst_NetworkWait::leavingTheWait()
{
    QFETCH(QString, how);
    WindowFixture w;
    ScriptedServer server({ScriptedServer::hold()});
    Steps steps({{Waiting, [&] {
                      if (how == "exit button")
                          QTest::mouseClick(w.ui.btnExit, Qt::LeftButton);
                      else if (how == "assistive press")
                          AccessiblePress(w.ui.btnExit);
                      else if (how == "window system")
                          QTest::mouseClick(
                              w.ui.window->windowHandle(), Qt::LeftButton, {},
                              w.ui.btnExit->mapTo(w.ui.window, w.ui.btnExit->rect().center()));
                      else
                          w.ui.window->close();
                  }}});
    w.connectTo(server.port());
    QVERIFY(steps.done());
    QVERIFY(!w.form->IdTCPClient->Connected());
    QVERIFY(w.lines().isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(w.boxes.empty());
    QVERIFY(w.escaped.isEmpty());
    server.release();
    QVERIFY(server.waitDone());
    QVERIFY(server.sawEndOfStream());
    QCOMPARE(server.received(), std::string());
}

QTEST_MAIN(tst_NetworkWait)
#include "tst_networkwait.moc"
