// The real program when the toolkit cannot start: the toolkit's own message
// says what failed, the advice on the display comes only when no display
// could be opened (in place of the toolkit's advice to reinstall), and the
// exit code is 1.

#include <QProcess>
#include <QTest>

class tst_StartupMessage : public QObject {
    Q_OBJECT
private slots:
    void failureKeepsTheToolkitsMessage_data();
    void failureKeepsTheToolkitsMessage();
};

void tst_StartupMessage::failureKeepsTheToolkitsMessage_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("toolkitSays");
    QTest::addColumn<bool>("displayAdvice");
    QTest::newRow("no display") << "xcb"
                                << "could not connect to display" << true;
    QTest::newRow("no such platform plugin")
        << "nosuchplugin"
        << "Could not find the Qt platform plugin \"nosuchplugin\"" << false;
}

void tst_StartupMessage::failureKeepsTheToolkitsMessage()
{
    QFETCH(QString, platform);
    QFETCH(QString, toolkitSays);
    QFETCH(bool, displayAdvice);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CLIENT_EXECUTABLE), {});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QByteArray said = program.readAllStandardError();
    QVERIFY2(said.contains(toolkitSays.toUtf8()), said.constData());
    QCOMPARE(said.contains("Cannot open a display. Set DISPLAY"), displayAdvice);
    // The fatal message itself, with its advice to reinstall, stays unless
    // the display advice replaces it.
    QCOMPARE(said.contains("no Qt platform plugin could be initialized"), !displayAdvice);
}

QTEST_GUILESS_MAIN(tst_StartupMessage)
#include "tst_startupmessage.moc"
