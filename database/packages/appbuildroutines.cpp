#include "appbuildroutines.h"

QList<PackageRoutine> appBuildRoutines()
{
    return {};
}
