#include "tapplication.h"

#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "apptitle.h"
#include "errortext.h"
#include "exception.h"
#include "fMain.h"
#include "gbktext.h"
#include "messagebox.h"
#include "operationabandoned.h"
#include "platform.h"
#include "qtformwindow.h"
#include "qtkit.h"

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

int &InstallStartupMessageHandler(int &argc)
{
    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    return argc;
}

QString ProgramFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

}  // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(InstallStartupMessageHandler(argc), argv)
{
    qInstallMessageHandler(g_previousHandler);
    setApplicationName(ApplicationTitleFromPath(applicationFilePath()));
    setDesktopFileName(QStringLiteral("tcpclient"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tcpclient.xpm")));
    QuitOnTerminationRequest(this);
}

// The window goes before the toolkit's application object.
TApplication::~TApplication() { DestroyForm(); }

bool TApplication::CreateForm()
{
    try {
        // Every text on the wire goes through the code page 936 converter;
        // without it the client would speak the wrong bytes, so say so now.
        EnsureGbkConverter();
        auto form = std::make_unique<TfrmMain>(&TApplication::ShowException);
        form->FormCreate();
        form_ = std::move(form);
        frmMain = form_.get();
        return true;
    } catch (const std::exception &error) {
        ShowBox(QMessageBox::Critical, QStringLiteral("Application Error"),
                QString::fromStdString(StartupErrorText(ClassNameOf(error),
                                                        ProgramFileName().toStdString(),
                                                        CallerCodeAddress(), MessageOf(error))));
        return false;
    }
}

int TApplication::Run()
{
    switch (StartupShowRequest()) {
        case ShowRequest::Maximized:
            Window(*frmMain)->showMaximized();
            break;
        case ShowRequest::Minimized:
            Window(*frmMain)->showMinimized();
            break;
        case ShowRequest::Normal:
            Window(*frmMain)->show();
            break;
    }
    const int exitCode = exec();
    DestroyForm();
    return exitCode;
}

void TApplication::DestroyForm()
{
    if (!form_) return;
    Window(*form_)->hide();
    frmMain = nullptr;
    form_.reset();
}

void TApplication::ShowException(const std::exception &error)
{
    ShowBox(QMessageBox::Critical, ApplicationTitle(),
            QString::fromStdString(ErrorBoxText(MessageOf(error))));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(error);
        return false;
    } catch (const OperationAbandoned &) {
        return false;
    }
}
