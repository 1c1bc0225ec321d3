// The application shell: the application's error box, the exit path, and
// the real program's exit codes. The title rule belongs to the core both
// shells share (tests/appcore). The start-up failure has a test program of
// its own (tst_appstartup.cpp), built over a scripted socket layer.

#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "boxrecorder.h"
#include "errortext.h"
#include "fMain.h"
#include "linelistview.h"
#include "messagebox.h"
#include "qtbutton.h"
#include "qtformwindow.h"
#include "qtkit.h"
#include "scriptedserver.h"
#include "tapplication.h"

namespace {

// True once the process has a handler for SIGTERM, read from /proc.
bool CatchesTerminate(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const qulonglong mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return mask & (1ULL << (SIGTERM - 1));
        }
    }
    return false;
}

// Sets the program up to run on the given platform plugin, with the rest of
// this test's environment; a platform that needs a display gets none.
void UsePlatform(QProcess &program, const QString &platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (platform != QLatin1String("offscreen")) {
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    program.setProcessEnvironment(env);
}

}  // namespace

class tst_AppShell : public QObject {
    Q_OBJECT
private slots:
    void finalPeriod_data();
    void finalPeriod();
    void portErrorReachesErrorBox_data();
    void portErrorReachesErrorBox();
    void exitWhileConnected();
    void realProgramExitsWithZero();
    void realProgramEndsDuringAWait_data();
    void realProgramEndsDuringAWait();
    void realProgramWithoutDisplayExitsWithOne();
};

void tst_AppShell::finalPeriod_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("period") << "Done."
                            << "Done.";
    QTest::newRow("blank") << "Done "
                           << "Done ";
    QTest::newRow("parenthesis") << "(65535)"
                                 << "(65535)";
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("digit") << "port 70000"
                           << "port 70000.";
    QTest::newRow("Chinese character") << "连接"
                                       << "连接.";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_AppShell::finalPeriod()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(ErrorBoxText(message.toStdString())), shown);
}

void tst_AppShell::portErrorReachesErrorBox_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not a number") << "abc"
                                  << "'abc' is not a valid integer value.";
    // The whole text reaches the box, past the NUL.
    QTest::newRow("NUL inside") << QString::fromUtf8(
                                       "8\0"
                                       "0",
                                       3)
                                << QStringLiteral("'8") + QChar(0) +
                                       QStringLiteral("0' is not a valid integer value.");
}

void tst_AppShell::portErrorReachesErrorBox()
{
    QFETCH(QString, port);
    QFETCH(QString, shown);
    BoxRecorder recorder;
    ScriptedServer server({ScriptedServer::send("Hi\r\n")});
    QVERIFY(static_cast<TApplication *>(qApp)->CreateForm());
    Window(*frmMain)->show();
    Widget(*frmMain->edtPort)->setText(QString::number(server.port()));
    QTest::mouseClick(Widget(*frmMain->btnConnect), Qt::LeftButton);
    QCOMPARE(Widget(*frmMain->lbCommunication)->count(), 2);
    QTest::mouseClick(Widget(*frmMain->btnDisconnect), Qt::LeftButton);

    Widget(*frmMain->edtPort)->setText(port);
    QTest::mouseClick(Widget(*frmMain->btnConnect), Qt::LeftButton);
    QCOMPARE(recorder.boxes.size(), size_t(1));
    QCOMPARE(recorder.boxes[0].text, shown);
    QCOMPARE(recorder.boxes[0].caption, QCoreApplication::applicationName());
    QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(Widget(*frmMain->lbCommunication)->count(), 0);

    // The program goes on: the window still answers.
    QTest::mouseClick(Widget(*frmMain->btnDisconnect), Qt::LeftButton);
    QVERIFY(!Widget(*frmMain->btnDisconnect)->isEnabled());
    static_cast<TApplication *>(qApp)->DestroyForm();
    QVERIFY(!frmMain);
}

void tst_AppShell::exitWhileConnected()
{
    BoxRecorder recorder;
    ScriptedServer server({ScriptedServer::send("Hi\r\n")});
    auto *app = static_cast<TApplication *>(qApp);
    QVERIFY(app->CreateForm());
    QTimer::singleShot(0, [&server] {
        Widget(*frmMain->edtPort)->setText(QString::number(server.port()));
        Widget(*frmMain->btnConnect)->click();
        Widget(*frmMain->btnExit)->click();
    });
    QCOMPARE(app->Run(), 0);
    QVERIFY(!frmMain);
    QVERIFY(server.waitDone());
    QVERIFY(server.sawEndOfStream());
    QCOMPARE(server.received(), std::string());
    QVERIFY(recorder.boxes.empty());
}

void tst_AppShell::realProgramExitsWithZero()
{
    QProcess program;
    UsePlatform(program, QStringLiteral("offscreen"));
    program.start(QStringLiteral(CLIENT_EXECUTABLE), {});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(CatchesTerminate(program.processId()), 10000);
    // The session asking the program to end closes it as the close box does.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void tst_AppShell::realProgramEndsDuringAWait_data()
{
    QTest::addColumn<bool>("answerWait");  // greeting sent, the command's answer never
    QTest::addColumn<int>("signal");
    QTest::newRow("greeting, SIGTERM") << false << SIGTERM;
    QTest::newRow("answer, SIGINT") << true << SIGINT;
    QTest::newRow("greeting, SIGHUP") << false << SIGHUP;
}

// A server that accepts and then never sends what the program waits for:
// asked to end, the program gives the wait up at once, closes the
// connection without another byte and exits as normally.
void tst_AppShell::realProgramEndsDuringAWait()
{
    QFETCH(bool, answerWait);
    QFETCH(int, signal);
    std::vector<ScriptedServer::Step> script;
    if (answerWait) script.push_back(ScriptedServer::send("Hi\r\n"));
    ScriptedServer server(script, std::chrono::seconds(30));
    QProcess program;
    UsePlatform(program, QStringLiteral("offscreen"));
    QStringList arguments{QString::number(server.port())};
    if (answerWait) arguments << QStringLiteral("send");
    program.start(QStringLiteral(WAIT_PROBE), arguments);
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(CatchesTerminate(program.processId()), 10000);
    QTest::qWait(1000);
    QCOMPARE(program.state(), QProcess::Running);  // still waiting

    ::kill(static_cast<pid_t>(program.processId()), signal);
    // Generous: a program stuck in its wait never ends at all.
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(server.waitDone());
    QVERIFY(server.sawEndOfStream());
    QCOMPARE(server.received(), answerWait ? std::string("Date\r\n") : std::string());
    QVERIFY(server.failures().empty());
}

void tst_AppShell::realProgramWithoutDisplayExitsWithOne()
{
    QProcess program;
    UsePlatform(program, QStringLiteral("xcb"));
    program.start(QStringLiteral(CLIENT_EXECUTABLE), {});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(program.readAllStandardError().contains("Cannot open a display"));
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    tst_AppShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appshell.moc"
