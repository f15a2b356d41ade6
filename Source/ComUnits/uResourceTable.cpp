#include "uResourceTable.h"

#include "uComRepResources.h"
#include "uComResources.h"

namespace {

QString *findIn(ResourceTable table, QStringView name)
{
    for (const ResourceEntry &entry : table) {
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return nullptr;
}

} // namespace

QString *findResourceString(QStringView name)
{
    if (QString *value = findIn(uComResources::table(), name))
        return value;
    return findIn(uComRepResources::table(), name);
}
