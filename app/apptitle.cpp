#include "apptitle.h"

#include <QFileInfo>

QString ApplicationTitleFromPath(const QString &programPath)
{
    QString name = programPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = QFileInfo(name).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    if (name.size() <= 1) return name;
    return name.left(1) + name.mid(1).toLower();
}
