#include "uComResources.h"

QString rstrShemeDB = QStringLiteral("Схема БД");
QString rstrLocation = QStringLiteral("Населенный пункт");
QString rstrConfirmation = QStringLiteral("Подтверждение");
QString rstrError = QStringLiteral("Ошибка");
QString rstrNotification = QStringLiteral("Извещение");
QString rstrAll = QStringLiteral("Все");
QString rstrOK = QStringLiteral("OK");
QString rstrSwitchOnAllParameters = QStringLiteral("Включить все параметры");
QString rstrAccess = QStringLiteral("Допуск");
QString rstrAplService = QStringLiteral("Сервис");
QString rstrChoice = QStringLiteral("Выбор");
QString rstrFile = QStringLiteral("Файл");
QString rstrLibrary = QStringLiteral("Библиотека");
QString rstrReason = QStringLiteral("Причина");
QString rstrService = QStringLiteral("Услуга");
QString rstrTitle = QStringLiteral("Название");
QString rstrLarge = QStringLiteral("Большой");
QString rstrSmall = QStringLiteral("Маленький");
QString rstrListOfLibUpload = QStringLiteral("Список библиотек успешно выгружен в файл %s");
QString rstrKiv = QStringLiteral("KIV Back Office");
QString rstrPultron = QStringLiteral("Pultron");
QString rstr_ShowTypeSattelment = QStringLiteral("Укажите тип населенного пункта");
QString rstr_ErrorOFDeleting = QStringLiteral("Ошибка удаления");
QString rstr_NotVacantService = QStringLiteral("Нет свободных сервисов");
QString rstr_prcUnLoading = QStringLiteral("Выгрузить");
QString rstr_msg_ExecutionIsAbort = QStringLiteral("Выполнение прервано");
QString rstr_msg_IniAfterReboot = QStringLiteral("Настройки вступят в силу после перезагрузки приложения");
QString rstr_fmtmsg_FileIsNotFound = QStringLiteral("Файл \"%s\" не найден");
QString rstr_fmtmsg_ServiceIsNotFound = QStringLiteral("Сервис \"%s\" не найден");
QString rstr_fmtmsg_IsNotFileVer = QStringLiteral("\"%s\" не является файлом версии!");
QString rstr_fmtmsg_EmptyDataInField = QStringLiteral("Отсутствуют данные в поле \"%s\"");
QString rstr_fmtmsg_ErrorText = QStringLiteral("Ошибка с сообщением: \"%s\"");
QString rstr_fmtmsg_ObjectExsts = QStringLiteral("Объект <%s> уже существует");
QString rstr_fmt_Param = QStringLiteral("Параметр \"%s\"");
QString rstr_fmt_AplService = QStringLiteral("Сервис \"%s\"");
QString rstr_fmt_Operation = QStringLiteral("Операция \"%s\"");
QString rstr_act_SelectionOfRecords = QStringLiteral("Выделение выбранных записей");
QString rstr_to_FirstRec = QStringLiteral("На первую запись");
QString rstr_to_PriorRec = QStringLiteral("На предыдущую запись");
QString rstr_to_NextRec = QStringLiteral("На следующую запись");
QString rstr_to_LastRec = QStringLiteral("На последнюю запись");
QString rstr_to_Add = QStringLiteral("Добавить");
QString rstr_to_Delete = QStringLiteral("Удалить");
QString rstr_to_Edit = QStringLiteral("Изменить");
QString rstr_to_Save = QStringLiteral("Запомнить");
QString rstr_to_Cancel = QStringLiteral("Отменить");
QString rstr_to_RefreshData = QStringLiteral("Обновить");
QString rstr_to_Apply = QStringLiteral("Применить");
QString rstr_to_Close = QStringLiteral("Закрыть");
QString rstr_to_SelectAll = QStringLiteral("Выделить все");
QString rstr_to_Unselect = QStringLiteral("Снять выделение");
QString rstr_to_InvertSelect = QStringLiteral("Обратить выделение");
QString rstr_cnf_DelAllGrpsTO = QStringLiteral("Удалить все группы ТО?");
QString rstr_fmtcnf_DelRecord = QStringLiteral("Удалить запись \"%s\"?");
QString rstr_abr_Invoice = QStringLiteral("СФ");
QString rstr_stt_NotDefined = QStringLiteral("Не определено");
QString rsWordClose = QStringLiteral("Закрыть");
QString rsBaseForm_SessionisNotDefine = QStringLiteral("Сессия не определена!");
QString rstrdxSBAR_CLOSE = QStringLiteral("Закрыть");
QString rstrdxSBAR_APPLICATIONTITLE = QStringLiteral("KIV Back Office");
QString rrstr_fmt_ValueSpan = QStringLiteral("от %s до %s");
QString rrstr_PeriodFrom = QStringLiteral("с");
QString rrstr_PeriodTo = QStringLiteral("по");

