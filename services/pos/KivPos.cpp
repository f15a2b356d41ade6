// The points-of-sale module: its table of services and the exports the host calls.

#include "schemainstaller.h"
#include "ufrmPos.h"
#include "uServiceTable.h"

namespace {

// The same identifier heads the service list, each right and the service entry below; a row under
// another one would not belong to this service.
constexpr const char16_t *s_guid = u"{EB7C921C-58B3-424D-9C9D-1E0AE4AFABCE}";

// Read up to the null entry, so a further service goes before it.
const char16_t *const s_serviceList[] = {s_guid, nullptr};

const TServiceAccess s_access[] = {
    {1, s_guid, u"Добавление ТО"},
    {2, s_guid, u"Редактирование ТО"},
    {3, s_guid, u"Удаление ТО"},
    {4, s_guid, u"Работа с неактивными ТО"},
    {5, s_guid, u"Не проверять корректность ИНН"},
    {-1, nullptr, nullptr},
};

// The factory runs when the host opens the service, and registers the database objects before the
// form is built.
const TServiceEntry s_services[] = {
    {s_guid, u"Точки обслуживания", u"Точки обслуживания", u"ICON1", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         kivdb::registerDatabaseObjects();
         return CreateForm<TfrmPos>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    // Built on the first call; the count must equal the rows of s_services.
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
