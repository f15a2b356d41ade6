#include "posroutines.h"

QList<PackageRoutine> posRoutines()
{
    return {};
}
