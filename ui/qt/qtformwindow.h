#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

// The window of a form: the caption bar's text, the application title as
// its icon name (which task bars that show icon names read), the system's
// button colour for its face, and a frame named by its caption for screen
// readers. It opens at its outer bounds, frame included; until the window
// manager tells the frame, the client area is the outer size less the frame
// the layout was drawn with, and once it has, the client area is corrected
// once to the frame it told. When first shown, the first control in tab
// order has the focus, an edit field with its whole text selected.
class QtFormWindow : public QWidget {
    Q_OBJECT
public:
    QtFormWindow();

    void SetOuterBounds(const QRect &outer);
    void SetFirstInTabOrder(QWidget *first);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ApplyOuterGeometry();

    QRect outer_;
    QPointer<QWidget> firstInTabOrder_;
    bool shownOnce_ = false;
    bool frameApplied_ = false;  // the client area fits the window manager's frame
};
