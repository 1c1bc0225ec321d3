#include "windowaccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *WindowFactory(const QString &className, QObject *object)
{
    // A window's accessible name is already its caption; only the role is
    // missing for a plain widget.
    if (className == QLatin1String("QtFormWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

void InstallWindowAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(&WindowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
