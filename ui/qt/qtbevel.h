#pragma once

#include <QFrame>

// A lowered box frame that only decorates: it takes no focus and no input.
class QtBevel : public QFrame {
    Q_OBJECT
public:
    explicit QtBevel(QWidget *parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
