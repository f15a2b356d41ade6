#pragma once

// Schema names handed to service modules by address. A module keeps the address for as
// long as it is loaded, so each distinct text stays alive and unchanged until the
// process ends.

#include <QtCore/QString>

const char16_t *HostSchemaText(const QString &Schema);
