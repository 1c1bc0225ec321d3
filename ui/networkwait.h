#pragma once

#include <QObject>

class QAbstractButton;
class QEvent;
class QWidget;

// Keeps the window alive while one of its handlers waits on the network.
// The TCP client calls KeepWaiting every slice of a wait; it lets the
// toolkit paint, move and resize the window and take the requests to end the
// program (the close box, a click on the exit button, a termination signal),
// while every other input is thrown away, so no handler runs inside another
// and nothing the user did meanwhile runs once the exchange is over.
class NetworkWait : public QObject {
public:
    NetworkWait(QWidget *window, QAbstractButton *exitButton);

    // The client's wait hook: handles what the event queue holds, user input
    // dropped. Returns false once the program is to end; the event loop has
    // then been told to quit, so it ends as soon as the handler has unwound.
    bool KeepWaiting();
    // Run after each handler: when it waited, drops the input that came in
    // after the wait's last slice, so that none of it runs afterwards.
    void AfterHandler();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HandleEventsDroppingInput();
    bool IsExitClick(QObject *watched, QEvent *event) const;

    QWidget *window_;
    QAbstractButton *exitButton_;
    bool waited_ = false;
    bool endRequested_ = false;
};
