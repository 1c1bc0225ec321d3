#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <memory>

#include "boxrecorder.h"
#include "fMain.h"
#include "idtcpclient.h"
#include "linelistview.h"
#include "messagebox.h"
#include "scriptedserver.h"
#include "tbutton.h"
#include "tcombobox.h"

// Creates the real window, shows it offscreen and records, instead of
// waiting for a person, every message box it shows and every error that
// escapes its handlers.
class WindowFixture {
public:
    WindowFixture()
    {
        QTest::failOnWarning(kControlsDisagree);
        recorder.whenShown = [this] { controlsAtBoxes.push_back(commandControlsEnabled()); };
        QCoreApplication::setApplicationName(QStringLiteral("Tcpclient"));
        form = std::make_unique<TfrmMain>(
            [this](const std::exception &error) { escaped.push_back(ErrorText(error)); });
        form->FormCreate();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void connectTo(std::uint16_t port, const QString &host = QStringLiteral("127.0.0.1"))
    {
        form->edtHost->setText(host);
        form->edtPort->setText(QString::number(port));
        QTest::mouseClick(form->btnConnect, Qt::LeftButton);
    }
    void pick(int position) { form->cboCommands->setCurrentIndex(position); }
    void send() { QTest::mouseClick(form->btnSendCommand, Qt::LeftButton); }

    QStringList lines() const
    {
        QStringList all;
        for (int i = 0; i < form->lbCommunication->count(); ++i)
            all << form->lbCommunication->Line(i);
        return all;
    }
    // The four command controls always switch together: a test whose
    // controls disagree fails (failOnWarning, set up by the constructor).
    bool commandControlsEnabled() const
    {
        const bool on = form->cboCommands->isEnabled();
        if (form->Label4->isEnabled() != on || form->lbCommunication->isEnabled() != on ||
            form->btnSendCommand->isEnabled() != on)
            qWarning("%s", kControlsDisagree);
        return on;
    }
    QString lastBoxText() const
    {
        return recorder.boxes.empty() ? QString() : recorder.boxes.back().text;
    }

    std::unique_ptr<TfrmMain> form;
    BoxRecorder recorder;
    std::vector<ShownBox> &boxes = recorder.boxes;
    // Whether the command controls were enabled as each box showed.
    QList<bool> controlsAtBoxes;
    QStringList escaped;

private:
    static constexpr const char *kControlsDisagree = "command controls disagree";
};
