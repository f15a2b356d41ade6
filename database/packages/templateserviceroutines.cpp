#include "templateserviceroutines.h"

QList<PackageRoutine> templateServiceRoutines()
{
    return {};
}
