#pragma once

#include "packageroutine.h"

#include <QtCore/QList>

// The database routines of points of sale, legal entities, contact persons, phones and business kinds (PCK_POS, PCK_LEGALENTITY, PCK_CONTACTFACE, PCK_PHONE, PCK_PROPS).
QList<PackageRoutine> posRoutines();
