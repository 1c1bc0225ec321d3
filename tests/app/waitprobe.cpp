// The program as shipped, with the port field set from the command line:
// `waitprobe PORT [send]` connects to 127.0.0.1:PORT as soon as the window is
// up and, with "send", then sends the first command. The tests run it
// against a server of their own that never answers.

#include <QLineEdit>
#include <QTimer>

#include "fMain.h"
#include "qtbutton.h"
#include "qtformwindow.h"
#include "qtkit.h"
#include "tapplication.h"

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    if (argc < 2 || !Application.CreateForm()) return 1;
    Widget(*frmMain->edtPort)->setText(QString::fromLocal8Bit(argv[1]));
    const bool send = argc > 2 && QByteArray(argv[2]) == "send";
    QTimer::singleShot(0, [send] {
        Widget(*frmMain->btnConnect)->click();
        if (send && frmMain) Widget(*frmMain->btnSendCommand)->click();
    });
    return Application.Run();
}
