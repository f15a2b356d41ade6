// The configuration templates module: its table of services and the exports the host calls.

#include "uServiceTable.h"
#include "uTemplate.h"

namespace {

constexpr const char16_t *s_guid = u"{1879B7AE-6F11-4429-B61A-00BB55DE54DA}";

const char16_t *const s_serviceList[] = {s_guid, nullptr};

// The first right governs change and copy, the second creation.
const TServiceAccess s_access[] = {
    {1, s_guid, u"Создание шаблона конфигурации"},
    {2, s_guid, u"Изменение шаблона конфигурации"},
    {3, s_guid, u"Удаление шаблона конфигурации"},
    {4, s_guid, u"Работа с параметрами шаблона"},
    {5, s_guid, u"Смена версии приложения у шаблона"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Шаблоны конфигурации", u"Шаблоны конфигурации", u"ICONTEMPLATE", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         return CreateForm<TfmTemplate>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
