#include "configurationroutines.h"

QList<PackageRoutine> configurationRoutines()
{
    return {};
}
