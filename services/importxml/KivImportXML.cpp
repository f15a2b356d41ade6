// The import module: its table of services and the exports the host calls.

#include "uServiceTable.h"
#include "uViewImportXML.h"

namespace {

// One constant ties the service list, the rights and the service entry together, so a change here
// reaches all three.
constexpr const char16_t *s_guid = u"{6182DA7D-AC5B-4B27-89BA-CE737C4BF341}";

const char16_t *const s_serviceList[] = {s_guid, nullptr};

// Rights are handed out by position, so a new row in the middle would shift those after it. The
// row with -1 ends the list.
const TServiceAccess s_access[] = {
    {1, s_guid, u"Загрузка файла параметров"},
    {2, s_guid, u"Загрузка файла ПО"},
    {3, s_guid, u"Выбор не XML-файла для загрузки в БД"},
    {4, s_guid, u"Удаление версии"},
    {5, s_guid, u"Удаление релиза"},
    {6, s_guid, u"Удаление релиза из всех версий приложения"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Загрузка файла параметров и ПО", u"Загрузка файла параметров и ПО", u"ICONLOADXML", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         return CreateForm<TfmViewImportXML>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    // Built once, on the first call; later calls return the same table.
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"
