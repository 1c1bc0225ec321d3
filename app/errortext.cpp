#include "errortext.h"

#include "gbktext.h"

namespace {

QString LastCharacter(const QString &text)
{
    const bool pair = text.size() >= 2 && text.back().isLowSurrogate();
    return text.right(pair ? 2 : 1);
}

}  // namespace

QString ErrorBoxText(const QString &message)
{
    if (message.isEmpty()) return message;
    const std::string firstBytes = Utf8ToGbk(LastCharacter(message).toStdString());
    const bool needsPeriod = !firstBytes.empty() && static_cast<unsigned char>(firstBytes[0]) > '.';
    return needsPeriod ? message + QLatin1Char('.') : message;
}

QString StartupErrorText(const QString &className, const QString &moduleName, const void *address,
                         const QString &message)
{
    const QString hexAddress =
        QStringLiteral("%1")
            .arg(reinterpret_cast<quintptr>(address), int(sizeof(void *) * 2), 16, QLatin1Char('0'))
            .toUpper();
    const QString period = message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return QStringLiteral("Exception %1 in module %2 at %3.\r\n%4%5\r\n")
        .arg(className, moduleName, hexAddress, message, period);
}
