// The job-title module: its table of services and the exports the host calls.

#include "uFormJobTitle.h"
#include "uServiceTable.h"

namespace {

constexpr const char16_t *s_guid = u"7694D126-AA06-4C97-BF7B-5F40CF178F6F";

// The null entry ends the list, so new services go before it.
const char16_t *const s_serviceList[] = {s_guid, nullptr};

// The row with -1 and null pointers closes the table, so further rights go above it.
const TServiceAccess s_access[] = {
    {1, s_guid, u"Добавление/Изменение должности"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Должности", u"Должности", u"ICON1", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         return CreateForm<TFormJobTitle>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    // Unlike the two lists above, s_services has no closing entry, so its length, 1, is passed
    // along and must grow with it.
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
