#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>

// The application title: the caption of every message box.
QString ApplicationTitle();

// Shows a failure to the user: a modal box captioned with the application
// title, no icon, the text as plain text (never markup: it may carry what the
// user typed), and one OK button that Enter and Escape both press. Returns
// when the user has closed it.
void ShowMessage(const QString &text);

// A modal box with one OK button that Enter and Escape both press, the text
// shown as plain text with CR LF starting a new line. Centred on the screen.
void ShowBox(QMessageBox::Icon icon, const QString &caption, const QString &text);

// Texts from the network and the error table end lines with CR LF; a label
// wants LF alone.
QString ToDisplayLines(QString text);

// The whole text of an error for a box, NUL bytes included.
QString ErrorText(const std::exception &error);
