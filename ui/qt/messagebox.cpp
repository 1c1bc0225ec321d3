#include "messagebox.h"

#include <QGuiApplication>
#include <QPushButton>

#include "controls.h"

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString ToDisplayLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    // No parent: the box centres itself on the screen.
    QMessageBox box(icon, caption, ToDisplayLines(text));
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // A box that appears while the window waits on the network takes input,
    // so it shows the usual pointer over the wait's.
    const bool overWait = QGuiApplication::overrideCursor() != nullptr;
    if (overWait) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (overWait) QGuiApplication::restoreOverrideCursor();
}

void ShowMessage(std::string_view text)
{
    ShowBox(QMessageBox::NoIcon, ApplicationTitle(),
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
