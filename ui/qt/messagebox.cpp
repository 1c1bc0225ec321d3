#include "messagebox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "controls.h"

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

QString ToDisplayLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

namespace {

// A message box in the middle of the screen. Qt places a box before it has
// laid out its text and button, so by a size it does not keep; this one is
// placed again once its size is known, as it first shows, then whenever that
// size changes, and once more when the window manager has drawn its frame
// around it (until then the box has no frame). After that, moving it is the
// user's and the window manager's business.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        shown_ = true;
        Centre();
    }

    bool event(QEvent *event) override
    {
        const bool handled = QMessageBox::event(event);
        // Qt learns the frame as the window manager reparents the box, which
        // moves nothing; the first event after it is the activation the
        // window manager gives the new box.
        const QEvent::Type type = event->type();
        if (shown_ && !framed_ &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate)) {
            Centre();
        }
        return handled;
    }

private:
    void Centre()
    {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        framed_ = !frame.isNull();
        const QSize outer = size().grownBy(frame);
        const QRect area = screen()->geometry();
        // A window's place is its frame's.
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }

    bool shown_ = false;
    bool framed_ = false;
};

}  // namespace

void ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    // No parent: the box belongs to no window, and stands in the middle of
    // the screen.
    CentredBox box(icon, caption, ToDisplayLines(text));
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
