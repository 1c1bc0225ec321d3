// The window while a handler waits on a server that is slow or silent: input
// that comes meanwhile is dropped for good, and closing the window or the
// exit button leaves the wait, closing the connection without a word.

#include "windowfixture.h"

namespace {

const QString kConnected = QStringLiteral("已经连接到远程服务器");
const QString kAnswer = QStringLiteral("服务器应答 -> ");

}  // namespace

class tst_NetworkWait : public QObject {
    Q_OBJECT
private slots:
    void inputDuringTheWaitIsDropped();
    void leavingTheWait_data();
    void leavingTheWait();
};

void tst_NetworkWait::inputDuringTheWaitIsDropped()
{
    WindowFixture w;
    ScriptedServer server({ScriptedServer::pause(1500), ScriptedServer::send("Hi\r\n")});
    const QString host = w.form->edtHost->text();
    bool triedDuringWait = false;
    QTimer::singleShot(200, [&] {
        triedDuringWait = w.lines().isEmpty();
        // The command controls are enabled while the greeting is awaited.
        QTest::mouseClick(w.form->btnSendCommand, Qt::LeftButton);
        QTest::mouseClick(w.form->btnDisconnect, Qt::LeftButton);
        QTest::mouseClick(w.form->btnConnect, Qt::LeftButton);
        QTest::keyClicks(w.form->edtHost, QStringLiteral("x"));
        QTest::keyClick(w.form->btnSendCommand, Qt::Key_Space);
    });
    w.connectTo(server.port());
    QVERIFY(triedDuringWait);
    QCOMPARE(w.lines(), (QStringList{kAnswer + "Hi", kConnected}));

    // Nothing of it runs afterwards either.
    QTest::qWait(300);
    QCOMPARE(w.lines().size(), 2);
    QVERIFY(w.form->IdTCPClient->Connected());
    QCOMPARE(w.form->edtHost->text(), host);
    QCOMPARE(server.received(), std::string());
    QVERIFY(w.boxes.empty());
    QVERIFY(w.escaped.isEmpty());
}

void tst_NetworkWait::leavingTheWait_data()
{
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("close box") << false;
    QTest::newRow("exit button") << true;
}

// The server accepts and never greets. No error is shown, nothing is added
// to the list, and the server sees the end of the stream and no byte.
void tst_NetworkWait::leavingTheWait()
{
    QFETCH(bool, byExitButton);
    WindowFixture w;
    ScriptedServer server({});
    QTimer::singleShot(300, [&] {
        if (byExitButton)
            QTest::mouseClick(w.form->btnExit, Qt::LeftButton);
        else
            w.form->close();
    });
    w.connectTo(server.port());
    QVERIFY(!w.form->IdTCPClient->Connected());
    QVERIFY(w.lines().isEmpty());
    QVERIFY(w.boxes.empty());
    QVERIFY(w.escaped.isEmpty());
    QVERIFY(server.waitDone());
    QVERIFY(server.sawEndOfStream());
    QCOMPARE(server.received(), std::string());
}

QTEST_MAIN(tst_NetworkWait)
#include "tst_networkwait.moc"
