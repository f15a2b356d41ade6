// The access module: its table of services and the exports the host calls.

#include "uFormAccess.h"
#include "uServiceTable.h"

namespace {

constexpr const char16_t *s_guid = u"F1377876-3BB1-44C9-800D-AD0585DE4D14";

const char16_t *const s_serviceList[] = {s_guid, nullptr};

const TServiceAccess s_access[] = {
    {1, s_guid, u"Назначение допуска"},
    {2, s_guid, u"Блокирование допуска"},
    {3, s_guid, u"Разблокирование допуска"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Доступ", u"Доступ", u"ICON3", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         return CreateForm<TFormAccess>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
