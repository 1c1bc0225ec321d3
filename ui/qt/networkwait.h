#pragma once

#include <QObject>

#include "waitstate.h"

class QAbstractButton;
class QEvent;
class QWidget;

// Keeps the window alive while one of its handlers waits on the network.
// The TCP client calls KeepWaiting every slice of a wait; it lets the
// toolkit paint, move and resize the window and take the requests to end the
// program (the close box, the exit button, a termination signal), while the
// window's other input is thrown away, so nothing the user did meanwhile
// runs once the exchange is over. Windows of their own, such as a message
// box that appears meanwhile, take their input as usual. The mouse pointer
// shows the wait from its first slice until the handler has returned.
//
// That no handler starts inside another is not decided here but where
// events become handler calls (HandlerGate), whatever route they take.
class NetworkWait : public QObject, private WaitState::Toolkit {
public:
    NetworkWait(QWidget *window, QAbstractButton *exitButton);

    // The client's wait hook: handles what the event queue holds, the
    // window's input dropped. Returns false once the program is to end; the
    // event loop has then been told to quit, so it ends as soon as the
    // handler has unwound.
    bool KeepWaiting() { return state_.KeepWaiting(); }
    // The exit button was clicked while a handler ran: the wait in progress,
    // or the next one, ends, and so does the program.
    void RequestEnd() { state_.RequestEnd(); }
    // Run after each handler: when it waited, drops the input that came in
    // after the wait's last slice, so that none of it runs afterwards, and
    // gives the pointer back its usual shape.
    void AfterHandler() { state_.AfterHandler(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    void HandleEventsDroppingInput() override;
    void QuitEventLoop() override;
    bool IsWindowInput(QObject *watched, QEvent *event) const;
    bool IsFocusingPress(QEvent *event) const;

    QWidget *window_;
    QAbstractButton *exitButton_;
    WaitState state_{*this};
    int filtering_ = 0;  // nested runs of HandleEventsDroppingInput
};
