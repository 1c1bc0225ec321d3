// The real executable's command line. The program runs with no display at
// all, so a row that expected to exit without a window but tried to open one
// fails with the display error instead.

#include <QProcess>
#include <QTest>

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void exitsWithoutWindow_data();
    void exitsWithoutWindow();
    void noArgumentsGoesOnToTheDisplay();
};

namespace {

// Starts the executable with no display to open and waits for it to end.
bool RunWithoutDisplay(QProcess &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(CLIENT_EXECUTABLE), arguments);
    return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit;
}

}  // namespace

void tst_CommandLine::exitsWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // the whole standard output
    QTest::addColumn<QString>("err");  // the whole standard error

    const QString usage = QStringLiteral(
        "Usage: tcpclient [QT-OPTION...] [--help | --version]\n"
        "Opens the client window for a line-oriented TCP command server.\n"
        "\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform NAME, -display DISPLAY and -style NAME,\n"
        "are taken by the toolkit.\n");
    const QString version = QStringLiteral("tcpclient " TCPCLIENT_VERSION "\n");

    QTest::newRow("help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("first option decides")
        << QStringList{"--version", "--bogus"} << 0 << version << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << "tcpclient: unknown option '--bogus'\n" + usage;
    QTest::newRow("unknown before help") << QStringList{"-h", "--help"} << 2 << QString()
                                         << "tcpclient: unknown option '-h'\n" + usage;
    // Qt's options, and their values, are the toolkit's: the program's own
    // come after them, and anything else is refused before a display is
    // opened.
    QTest::newRow("help after toolkit options")
        << QStringList{"-platform", "offscreen", "-reverse", "-style=Fusion", "--help"} << 0
        << usage << QString();
    QTest::newRow("toolkit option with two dashes")
        << QStringList{"--display", ":0", "--version"} << 0 << version << QString();
    QTest::newRow("unknown after toolkit options")
        << QStringList{"-display", ":0", "-style", "Fusion", "--bogus"} << 2 << QString()
        << "tcpclient: unknown option '--bogus'\n" + usage;
    QTest::newRow("toolkit option without its value")
        << QStringList{"-platform"} << 2 << QString()
        << "tcpclient: missing value for option '-platform'\n" + usage;
    QTest::newRow("a toolkit option's name alone is no option")
        << QStringList{"platform"} << 2 << QString()
        << "tcpclient: unexpected argument 'platform'\n" + usage;
    QTest::newRow("argument") << QStringList{"host"} << 2 << QString()
                              << "tcpclient: unexpected argument 'host'\n" + usage;
}

void tst_CommandLine::exitsWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    QVERIFY(RunWithoutDisplay(program, arguments));
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), err);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
    QCOMPARE(program.exitCode(), exitCode);
}

// Without arguments the program starts the toolkit as before; with no display
// it says what to do instead of suggesting a reinstall.
void tst_CommandLine::noArgumentsGoesOnToTheDisplay()
{
#ifndef Q_OS_LINUX
    QSKIP("Only an X11 system can be left without a display to open.");
#endif
    QProcess program;
    QVERIFY(RunWithoutDisplay(program, {}));
    QCOMPARE(program.exitCode(), 1);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(err.contains("Cannot open a display. Set DISPLAY"), qPrintable(err));
    QVERIFY2(!err.contains("Reinstalling"), qPrintable(err));
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