namespace uComResources {

QString rrstrActTrustDeposit;
QString rrstrOKPO;

ResourceTable table()
{
    static const ResourceEntry entries[] = {
        {"rstrShemeDB", &::rstrShemeDB},
        {"rstrLocation", &::rstrLocation},
        {"rstrConfirmation", &::rstrConfirmation},
        {"rstrError", &::rstrError},
        {"rstrNotification", &::rstrNotification},
        {"rstrAll", &::rstrAll},
        {"rstrOK", &::rstrOK},
        {"rstrSwitchOnAllParameters", &::rstrSwitchOnAllParameters},
        {"rstrAccess", &::rstrAccess},
        {"rstrAplService", &::rstrAplService},
        {"rstrChoice", &::rstrChoice},
        {"rstrFile", &::rstrFile},
        {"rstrLibrary", &::rstrLibrary},
        {"rstrReason", &::rstrReason},
        {"rstrService", &::rstrService},
        {"rstrTitle", &::rstrTitle},
        {"rstrLarge", &::rstrLarge},
        {"rstrSmall", &::rstrSmall},
        {"rstrListOfLibUpload", &::rstrListOfLibUpload},
        {"rstrKiv", &::rstrKiv},
        {"rstrPultron", &::rstrPultron},
        {"rstr_ShowTypeSattelment", &::rstr_ShowTypeSattelment},
        {"rstr_ErrorOFDeleting", &::rstr_ErrorOFDeleting},
        {"rstr_NotVacantService", &::rstr_NotVacantService},
        {"rstr_prcUnLoading", &::rstr_prcUnLoading},
        {"rstr_msg_ExecutionIsAbort", &::rstr_msg_ExecutionIsAbort},
        {"rstr_msg_IniAfterReboot", &::rstr_msg_IniAfterReboot},
        {"rstr_fmtmsg_FileIsNotFound", &::rstr_fmtmsg_FileIsNotFound},
        {"rstr_fmtmsg_ServiceIsNotFound", &::rstr_fmtmsg_ServiceIsNotFound},
        {"rstr_fmtmsg_IsNotFileVer", &::rstr_fmtmsg_IsNotFileVer},
        {"rstr_fmtmsg_EmptyDataInField", &::rstr_fmtmsg_EmptyDataInField},
        {"rstr_fmtmsg_ErrorText", &::rstr_fmtmsg_ErrorText},
        {"rstr_fmtmsg_ObjectExsts", &::rstr_fmtmsg_ObjectExsts},
        {"rstr_fmt_Param", &::rstr_fmt_Param},
        {"rstr_fmt_AplService", &::rstr_fmt_AplService},
        {"rstr_fmt_Operation", &::rstr_fmt_Operation},
        {"rstr_act_SelectionOfRecords", &::rstr_act_SelectionOfRecords},
        {"rstr_to_FirstRec", &::rstr_to_FirstRec},
        {"rstr_to_PriorRec", &::rstr_to_PriorRec},
        {"rstr_to_NextRec", &::rstr_to_NextRec},
        {"rstr_to_LastRec", &::rstr_to_LastRec},
        {"rstr_to_Add", &::rstr_to_Add},
        {"rstr_to_Delete", &::rstr_to_Delete},
        {"rstr_to_Edit", &::rstr_to_Edit},
        {"rstr_to_Save", &::rstr_to_Save},
        {"rstr_to_Cancel", &::rstr_to_Cancel},
        {"rstr_to_RefreshData", &::rstr_to_RefreshData},
        {"rstr_to_Apply", &::rstr_to_Apply},
        {"rstr_to_Close", &::rstr_to_Close},
        {"rstr_to_SelectAll", &::rstr_to_SelectAll},
        {"rstr_to_Unselect", &::rstr_to_Unselect},
        {"rstr_to_InvertSelect", &::rstr_to_InvertSelect},
        {"rstr_cnf_DelAllGrpsTO", &::rstr_cnf_DelAllGrpsTO},
        {"rstr_fmtcnf_DelRecord", &::rstr_fmtcnf_DelRecord},
        {"rstr_abr_Invoice", &::rstr_abr_Invoice},
        {"rstr_stt_NotDefined", &::rstr_stt_NotDefined},
        {"rsWordClose", &::rsWordClose},
        {"rsBaseForm_SessionisNotDefine", &::rsBaseForm_SessionisNotDefine},
        {"rstrdxSBAR_CLOSE", &::rstrdxSBAR_CLOSE},
        {"rstrdxSBAR_APPLICATIONTITLE", &::rstrdxSBAR_APPLICATIONTITLE},
        {"rrstr_fmt_ValueSpan", &::rrstr_fmt_ValueSpan},
        {"rrstr_PeriodFrom", &::rrstr_PeriodFrom},
        {"rrstr_PeriodTo", &::rrstr_PeriodTo},
        {"rrstrActTrustDeposit", &rrstrActTrustDeposit},
        {"rrstrOKPO", &rrstrOKPO},
    };
    return entries;
}

} // namespace uComResources
