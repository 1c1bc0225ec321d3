#pragma once

#include <QLabel>

// A plain-text label that draws its text engraved while disabled, as the
// system's own controls draw disabled text: the text in the light colour one
// pixel right and down, and the grey text over it. Enabled, it is a QLabel.
class QtLabel : public QLabel {
    Q_OBJECT
public:
    QtLabel(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
