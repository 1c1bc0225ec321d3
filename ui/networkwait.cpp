#include "networkwait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

NetworkWait::NetworkWait(QWidget *window, QAbstractButton *exitButton)
    : QObject(window), window_(window), exitButton_(exitButton)
{
}

bool NetworkWait::KeepWaiting()
{
    waited_ = true;
    if (!endRequested_) HandleEventsDroppingInput();
    if (!endRequested_) return true;
    QCoreApplication::quit();
    return false;
}

void NetworkWait::AfterHandler()
{
    if (!waited_) return;
    waited_ = false;
    if (!endRequested_) HandleEventsDroppingInput();
}

void NetworkWait::HandleEventsDroppingInput()
{
    // The filter is in place only here, so input arriving outside a wait
    // reaches the window as usual.
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
}

// Events reach a top-level window first and are passed on from there to the
// widget they are for; they are judged at the widget.
bool NetworkWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit || (watched == window_ && event->type() == QEvent::Close)) {
        endRequested_ = true;
        return false;
    }
    if (!watched->isWidgetType() || !IsUserInput(event->type())) return false;
    if (IsExitClick(watched, event)) {
        // Taken here rather than passed on to the button, so that no
        // handler runs inside the waiting one.
        endRequested_ = true;
        return true;
    }
    // The exit button still sees its press and a release that ends no click.
    const bool exitPressOrRelease =
        watched == exitButton_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease);
    return !exitPressOrRelease;
}

bool NetworkWait::IsExitClick(QObject *watched, QEvent *event) const
{
    if (watched != exitButton_ || event->type() != QEvent::MouseButtonRelease) return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && exitButton_->isEnabled() &&
           exitButton_->rect().contains(mouse->position().toPoint());
}
