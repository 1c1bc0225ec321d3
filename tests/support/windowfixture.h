#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <memory>

#include "boxrecorder.h"
#include "exception.h"
#include "formwidgets.h"
#include "idtcpclient.h"
#include "messagebox.h"
#include "scriptedserver.h"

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
        form->FormCreate();
        ui.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
    }

    void connectTo(std::uint16_t port, const QString &host = QStringLiteral("127.0.0.1"))
    {
        ui.edtHost->setText(host);
        ui.edtPort->setText(QString::number(port));
        QTest::mouseClick(ui.btnConnect, Qt::LeftButton);
    }
    void pick(int position) { ui.cboCommands->setCurrentIndex(position); }
    void send() { QTest::mouseClick(ui.btnSendCommand, Qt::LeftButton); }

    QStringList lines() const
    {
        QStringList all;
        for (int i = 0; i < ui.lbCommunication->count(); ++i) all << ui.lbCommunication->Line(i);
        return all;
    }
    // The four command controls always switch together: a test whose
    // controls disagree fails (failOnWarning, set up by the constructor).
    bool commandControlsEnabled() const
    {
        const bool on = ui.cboCommands->isEnabled();
        if (ui.Label4->isEnabled() != on || ui.lbCommunication->isEnabled() != on ||
            ui.btnSendCommand->isEnabled() != on)
            qWarning("%s", kControlsDisagree);
        return on;
    }
    QString lastBoxText() const
    {
        return recorder.boxes.empty() ? QString() : recorder.boxes.back().text;
    }

    std::unique_ptr<TfrmMain> form =
        std::make_unique<TfrmMain>([this](const std::exception &error) {
            escaped.push_back(QString::fromStdString(MessageOf(error)));
        });
    FormWidgets ui{*form};
    BoxRecorder recorder;
    std::vector<ShownBox> &boxes = recorder.boxes;
    // Whether the command controls were enabled as each box showed.
    QList<bool> controlsAtBoxes;
    QStringList escaped;

private:
    static constexpr const char *kControlsDisagree = "command controls disagree";
};
