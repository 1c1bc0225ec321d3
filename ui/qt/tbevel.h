#pragma once

#include <QFrame>

// A lowered box frame that only decorates: it takes no focus and no input.
class TBevel : public QFrame {
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
