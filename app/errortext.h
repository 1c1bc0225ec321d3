#pragma once

#include <QString>

// The text of the application's error box: the message, with a final period
// when it is not empty and its last character's first byte in code page 936
// is above "." (so nothing is added after ".", a blank or ")").
QString ErrorBoxText(const QString &message);

// The text of the box shown when the program fails to start.
QString StartupErrorText(const QString &className, const QString &moduleName, const void *address,
                         const QString &message);
