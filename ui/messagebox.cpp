/*
 * Builds modal message boxes and passes each through RunModal, where an installed runner can take
 * the place of the box's own event loop.
 */
#include "messagebox.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

ModalRunner &CurrentRunner()
{
    static ModalRunner runner;
    return runner;
}

}  // namespace

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString ToDisplayLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void SetModalRunner(ModalRunner runner) { CurrentRunner() = std::move(runner); }

void RunModal(QMessageBox &box)
{
    // An empty runner, the initial state, falls back to exec.
    if (CurrentRunner())
        CurrentRunner()(box);
    else
        box.exec();
}

void ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    // No parent: the box centres itself on the screen.
    QMessageBox box(icon, caption, ToDisplayLines(text));
    // Without this, text that looks like HTML would be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    // Escape also answers OK.
    box.setEscapeButton(ok);
    RunModal(box);
}

void ShowMessage(const QString &text) { ShowBox(QMessageBox::NoIcon, ApplicationTitle(), text); }
