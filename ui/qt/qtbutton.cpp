/*
 * Turns Enter and the arrow keys into a click or a focus move, and leaves the remaining keys to
 * QPushButton.
 */
#include "qtbutton.h"

#include <QKeyEvent>

QtButton::QtButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void QtButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The numeric keypad's Enter carries KeypadModifier, so it clicks too; Enter with
            // Shift, Ctrl or Alt goes on to QPushButton.
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                click();
                return;
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            focusNextPrevChild(true);
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
            focusNextPrevChild(false);
            return;
        default:
            break;
    }
    QPushButton::keyPressEvent(event);
}
