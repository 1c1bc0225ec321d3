// The program while the name lookup of a connect hangs, over the scripted
// socket layer whose lookups block until released: the window paints and
// shows the wait, and the close box, the exit button and a termination
// signal each end the program at once. The socket is closed, no box is
// shown, and the lookup left behind ends alone once it is released.

#include <QLineEdit>
#include <QTest>
#include <csignal>

#include "boxrecorder.h"
#include "fMain.h"
#include "fakesocketapi.h"
#include "idtcpclient.h"
#include "linelistview.h"
#include "qtbutton.h"
#include "qtformwindow.h"
#include "qtkit.h"
#include "tapplication.h"

namespace {

constexpr auto kLimit = std::chrono::seconds(20);

// Counts the window's paint events.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

bool LookupHangs() { return FakeSocketApi::WaitForLookupsStarted(1, std::chrono::milliseconds(0)); }

bool WaitCursorShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

}  // namespace

class tst_LookupWait : public QObject {
    Q_OBJECT
private slots:
    void leavingAHangingLookup_data();
    void leavingAHangingLookup();
    void anAnsweredLookupConnects();
};

void tst_LookupWait::leavingAHangingLookup_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close box";
    QTest::newRow("exit button") << "exit button";
    QTest::newRow("SIGTERM") << "SIGTERM";
}

void tst_LookupWait::leavingAHangingLookup()
{
    QFETCH(QString, how);
    FakeSocketApi::Reset();
    FakeSocketApi::HoldLookups();
    BoxRecorder recorder;
    auto *app = static_cast<TApplication *>(qApp);
    QVERIFY(app->CreateForm());
    Widget(*frmMain->edtHost)->setText(QStringLiteral("slow.example"));
    PaintCounter painted;
    Window(*frmMain)->installEventFilter(&painted);

    // Looks every few milliseconds, inside the wait too: once the lookup
    // hangs and the wait shows, asks for a paint; once painted, leaves.
    int paintsBefore = -1;
    bool left = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (left || !LookupHangs() || !WaitCursorShown()) return;
        if (paintsBefore < 0) {
            paintsBefore = painted.paints;
            Window(*frmMain)->update();
            return;
        }
        if (painted.paints == paintsBefore) return;
        left = true;
        if (how == "close box")
            Window(*frmMain)->close();
        else if (how == "exit button")
            QTest::mouseClick(Widget(*frmMain->btnExit), Qt::LeftButton);
        else
            std::raise(SIGTERM);
    });
    poll.start(5);
    QTimer::singleShot(0, [] { Widget(*frmMain->btnConnect)->click(); });
    QTimer::singleShot(std::chrono::milliseconds(kLimit), [] { QCoreApplication::exit(2); });
    QCOMPARE(app->Run(), 0);
    QVERIFY(left);
    QVERIFY(!frmMain);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(recorder.boxes.empty());
    QCOMPARE(FakeSocketApi::Stats().opened, 1);
    QCOMPARE(FakeSocketApi::Stats().closed, 1);
    QCOMPARE(FakeSocketApi::Stats().sends, 0);

    FakeSocketApi::ReleaseLookups();
    QVERIFY(FakeSocketApi::WaitForLookupsEnded(1, kLimit));
}

// The lookup that answers after a while: the connect goes on and the
// greeting is read, as with any host.
void tst_LookupWait::anAnsweredLookupConnects()
{
    FakeSocketApi::Reset();
    FakeSocketApi::HoldLookups();
    FakeSocketApi::Script({FakeSocketApi::Data("Hi\r\n")});
    BoxRecorder recorder;
    auto *app = static_cast<TApplication *>(qApp);
    QVERIFY(app->CreateForm());
    Window(*frmMain)->show();
    Widget(*frmMain->edtHost)->setText(QStringLiteral("slow.example"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (LookupHangs() && WaitCursorShown()) FakeSocketApi::ReleaseLookups();
    });
    poll.start(5);
    QTest::mouseClick(Widget(*frmMain->btnConnect), Qt::LeftButton);
    QVERIFY(FakeSocketApi::WaitForLookupsEnded(1, kLimit));
    QCOMPARE(Widget(*frmMain->lbCommunication)->count(), 2);
    QVERIFY(frmMain->IdTCPClient->Connected());
    QVERIFY(recorder.boxes.empty());
    app->DestroyForm();
}

int main(int argc, char *argv[])
{
    // The test's own termination signal goes to the program's handler, not
    // to the test library's crash report.
    TApplication app(argc, argv);
    tst_LookupWait test;
    QStringList arguments = QCoreApplication::arguments();
    arguments.insert(1, QStringLiteral("-nocrashhandler"));
    return QTest::qExec(&test, arguments);
}

#include "tst_lookupwait.moc"
