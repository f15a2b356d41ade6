// The terminals module: its table of services, the exports the host calls and the
// terminal picker export.

#include "pck_terminal.h"
#include "ufrmTerminals.h"
#include "uServiceTable.h"

namespace {

constexpr const char16_t *s_guid = u"{05F96BDA-4B18-4769-8EBD-7CD0CECBCC7E}";

const char16_t *const s_serviceList[] = {s_guid, nullptr};

const TServiceAccess s_access[] = {
    {1, s_guid, u"Редактирование параметров терминалов"},
    {2, s_guid, u"Добавление терминалов"},
    {3, s_guid, u"Удаление терминалов"},
    {4, s_guid, u"Работа с неактивными терминалами"},
    {-1, nullptr, nullptr},
};

const TServiceEntry s_services[] = {
    {s_guid, u"Терминалы", u"Терминалы", u"ICON1", s_access,
     [](const QString &accessMode, const char16_t *iconName, const char16_t *guid, TICallback *callback) -> QWidget * {
         registerTerminalPackages();
         return CreateForm<TfrmTerminals>(accessMode, iconName, guid, callback);
     }},
};

const TServiceTable &table()
{
    static const TServiceTable t(s_serviceList, s_services, 1);
    return t;
}

} // namespace

#include "uServiceModuleExports.h"

extern "C" {

// The terminal picker for a caller outside the host: true and the chosen terminal in
// TerminalId when the operator selected one. ExcludedIds: whole numbers separated by
// commas; any other text is refused with an exception, as are failures to create the
// picker. The session is committed when the picker closes.
Q_DECL_EXPORT bool GetTerminal(db::Session *Session, const QString &Schema, QString &ExcludedIds, int &AppVerId,
                               int &BuildId, int &TerminalId)
{
    registerTerminalPackages();
    return TfrmTerminals::PickTerminal(Session, Schema, ExcludedIds, AppVerId, BuildId, TerminalId);
}

} // extern "C"
