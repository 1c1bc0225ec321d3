#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "idtcpclient.h"

class QLabel;
class QLineEdit;
class TBevel;
class TButton;
class TComboBox;
class TListBox;

// The program's only window: the connection fields and buttons, the command
// controls, the communication list and the exit button, and the TCP client
// component that carries the exchange.
//
// The window itself only lays out its components and selects the first
// command; the handlers named after the controls' events run the exchange
// and are defined with the client logic (client/clientcontroller.cpp).
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    // Destroys the controls in reverse creation order, then IdTCPClient,
    // which closes an open connection without a notification.
    ~TfrmMain() override;

    // The components, in creation order.
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    TBevel *Bevel1;
    QLabel *Label4;
    QLabel *Label5;
    QLineEdit *edtHost;
    QLineEdit *edtPort;
    TButton *btnConnect;
    TButton *btnDisconnect;
    TComboBox *cboCommands;
    TListBox *lbCommunication;
    TButton *btnExit;
    TButton *btnSendCommand;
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

    // The visible components in creation order (IdTCPClient, the last one,
    // has Tag 0 and nothing to enable).
    const std::vector<QWidget *> &Components() const { return components_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Names, tags and records a component in creation order.
    template <typename T>
    T *Create(T *component, const char *name, int tag);
    void CreateComponents();
    void SetTabOrder();
    void ConnectEvents();
    void SetComponentEnabled(QWidget *component, bool enabled);
    void ApplyOuterGeometry();

    std::vector<QWidget *> components_;
    bool shownOnce_ = false;
};

// The one instance, created by the application at start.
extern TfrmMain *frmMain;
