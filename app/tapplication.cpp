#include "tapplication.h"

#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "apptitle.h"
#include "errortext.h"
#include "eventdispatch.h"
#include "fMain.h"
#include "formstart.h"
#include "messagebox.h"
#include "platform.h"
#include "qtformwindow.h"
#include "qtkit.h"
#include "screenscaling.h"

namespace {

QtMessageHandler g_previousHandler = nullptr;
bool g_noDisplay = false;  // the platform plugin said it could reach no display

// What the platform plugins say, before their fatal message, when they
// cannot reach a display server: the X11 one, and the Wayland one.
bool SaysNoDisplay(const QString &text)
{
    return text.contains(QLatin1String("could not connect to display")) ||
           text.contains(QLatin1String("Failed to create wl_display"));
}

// The toolkit ends the process with a fatal message when it cannot start,
// for instance without a display, or without its platform plugin or a library
// the plugin needs; the warnings before it say what failed, and go out as
// usual. Without a display, the fatal message's advice to reinstall never
// helps: say what does instead. Any other fatal message is kept as it is. The
// program then exits with 1 instead of aborting.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        if (SaysNoDisplay(text)) g_noDisplay = true;
        if (g_previousHandler) g_previousHandler(type, context, text);
        return;
    }
    if (g_noDisplay) {
        std::fputs(
            "Cannot open a display. Set DISPLAY to a running X server (for example "
            "DISPLAY=:0), or start the program from a desktop session.\n",
            stderr);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    std::_Exit(1);
}

// What must be in place before the toolkit starts: the message handler
// above, and the layout's own scaling in place of Qt's.
int &BeforeToolkit(int &argc)
{
    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    LeaveScalingToTheLayout();
    return argc;
}

std::string ProgramPath() { return QCoreApplication::applicationFilePath().toStdString(); }

}  // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(BeforeToolkit(argc), argv)
{
    qInstallMessageHandler(g_previousHandler);
    setApplicationName(QString::fromStdString(ApplicationTitleFromPath(ProgramPath())));
    setDesktopFileName(QStringLiteral("tcpclient"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tcpclient.xpm")));
    QuitOnTerminationRequest(this);
}

// The window goes before the toolkit's application object.
TApplication::~TApplication() { DestroyForm(); }

bool TApplication::CreateForm()
{
    form_ = CreateMainForm(
        &TApplication::ShowException, FileNameOf(ProgramPath()), [](const std::string &text) {
            ShowBox(QMessageBox::Critical, QString::fromUtf8(kStartupErrorCaption),
                    QString::fromStdString(text));
        });
    return form_ != nullptr;
}

int TApplication::Run()
{
    Window(*frmMain)->show();
    const int exitCode = exec();
    DestroyForm();
    return exitCode;
}

void TApplication::DestroyForm()
{
    if (!form_) return;
    Window(*form_)->hide();
    DestroyMainForm(form_);
}

void TApplication::ShowException(const std::exception &error)
{
    ShowBox(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(ErrorBoxText(error)));
}

// An error that escapes any other event stops in the same catch as a
// handler's: it must not unwind through the toolkit's event delivery.
bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // The call holds two pointers, small enough to need no allocation.
    struct Delivery {
        QObject *receiver;
        QEvent *event;
        bool handled;
    } delivery{receiver, event, false};
    DispatchEvent(
        [this, &delivery] {
            delivery.handled = QApplication::notify(delivery.receiver, delivery.event);
        },
        &TApplication::ShowException);
    return delivery.handled;
}
