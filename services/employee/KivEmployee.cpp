// The staff module: its table of services and the exports the host calls.

#include "uFormEmploye.h"
#include "uServiceTable.h"

namespace {

constexpr const char16_t *s_guid = u"552D9708-ECA9-4D3B-984C-4B9A8C539E69";

const char16_t *const s_serviceList[] = {s_guid, nullptr};

// The number is the right's position in the access mode string, counted from 0: "110" allows
// adding but not changing. The row with -1 ends the list.
const TServiceAccess s_access[] = {
    {1, s_guid, u"Добавление сотрудника"},
    {2, s_guid, u"Изменение данных сотрудника"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Персонал", u"Персонал", u"ICON2", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         return CreateForm<TFormEmploye>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    // Built on the first call and kept; the 1 is the number of entries in s_services and must grow
    // with it.
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
