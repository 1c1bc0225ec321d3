#pragma once

#include <QMessageBox>
#include <vector>

#include "messagebox.h"

// A message box as the user would have seen it.
struct ShownBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    int buttons;
};

// Records every box the program shows instead of waiting for a person.
class BoxRecorder {
public:
    BoxRecorder()
    {
        SetModalRunner([this](QMessageBox &box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(), int(box.buttons().size())});
        });
    }
    ~BoxRecorder() { SetModalRunner(nullptr); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    std::vector<ShownBox> boxes;
};
