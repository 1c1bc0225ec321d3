#include "screenscaling.h"

#include <QByteArray>
#include <QtGlobal>

void LeaveScalingToTheLayout() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }
