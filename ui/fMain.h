#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "eventdispatch.h"
#include "handlergate.h"

class QLabel;
class QLineEdit;
class NetworkWait;
class TBevel;
class TButton;
class TComboBox;
class LineListView;
class TIdTCPClient;

// The program's only window: the connection fields and buttons, the command
// controls, the communication list and the exit button, and the TCP client
// component that carries the exchange.
//
// The window itself only lays out its components and selects the first
// command; the handlers named after the controls' events run the exchange
// (fMainHandlers.cpp).
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // onUncaughtError receives every error that escapes a handler of the
    // window's events; the application shows it in its error box.
    explicit TfrmMain(ErrorHandler onUncaughtError = {}, QWidget *parent = nullptr);
    // Destroys the controls in reverse creation order, then IdTCPClient,
    // which closes an open connection without a notification.
    ~TfrmMain() override;

    // The components, in creation order.
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    TBevel *Bevel1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edtHost = nullptr;
    QLineEdit *edtPort = nullptr;
    TButton *btnConnect = nullptr;
    TButton *btnDisconnect = nullptr;
    TComboBox *cboCommands = nullptr;
    LineListView *lbCommunication = nullptr;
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
    const std::vector<QWidget *> &Components() const { return components_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Names, tags and records a component in creation order.
    template <typename T>
    T *Create(T *component, const char *name, int tag);
    void CreateComponents();
    void CreateLabels(int textHeight);
    void CreateConnectionControls(int textHeight);
    void CreateCommandControls(int textHeight);
    void SetTabOrder();
    void ConnectEvents();
    void RunHandler(void (TfrmMain::*handler)());
    void SetComponentEnabled(QWidget *component, bool enabled);
    void ApplyOuterGeometry();

    ErrorHandler onUncaughtError_;
    HandlerGate gate_;                    // every click becomes a handler call here, one at a time
    NetworkWait *networkWait_ = nullptr;  // a child of the window
    std::vector<QWidget *> components_;
    bool shownOnce_ = false;
};

// The one instance, owned by the application, which sets this pointer when
// it creates the window and clears it when it destroys it.
extern TfrmMain *frmMain;
