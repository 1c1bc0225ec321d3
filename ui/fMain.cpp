#include "fMain.h"

#include "commandanswer.h"
#include "idtcpclient.h"
#include "layoutscale.h"

TfrmMain *frmMain = nullptr;

namespace {

// The window opens at this place and size, frame included; the outer size
// does not scale with the text height.
constexpr TRect kOuterBounds{194, 111, 430, 396};

constexpr int kFontHeight = 11;
constexpr int kTitleFontHeight = 13;
constexpr int kItemHeight = 13;

}  // namespace

TfrmMain::TfrmMain(ErrorHandler onUncaughtError) : onUncaughtError_(std::move(onUncaughtError))
{
    SetCaption("基于tcp的简单客户/服务器程序－客户端");
    SetOuterBounds(kOuterBounds);
    SetFont(TFont{Scale(kFontHeight)});
    CreateComponents();
    SetTabOrder({edtHost, edtPort, btnConnect, btnDisconnect, cboCommands, lbCommunication, btnExit,
                 btnSendCommand});
    ConnectEvents();
}

TfrmMain::~TfrmMain()
{
    // The controls go in reverse creation order, the component last, so an
    // open connection is closed after every control is gone.
    while (!components_.empty()) components_.pop_back();
    IdTCPClient.reset();
}

std::vector<TControl *> TfrmMain::Components() const
{
    std::vector<TControl *> components;
    components.reserve(components_.size());
    for (const auto &component : components_) components.push_back(component.get());
    return components;
}

int TfrmMain::Scale(int designPixels) const
{
    return LayoutScale::Scaled(designPixels, TextHeight());
}

TRect TfrmMain::Scale(const TRect &design) const
{
    return {Scale(design.Left), Scale(design.Top), Scale(design.Width), Scale(design.Height)};
}

template <typename T, typename... Args>
T *TfrmMain::Create(const char *name, int tag, const TRect &bounds, Args &&...args)
{
    // The command controls start disabled: a connection enables them.
    const bool enabled = tag != kCommandControlTag;
    auto component =
        std::make_unique<T>(*this, std::forward<Args>(args)..., Scale(bounds), enabled);
    T *const created = component.get();
    created->Name = name;
    created->Tag = tag;
    components_.push_back(std::move(component));
    return created;
}

void TfrmMain::CreateComponents()
{
    // The components are created in the window's creation order, which is
    // also the order in which the command controls are switched and the
    // controls are taken down in reverse.
    CreateLabels();
    CreateConnectionControls();
    CreateCommandControls();
    // The component's defaults are the window's settings: no line split,
    // no read time limit, no host and port until a connect sets them.
    IdTCPClient = std::make_unique<TIdTCPClient>();
}

// Label1 to Label5 and the bevel, which come first in creation order.
void TfrmMain::CreateLabels()
{
    Label1 = Create<TLabel>("Label1", 0, {140, 8, 77, 16}, "客户端");
    Label1->SetFont(TFont{Scale(kTitleFontHeight), true, TColor::Maroon});

    // Sized to their text: only their place is stored.
    Label2 = Create<TLabel>("Label2", 0, {9, 45, 24, 13}, "主机");
    Label2->AutoSize();
    Label3 = Create<TLabel>("Label3", 0, {165, 45, 24, 13}, "端口");
    Label3->AutoSize();

    Bevel1 = Create<TBevel>("Bevel1", 0, {6, 37, 233, 61});

    Label4 = Create<TLabel>("Label4", kCommandControlTag, {9, 136, 60, 13}, "可选命令：");

    Label5 = Create<TLabel>("Label5", 0, {8, 108, 105, 13}, "与服务器通信");
    Label5->SetFont(TFont{Scale(kFontHeight), true});
}

// The host and port fields and the two connection buttons.
void TfrmMain::CreateConnectionControls()
{
    edtHost = Create<TEdit>("edtHost", 0, {38, 41, 121, 21}, "127.0.0.1");
    Label2->SetFocusControl(*edtHost);
    edtPort = Create<TEdit>("edtPort", 0, {194, 41, 41, 21}, "9099");
    Label3->SetFocusControl(*edtPort);

    btnConnect = Create<TButton>("btnConnect", 0, {82, 69, 75, 25}, "连接");
    btnDisconnect = Create<TButton>("btnDisconnect", 0, {160, 69, 75, 25}, "断开");
}

// The command controls, the list and the exit button.
void TfrmMain::CreateCommandControls()
{
    cboCommands = Create<TComboBox>("cboCommands", kCommandControlTag, {9, 152, 145, 21});
    for (const CommandItem &command : kCommandItems) cboCommands->AddItem(command.text);
    cboCommands->SetItemHeight(Scale(kItemHeight));
    cboCommands->SetItemIndex(-1);
    cboCommands->SetText("Date");
    Label4->SetFocusControl(*cboCommands);

    lbCommunication = Create<TListBox>("lbCommunication", kCommandControlTag, {8, 192, 405, 129});
    lbCommunication->SetItemHeight(Scale(kItemHeight));
    Label5->SetFocusControl(*lbCommunication);

    btnExit = Create<TButton>("btnExit", 0, {338, 328, 75, 25}, "退出");

    btnSendCommand =
        Create<TButton>("btnSendCommand", kCommandControlTag, {157, 150, 84, 25}, "发送命令");
}

// A button's click runs its handler through the gate: one handler at a
// time, and nothing pressed meanwhile runs afterwards.
void TfrmMain::Route(TButton &button, void (TfrmMain::*handler)())
{
    button.OnPress = [this, &button] { gate_.Press(&button); };
    button.OnClick = [this, &button, handler] {
        gate_.Click(&button, [this, handler] { RunHandler(handler); });
    };
}

void TfrmMain::ConnectEvents()
{
    SetWaitExitButton(*btnExit);
    Route(*btnConnect, &TfrmMain::btnConnectClick);
    Route(*btnDisconnect, &TfrmMain::btnDisconnectClick);
    Route(*btnSendCommand, &TfrmMain::btnSendCommandClick);
    // 退出 is never dropped: while another handler runs, it ends that
    // handler's wait, and the program with it.
    btnExit->OnClick = [this] {
        if (gate_.Busy())
            RequestEnd();
        else
            gate_.Click(btnExit, [this] { RunHandler(&TfrmMain::btnExitClick); });
    };
    // The component raises its events inside the call that causes them, so
    // they run nested in the handler that made that call.
    IdTCPClient->OnConnected = [this] { IdTCPClientConnected(); };
    IdTCPClient->OnDisconnected = [this] { IdTCPClientDisconnected(); };
    // While the exchange waits on the network the window still paints and
    // can be closed; the rest of its input is dropped.
    IdTCPClient->OnWaiting = [this] { return KeepWaiting(); };
}

// Runs inside the gate: the input that came after the wait's last slice is
// dropped before another handler may start.
void TfrmMain::RunHandler(void (TfrmMain::*handler)())
{
    DispatchEvent([this, handler] { (this->*handler)(); }, onUncaughtError_);
    AfterHandler();
}

void TfrmMain::FormCreate()
{
    if (cboCommands->Count() > 0) {
        cboCommands->SetItemIndex(0);
        cboCommands->SetText(cboCommands->Item(cboCommands->ItemIndex()));
    }
}

void TfrmMain::btnExitClick() { TerminateApplication(); }
