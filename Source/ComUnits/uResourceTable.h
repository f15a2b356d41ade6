#pragma once

#include <QtCore/QString>

#include <span>

// One named text variable of the resource units, so that every text can be read
// and overwritten by its name as well as through its variable.
struct ResourceEntry
{
    const char *name;
    QString *value;
};

using ResourceTable = std::span<const ResourceEntry>;

// The variable named Name (compared ignoring case) in the general texts, then in
// the report texts; nullptr when neither unit has it.
QString *findResourceString(QStringView name);
