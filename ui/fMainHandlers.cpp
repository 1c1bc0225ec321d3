// The main window's event handlers: connecting and reading the greeting,
// disconnecting, sending a command and reading its answer, keeping the
// communication list and switching the controls. It keeps no state of its
// own: everything lives in the window's controls and in IdTCPClient.
//
// The window's texts are UTF-8; the server speaks code page 936, so texts
// are converted only where they meet the wire.

#include <optional>
#include <string>

#include "commandanswer.h"
#include "exception.h"
#include "fMain.h"
#include "gbktext.h"
#include "idtcpclient.h"
#include "integertext.h"

namespace {

std::string ToWire(const std::string &text) { return Utf8ToGbk(text); }

std::string FromWire(std::string_view bytes) { return GbkToUtf8(bytes); }

// The port field as a port number. A text that is not a number, or a number
// no port can have, fails; nothing catches that here.
std::int32_t PortFromText(const std::string &text)
{
    const std::int32_t port = StrToInt(text);
    if (port < 0 || port > 65535)
        throw Exception("Port " + std::to_string(port) + " is out of range (0 to 65535)",
                        "ERangeError");
    return port;
}

void ShowError(const std::exception &error) { ShowMessage(MessageOf(error)); }

std::string Concat(std::string_view first, std::string_view second)
{
    std::string text(first);
    text += second;
    return text;
}

}  // namespace

void TfrmMain::SetCommandControlsEnabled(bool Enabled)
{
    for (TControl *component : Components()) {
        if (component->Tag == kCommandControlTag) component->SetEnabled(Enabled);
    }
}

void TfrmMain::btnConnectClick()
{
    lbCommunication->Clear();
    IdTCPClient->Host = edtHost->Text();
    IdTCPClient->Port = PortFromText(edtPort->Text());
    try {
        IdTCPClient->Connect();
        btnConnect->SetEnabled(false);
        btnDisconnect->SetEnabled(true);
    } catch (const std::exception &error) {
        SetCommandControlsEnabled(true);
        ShowError(error);
    }
}

void TfrmMain::IdTCPClientConnected()
{
    // Converted at once: the view lasts only until the next read.
    const std::string greeting = FromWire(IdTCPClient->ReadLnView());
    lbCommunication->InsertAtTop(kConnectedEntry);
    lbCommunication->InsertAtTop(Concat(kAnswerArrow, greeting));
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
    btnConnect->SetEnabled(true);
    btnDisconnect->SetEnabled(false);
}

void TfrmMain::IdTCPClientDisconnected()
{
    lbCommunication->InsertAtTop(kDisconnectedEntry);
    SetCommandControlsEnabled(false);
}

void TfrmMain::btnSendCommandClick()
{
    std::string answer;
    // Only an integer that was actually read is shown, -1 included.
    std::optional<std::int32_t> number;
    try {
        // The wire has no form for some characters (they go out as "?"): the
        // log shows the command as it was sent.
        const std::string command = ToWire(cboCommands->Text());
        IdTCPClient->WriteLn(command);
        switch (AnswerFormAt(cboCommands->ItemIndex())) {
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
        if (number) answer = TickCountText(*number);
        lbCommunication->InsertAtTop(Concat(kCommandArrow, FromWire(command)));
        lbCommunication->InsertAtTop(Concat(kAnswerArrow, answer));
    } catch (const std::exception &error) {
        SetCommandControlsEnabled(true);
        ShowError(error);
    }
}
