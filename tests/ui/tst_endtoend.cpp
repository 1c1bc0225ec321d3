// The real window, offscreen, against the real demo server: one exchange of
// each command, as a person would make it.

#include <QRegularExpression>

#include "serverfixture.h"
#include "windowfixture.h"

// One test starts a server, drives the window through connecting, four answered commands and Quit,
// and reads the list after each step. The newest line is on top, so index 0 holds an answer and
// index 1 the command that asked for it.
class tst_EndToEnd : public QObject {
    Q_OBJECT
private slots:
    void everyCommandAgainstTheDemoServer();
};

void tst_EndToEnd::everyCommandAgainstTheDemoServer()
{
    ServerOptions options;
    // Port 0 lets the system pick a free port, which server.port() then reports.
    options.port = 0;
    options.log = [](std::string_view) {};
    RunningServer server(options);
    WindowFixture f;
    f.connectTo(server.port());
    QVERIFY(f.boxes.empty());
    QCOMPARE(f.lines().size(), 2);
    QVERIFY2(f.lines().at(0).startsWith(QStringLiteral("服务器应答 -> 欢迎")),
             qPrintable(f.lines().at(0)));

    // Answers that vary, such as the time, are matched by pattern, anchored at both ends so that
    // extra text fails.
    const struct {
        int position;
        const char *answer;
    } exchanges[] = {
        {0, "^\\d{4}-\\d{2}-\\d{2}$"},
        {1, "^\\d{2}:\\d{2}:\\d{2}$"},
        {2, "^windows 运行-?\\d+毫秒$"},
        {3, "^未知命令: Doh! an unknown Command\\.\\.\\.$"},
    };
    for (const auto &exchange : exchanges) {
        f.pick(exchange.position);
        f.send();
        const QString command = f.ui.cboCommands->itemText(exchange.position);
        QCOMPARE(f.lines().at(1), QStringLiteral("命令 -> ") + command);
        const QString answer = f.lines().at(0).mid(QStringLiteral("服务器应答 -> ").size());
        QVERIFY2(QRegularExpression(QString::fromUtf8(exchange.answer)).match(answer).hasMatch(),
                 qPrintable(command + " -> " + answer));
    }

    // Read from the bottom up, the disconnect notice is logged before the Quit command and its
    // answer.
    f.pick(4);
    f.send();
    QCOMPARE(f.lines().mid(0, 3),
             QStringList({QStringLiteral("服务器应答 -> 再见！"), QStringLiteral("命令 -> Quit"),
                          QStringLiteral("已经断开与远程服务器的连接")}));
    QVERIFY(f.boxes.empty());
    QVERIFY(f.ui.btnConnect->isEnabled());
    QVERIFY(!f.ui.btnDisconnect->isEnabled());
    QVERIFY(!f.commandControlsEnabled());
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
