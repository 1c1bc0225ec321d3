// The application shell when the socket layer cannot start: built over the
// scripted socket layer, whose start-up is made to fail.

#include <QMessageBox>
#include <QTest>

#include "boxrecorder.h"
#include "fMain.h"
#include "fakesocketapi.h"
#include "tapplication.h"

class tst_AppStartup : public QObject {
    Q_OBJECT
private slots:
    void startupFailureShowsBoxAndNoWindow();
};

// Makes the socket layer's start-up fail, then checks that CreateForm returns false, leaves no
// form behind and shows exactly one error box.
void tst_AppStartup::startupFailureShowsBoxAndNoWindow()
{
    BoxRecorder recorder;
    FakeSocketApi::SetStartupFailure("no sockets here");
    const bool created = static_cast<TApplication *>(qApp)->CreateForm();
    // Comes before the checks because a failing QVERIFY leaves the function at once and would skip
    // it.
    FakeSocketApi::SetStartupFailure("");
    QVERIFY(!created);
    QVERIFY(!frmMain);
    QCOMPARE(recorder.boxes.size(), size_t(1));
    QCOMPARE(recorder.boxes[0].caption, QStringLiteral("Application Error"));
    QCOMPARE(recorder.boxes[0].icon, QMessageBox::Critical);
    // The dot does not match a newline here, so the reason must stand on the second line, which
    // ends with a period and a newline.
    const QRegularExpression form(QStringLiteral(
        "^Exception \\w+ in module tst_appstartup at [0-9A-F]{16}\\.\n.*no sockets here.*\\.\n$"));
    QVERIFY2(form.match(recorder.boxes[0].text).hasMatch(), qPrintable(recorder.boxes[0].text));
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](QWidget *w) { return w->isVisible(); }));
}

int main(int argc, char *argv[])
{
    // Must exist before the test runs, which casts qApp to TApplication.
    TApplication app(argc, argv);
    tst_AppStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appstartup.moc"
