#include "fMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QWindow>
#include <limits>

#include "component.h"
#include "idtcpclient.h"
#include "legacyfont.h"
#include "linelistview.h"
#include "networkwait.h"
#include "tbevel.h"
#include "tbutton.h"
#include "tcombobox.h"
#include "tlabel.h"
#include "windowaccessible.h"

TfrmMain *frmMain = nullptr;

namespace {

// The window opens at this place and size, frame included.
constexpr QPoint kOuterPosition(194, 111);
constexpr QSize kOuterSize(430, 396);
// The client area the layout was drawn in: the outer size less a sizable
// frame of 4 pixels a side and a 19-pixel caption. Used until the window
// manager tells the real frame.
constexpr QSize kDesignClientSize(422, 369);

constexpr int kFontHeight = 11;
constexpr int kTitleFontHeight = 13;
constexpr int kItemHeight = 13;
const QColor kMaroon(0x80, 0x00, 0x00);

// Positions and sizes of the layout, scaled by the screen's text height
// against the design's and rounded to the nearest pixel.
class Scaler {
public:
    Scaler(int textHeight) : textHeight_(textHeight) {}
    int operator()(int pixels) const { return LegacyFont::Scaled(pixels, textHeight_); }
    QRect operator()(int left, int top, int width, int height) const
    {
        return QRect((*this)(left), (*this)(top), (*this)(width), (*this)(height));
    }

private:
    int textHeight_;
};

// An edit field that takes any text: the toolkit's default cap of 32,767
// characters would cut a longer text without a word.
QLineEdit *NewEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

}  // namespace

TfrmMain::TfrmMain(ErrorHandler onUncaughtError, QWidget *parent)
    : QWidget(parent), onUncaughtError_(std::move(onUncaughtError))
{
    InstallWindowAccessible();
    setWindowTitle(QStringLiteral("基于tcp的简单客户/服务器程序－客户端"));
    // The window's face has the system's button colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    CreateComponents();
    SetTabOrder();
    ConnectEvents();
    move(kOuterPosition);
    resize(kDesignClientSize);
}

TfrmMain::~TfrmMain()
{
    // The toolkit would delete the controls after IdTCPClient, in creation
    // order. The window takes them down in reverse creation order and the
    // component last, so an open connection is closed after every control
    // is gone.
    while (!components_.empty()) {
        delete components_.back();
        components_.pop_back();
    }
    IdTCPClient.reset();
}

template <typename T>
T *TfrmMain::Create(T *component, const char *name, int tag)
{
    component->setObjectName(QLatin1String(name));
    SetTag(component, tag);
    components_.push_back(component);
    return component;
}

void TfrmMain::CreateComponents()
{
    // The components are created in the window's creation order, which is
    // also the order in which the command controls are switched and the
    // controls are taken down in reverse.
    const int textHeight = LegacyFont::ScreenTextHeight(this);
    setFont(LegacyFont::MsSansSerif(Scaler(textHeight)(kFontHeight)));
    CreateLabels(textHeight);
    CreateConnectionControls(textHeight);
    CreateCommandControls(textHeight);
    // The component's defaults are the window's settings: no line split,
    // no read time limit, no host and port until a connect sets them.
    IdTCPClient = std::make_unique<TIdTCPClient>();
}

// Label1 to Label5 and the bevel, which come first in creation order.
void TfrmMain::CreateLabels(int textHeight)
{
    const Scaler scale(textHeight);
    Label1 = Create(new TLabel(QStringLiteral("客户端"), this), "Label1", 0);
    Label1->setGeometry(scale(140, 8, 77, 16));
    Label1->setFont(LegacyFont::MsSansSerif(scale(kTitleFontHeight), true));
    QPalette maroon = Label1->palette();
    maroon.setColor(QPalette::WindowText, kMaroon);
    Label1->setPalette(maroon);

    Label2 = Create(new TLabel(QStringLiteral("主机"), this), "Label2", 0);
    Label2->move(scale(9), scale(45));
    Label2->resize(LegacyFont::TextExtent(Label2->text(), font(), textHeight));

    Label3 = Create(new TLabel(QStringLiteral("端口"), this), "Label3", 0);
    Label3->move(scale(165), scale(45));
    Label3->resize(LegacyFont::TextExtent(Label3->text(), font(), textHeight));

    Bevel1 = Create(new TBevel(this), "Bevel1", 0);
    Bevel1->setGeometry(scale(6, 37, 233, 61));

    Label4 = Create(new TLabel(QStringLiteral("可选命令："), this), "Label4", kCommandControlTag);
    Label4->setGeometry(scale(9, 136, 60, 13));
    Label4->setEnabled(false);

    Label5 = Create(new TLabel(QStringLiteral("与服务器通信"), this), "Label5", 0);
    Label5->setGeometry(scale(8, 108, 105, 13));
    Label5->setFont(LegacyFont::MsSansSerif(scale(kFontHeight), true));
}

