#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

// A message box as the user would have seen it.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    int buttons;
    QString defaultButton;  // the text of the button Enter presses
    QString escapeButton;   // the text of the button Escape presses
};

// Records every message box the program shows, and closes it with Enter
// instead of waiting for a person. A timer looks for the modal box while the
// box's own event loop runs.
class BoxRecorder {
public:
    BoxRecorder()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(10);
    }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    std::vector<ShownBox> boxes;
    // Runs as each box is recorded, while it still shows: a test reads here
    // what the user saw beside the box.
    std::function<void()> whenShown;

private:
    static QString TextOf(const QAbstractButton *button)
    {
        return button ? button->text() : QString();
    }

    void Look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        if (box == pressed_) {
            // Enter did not close it: close it anyway, so the test goes on
            // and fails on what was recorded.
            box->done(0);
            return;
        }
        boxes.push_back({box->windowTitle(), box->text(), box->icon(), int(box->buttons().size()),
                         TextOf(box->defaultButton()), TextOf(box->escapeButton())});
        if (whenShown) whenShown();
        pressed_ = box;
        QTest::keyClick(box, Qt::Key_Return);
    }

    QTimer poll_;
    QPointer<QMessageBox> pressed_;
};
