#include "directoryroutines.h"

QList<PackageRoutine> directoryRoutines()
{
    return {};
}
