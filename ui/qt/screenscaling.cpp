#include "screenscaling.h"

#include <QtGlobal>

void LeaveScalingToTheLayout() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }
