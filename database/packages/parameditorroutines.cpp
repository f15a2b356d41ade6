#include "parameditorroutines.h"

QList<PackageRoutine> paramEditorRoutines()
{
    return {};
}
