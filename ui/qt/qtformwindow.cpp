#include "qtformwindow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QShowEvent>
#include <QWindow>

#include "windowaccessible.h"

namespace {

// The frame the layout was drawn with: a sizable frame of 4 pixels a side
// and a 19-pixel caption.
constexpr QMargins kDesignFrame(4, 4 + 19, 4, 4);

}  // namespace

QtFormWindow::QtFormWindow()
{
    InstallWindowAccessible();
    // The window's face has the system's button colour.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // The caption is the form's; the task bar's name is the application's.
    setWindowIconText(QCoreApplication::applicationName());
}

void QtFormWindow::SetOuterBounds(const QRect &outer)
{
    outer_ = outer;
    move(outer.topLeft());
    resize(outer.size().shrunkBy(kDesignFrame));
}

void QtFormWindow::SetFirstInTabOrder(QWidget *first) { firstInTabOrder_ = first; }

void QtFormWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shownOnce_ || event->spontaneous()) return;
    shownOnce_ = true;
    ApplyOuterGeometry();
    if (!firstInTabOrder_) return;
    firstInTabOrder_->setFocus(Qt::ActiveWindowFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(firstInTabOrder_.data())) edit->selectAll();
}

// The window manager tells the frame after the window is mapped, when it
// has framed and placed it; Qt learns of it with the move that follows. The
// first frame it tells sets the client area; later moves and frames are the
// user's and the window manager's.
bool QtFormWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (shownOnce_ && !frameApplied_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        ApplyOuterGeometry();
    }
    return handled;
}

void QtFormWindow::ApplyOuterGeometry()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) return;  // no frame known: keep the design's client size
    frameApplied_ = true;
    if (windowState() != Qt::WindowNoState) return;  // maximized or minimized at start
    resize(outer_.size().shrunkBy(frame));
    move(outer_.topLeft());
}
