#pragma once

#include <memory>
#include <vector>

#include "controls.h"
#include "eventdispatch.h"
#include "handlergate.h"

class TIdTCPClient;

// Every component of the window carries a Tag; 99 marks the command
// controls, which are enabled and disabled together.
inline constexpr int kCommandControlTag = 99;

// The program's only window: the connection fields and buttons, the command
// controls, the communication list and the exit button, and the TCP client
// component that carries the exchange.
//
// The window itself only lays out its components and selects the first
// command; the handlers named after the controls' events run the exchange
// (fMainHandlers.cpp). It is written against the control faces alone, so
// the same window is drawn by whichever toolkit's kit the program links.
class TfrmMain : public TForm {
public:
    // onUncaughtError receives every error that escapes a handler of the
    // window's events; the application shows it in its error box.
    explicit TfrmMain(ErrorHandler onUncaughtError = {});
    // Destroys the controls in reverse creation order, then IdTCPClient,
    // which closes an open connection without a notification.
    ~TfrmMain() override;

    // The components, in creation order.
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TBevel *Bevel1 = nullptr;
    TLabel *Label4 = nullptr;
    TLabel *Label5 = nullptr;
    TEdit *edtHost = nullptr;
    TEdit *edtPort = nullptr;
    TButton *btnConnect = nullptr;
    TButton *btnDisconnect = nullptr;
    TComboBox *cboCommands = nullptr;
    TListBox *lbCommunication = nullptr;
    TButton *btnExit = nullptr;
    TButton *btnSendCommand = nullptr;
    std::unique_ptr<TIdTCPClient> IdTCPClient;

    // Runs once, after every component exists and before the window is
    // first shown: selects the first command.
    void FormCreate();

    // The client logic: one handler per event, and the switch they share.
    void btnConnectClick();
    void btnDisconnectClick();
    void btnSendCommandClick();
    void btnExitClick();
    void IdTCPClientConnected();
    void IdTCPClientDisconnected();
    void SetCommandControlsEnabled(bool Enabled);

    // The visible components in creation order. IdTCPClient, created last,
    // is not among them: it has nothing to enable.
    std::vector<TControl *> Components() const;

private:
    // Creates a component at its place in the design's layout (scaled),
    // enabled unless it is a command control, from its own arguments, and
    // names, tags and records it in creation order.
    template <typename T, typename... Args>
    T *Create(const char *name, int tag, const TRect &bounds, Args &&...args);
    void CreateComponents();
    void CreateLabels();
    void CreateConnectionControls();
    void CreateCommandControls();
    void ConnectEvents();
    void Route(TButton &button, void (TfrmMain::*handler)());
    void RunHandler(void (TfrmMain::*handler)());
    // A length of the layout at this screen's text height.
    int Scale(int designPixels) const;
    TRect Scale(const TRect &design) const;

    ErrorHandler onUncaughtError_;
    HandlerGate gate_;  // every click becomes a handler call here, one at a time
    std::vector<std::unique_ptr<TControl>> components_;
};

// The one instance, owned by the application, which sets this pointer when
// it creates the window and clears it when it destroys it.
extern TfrmMain *frmMain;
