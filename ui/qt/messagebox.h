#pragma once

#include <QMessageBox>
#include <QString>

// The application title: the caption of every message box.
QString ApplicationTitle();

// A modal box with one OK button that Enter and Escape both press, the text
// shown as plain text with CR LF starting a new line. Centred on the screen.
void ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text);
// ShowMessage (controls.h) is such a box with no icon, captioned with the
// application title: its text is never read as markup, as it may carry what
// the user typed.

// Texts from the network and the error table end lines with CR LF; a label
// wants LF alone.
QString ToDisplayLines(QString text);
