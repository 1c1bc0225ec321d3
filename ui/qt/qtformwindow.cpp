#include "qtformwindow.h"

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

void QtFormWindow::ApplyOuterGeometry()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) return;  // no frame known: keep the design's client size
    resize(outer_.size().shrunkBy(frame));
    move(outer_.topLeft());
}
