// The main window's event handlers: connecting and reading the greeting,
// disconnecting, sending a command and reading its answer, keeping the
// communication list and switching the controls. It keeps no state of its
// own: everything lives in the window's controls and in IdTCPClient.

#include <QLineEdit>
#include <optional>

#include "commandanswer.h"
#include "component.h"
#include "exception.h"
#include "fMain.h"
#include "gbktext.h"
#include "idtcpclient.h"
#include "integertext.h"
#include "linelistview.h"
#include "messagebox.h"
#include "tbutton.h"
#include "tcombobox.h"

namespace {

QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The server speaks code page 936.
std::string ToWire(const QString &text) { return Utf8ToGbk(text.toStdString()); }

QString FromWire(std::string_view bytes) { return Text(GbkToUtf8(bytes)); }

// The port field as a port number. A text that is not a number, or a number
// no port can have, fails; nothing catches that here.
std::int32_t PortFromText(const QString &text)
{
    const std::int32_t port = StrToInt(text.toStdString());
    if (port < 0 || port > 65535)
        throw Exception("Port " + std::to_string(port) + " is out of range (0 to 65535)",
                        "ERangeError");
    return port;
}

void ShowError(const std::exception &error) { ShowMessage(ErrorText(error)); }

}  // namespace

void TfrmMain::SetCommandControlsEnabled(bool Enabled)
{
    for (QWidget *component : Components()) {
        if (Tag(component) == kCommandControlTag) SetComponentEnabled(component, Enabled);
    }
}

void TfrmMain::btnConnectClick()
{
    lbCommunication->Clear();
    IdTCPClient->Host = edtHost->text().toStdString();
    IdTCPClient->Port = PortFromText(edtPort->text());
    try {
        IdTCPClient->Connect();
        SetComponentEnabled(btnConnect, false);
        SetComponentEnabled(btnDisconnect, true);
    } catch (const std::exception &error) {
        SetCommandControlsEnabled(true);
        ShowError(error);
    }
}

void TfrmMain::IdTCPClientConnected()
{
    // Converted at once: the view lasts only until the next read.
    const QString greeting = FromWire(IdTCPClient->ReadLnView());
    lbCommunication->InsertAtTop(Text(kConnectedEntry));
    lbCommunication->InsertAtTop(Text(kAnswerArrow) + greeting);
    SetCommandControlsEnabled(true);
}

void TfrmMain::btnDisconnectClick()
{
    if (IdTCPClient->Connected()) {
        try {
            IdTCPClient->Disconnect();
        } catch (const std::exception &error) {
            ShowError(error);
        }
    }
    SetComponentEnabled(btnConnect, true);
    SetComponentEnabled(btnDisconnect, false);
}

void TfrmMain::IdTCPClientDisconnected()
{
    lbCommunication->InsertAtTop(Text(kDisconnectedEntry));
    SetCommandControlsEnabled(false);
}

void TfrmMain::btnSendCommandClick()
{
    QString answer;
    // Only an integer that was actually read is shown, -1 included.
    std::optional<std::int32_t> number;
    try {
        // The wire has no form for some characters (they go out as "?"): the
        // log shows the command as it was sent.
        const std::string command = ToWire(cboCommands->currentText());
        IdTCPClient->WriteLn(command);
        switch (AnswerFormAt(cboCommands->currentIndex())) {
            case AnswerForm::Line:
                answer = FromWire(IdTCPClient->ReadLnView());
                break;
            case AnswerForm::Integer:
                number = IdTCPClient->ReadInteger();
                break;
            case AnswerForm::LineThenDisconnect:
                answer = FromWire(IdTCPClient->ReadLnView());
                btnDisconnectClick();
                break;
            case AnswerForm::None:
                break;
        }
        if (number) answer = Text(TickCountText(*number));
        lbCommunication->InsertAtTop(Text(kCommandArrow) + FromWire(command));
        lbCommunication->InsertAtTop(Text(kAnswerArrow) + answer);
    } catch (const std::exception &error) {
        SetCommandControlsEnabled(true);
        ShowError(error);
    }
}
