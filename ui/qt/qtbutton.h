#pragma once

#include <QPushButton>

// A push button that behaves like a dialog's button in a plain window: Enter
// clicks it while it has the focus (it is never a default button), and the
// arrow keys move the focus to the next (right, down) or previous (left, up)
// enabled control in tab order.
class QtButton : public QPushButton {
    Q_OBJECT
public:
    explicit QtButton(const QString &caption, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
