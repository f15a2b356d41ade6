#include "fileoperationroutines.h"

QList<PackageRoutine> fileOperationRoutines()
{
    return {};
}
