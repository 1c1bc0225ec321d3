#include "networkwait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointerEvent>
#include <QWidget>
#include <QWindow>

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

// Input that gives a control the focus as the toolkit delivers it, before
// any filter of the application sees it reach the control.
bool MovesTheFocus(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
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

void NetworkWait::ShowWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void NetworkWait::RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }

void NetworkWait::QuitEventLoop() { QCoreApplication::quit(); }

void NetworkWait::HandleEventsDroppingInput()
{
    // The filter is in place only here, so input arriving outside a wait
    // reaches the window as usual. Should a run start inside another, the
    // filter stays until the outer one ends.
    if (filtering_++ == 0) qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (--filtering_ == 0) qApp->removeEventFilter(this);
}

bool NetworkWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit || (watched == window_ && event->type() == QEvent::Close)) {
        state_.NoteEndRequested();
        return false;
    }
    return IsWindowInput(watched, event);
}

// Input for a control of the window, which is dropped. The exit button
// takes its own, so that its click can end the wait.
bool NetworkWait::IsWindowInput(QObject *watched, QEvent *event) const
{
    if (watched == window_->windowHandle()) return IsFocusingPress(event);
    if (!watched->isWidgetType() || !IsUserInput(event->type())) return false;
    const auto *widget = static_cast<QWidget *>(watched);
    return widget->window() == window_ && widget != exitButton_;
}

// A press as it reaches the window's native window, on its way to the
// control under the pointer. Qt hands that control the focus before the
// press reaches it, so a press for any control but the exit button is
// dropped here, whole, and the focus stays where it was.
bool NetworkWait::IsFocusingPress(QEvent *event) const
{
    if (!MovesTheFocus(event->type())) return false;
    const auto *press = static_cast<QPointerEvent *>(event);
    if (press->points().isEmpty()) return true;
    const QWidget *target = window_->childAt(press->points().first().position().toPoint());
    return target == nullptr || (target != exitButton_ && !exitButton_->isAncestorOf(target));
}