// The host and port fields and the two connection buttons.
void TfrmMain::CreateConnectionControls(int textHeight)
{
    const Scaler scale(textHeight);
    edtHost = Create(NewEdit(QStringLiteral("127.0.0.1"), this), "edtHost", 0);
    edtHost->setGeometry(scale(38, 41, 121, 21));
    edtHost->setAccessibleName(Label2->text());
    Label2->setBuddy(edtHost);

    edtPort = Create(NewEdit(QStringLiteral("9099"), this), "edtPort", 0);
    edtPort->setGeometry(scale(194, 41, 41, 21));
    edtPort->setAccessibleName(Label3->text());
    Label3->setBuddy(edtPort);

    btnConnect = Create(new TButton(QStringLiteral("连接"), this), "btnConnect", 0);
    btnConnect->setGeometry(scale(82, 69, 75, 25));

    btnDisconnect = Create(new TButton(QStringLiteral("断开"), this), "btnDisconnect", 0);
    btnDisconnect->setGeometry(scale(160, 69, 75, 25));
}

// The command controls, the list and the exit button.
void TfrmMain::CreateCommandControls(int textHeight)
{
    const Scaler scale(textHeight);
    cboCommands = Create(new TComboBox(this), "cboCommands", kCommandControlTag);
    cboCommands->setGeometry(scale(9, 152, 145, 21));
    cboCommands->addItems({QStringLiteral("Date"), QStringLiteral("Time"),
                           QStringLiteral("TickCount"),
                           QStringLiteral("Doh! an unknown Command..."), QStringLiteral("Quit")});
    cboCommands->SetItemHeight(scale(kItemHeight));
    cboCommands->setCurrentIndex(-1);
    cboCommands->setEditText(QStringLiteral("Date"));
    cboCommands->setAccessibleName(Label4->text());
    cboCommands->setEnabled(false);
    Label4->setBuddy(cboCommands);

    lbCommunication = Create(new LineListView(this), "lbCommunication", kCommandControlTag);
    lbCommunication->setGeometry(scale(8, 192, 405, 129));
    lbCommunication->SetItemHeight(scale(kItemHeight));
    lbCommunication->setAccessibleName(Label5->text());
    lbCommunication->setEnabled(false);
    Label5->setBuddy(lbCommunication);

    btnExit = Create(new TButton(QStringLiteral("退出"), this), "btnExit", 0);
    btnExit->setGeometry(scale(338, 328, 75, 25));

    btnSendCommand =
        Create(new TButton(QStringLiteral("发送命令"), this), "btnSendCommand", kCommandControlTag);
    btnSendCommand->setGeometry(scale(157, 150, 84, 25));
    btnSendCommand->setEnabled(false);
}

void TfrmMain::SetTabOrder()
{
    QWidget *const order[] = {edtHost,     edtPort,         btnConnect, btnDisconnect,
                              cboCommands, lbCommunication, btnExit,    btnSendCommand};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TfrmMain::ConnectEvents()
{
    networkWait_ = new NetworkWait(this, btnExit);
    const auto route = [this](TButton *button, void (TfrmMain::*handler)()) {
        connect(button, &QAbstractButton::pressed, this, [this, button] { gate_.Press(button); });
        connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
            gate_.Click(button, [this, handler] { RunHandler(handler); });
        });
    };
    route(btnConnect, &TfrmMain::btnConnectClick);
    route(btnDisconnect, &TfrmMain::btnDisconnectClick);
    route(btnSendCommand, &TfrmMain::btnSendCommandClick);
    // 退出 is never dropped: while another handler runs, it ends that
    // handler's wait, and the program with it.
    connect(btnExit, &QAbstractButton::clicked, this, [this] {
        if (gate_.Busy())
            networkWait_->RequestEnd();
        else
            gate_.Click(btnExit, [this] { RunHandler(&TfrmMain::btnExitClick); });
    });
    // The component raises its events inside the call that causes them, so
    // they run nested in the handler that made that call.
    IdTCPClient->OnConnected = [this] { IdTCPClientConnected(); };
    IdTCPClient->OnDisconnected = [this] { IdTCPClientDisconnected(); };
    // While the exchange waits on the network the window still paints and
    // can be closed; the rest of its input is dropped.
    IdTCPClient->OnWaiting = [this] { return networkWait_->KeepWaiting(); };
}

// Runs inside the gate: the input that came after the wait's last slice is
// dropped before another handler may start.
void TfrmMain::RunHandler(void (TfrmMain::*handler)())
{
    DispatchEvent([this, handler] { (this->*handler)(); }, onUncaughtError_);
    networkWait_->AfterHandler();
}

void TfrmMain::FormCreate()
{
    if (cboCommands->count() > 0) {
        cboCommands->setCurrentIndex(0);
        cboCommands->setEditText(cboCommands->itemText(cboCommands->currentIndex()));
    }
}

void TfrmMain::btnExitClick()
{
    // Posted, so that messages already queued are still handled first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMain::SetComponentEnabled(QWidget *component, bool enabled)
{
    // A control that loses its enabled state while it has the focus hands
    // the focus to the window itself, so no control shows it until the next
    // Tab or click.
    if (!enabled && (component == focusWidget() || component->isAncestorOf(focusWidget())))
        setFocus(Qt::OtherFocusReason);
    component->setEnabled(enabled);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shownOnce_ || event->spontaneous()) return;
    shownOnce_ = true;
    ApplyOuterGeometry();
    edtHost->setFocus(Qt::ActiveWindowFocusReason);
    edtHost->selectAll();
}

void TfrmMain::ApplyOuterGeometry()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) return;  // no frame known: keep the design's client size
    resize(kOuterSize.width() - frame.left() - frame.right(),
           kOuterSize.height() - frame.top() - frame.bottom());
    move(kOuterPosition);
}
