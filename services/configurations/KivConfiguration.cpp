// The terminal configurations module: its table of services and the exports the host
// calls.

#include "uConfiguration.h"
#include "uServiceTable.h"

namespace {

constexpr const char16_t *s_guid = u"{41744D70-ED47-4B06-B681-F92030728635}";

const char16_t *const s_serviceList[] = {s_guid, nullptr};

const TServiceAccess s_access[] = {
    {1, s_guid, u"Создание конфигурации"},
    {2, s_guid, u"Изменение конфигурации"},
    {3, s_guid, u"Копирование конфигурации между терминалами"},
    {4, s_guid, u"Удаление конфигурации"},
    {5, s_guid, u"Работа с параметрами конфигурации"},
    {6, s_guid, u"Работа с релизом ПО конфигурации"},
    {7, s_guid, u"Выгрузка конфигурации в XML-файл"},
    {8, s_guid, u"Удаление кэша конфигурации"},
    {9, s_guid, u"Смена шаблона у конфигурации"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Группы конфигураций", u"Группы конфигураций терминалов", u"ICONCONFIG", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         return CreateForm<TfmConfiguration>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
