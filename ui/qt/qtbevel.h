#pragma once

#include <QFrame>

// A lowered box frame that only decorates: it takes no focus and no input.
// One pixel of shadow on the top and left edges and one of light on the
// bottom and right, as a sunken panel (a sunken box would draw a groove of
// two pixels on every side).
class QtBevel : public QFrame {
    Q_OBJECT
public:
    explicit QtBevel(QWidget *parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
