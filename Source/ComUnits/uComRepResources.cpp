#include "uComRepResources.h"

QString rrstrMonth01 = QStringLiteral("Январь");
QString rrstrMonth02 = QStringLiteral("Февраль");
QString rrstrMonth03 = QStringLiteral("Март");
QString rrstrMonth04 = QStringLiteral("Апрель");
QString rrstrMonth05 = QStringLiteral("Май");
QString rrstrMonth06 = QStringLiteral("Июнь");
QString rrstrMonth07 = QStringLiteral("Июль");
QString rrstrMonth08 = QStringLiteral("Август");
QString rrstrMonth09 = QStringLiteral("Сентябрь");
QString rrstrMonth10 = QStringLiteral("Октябрь");
QString rrstrMonth11 = QStringLiteral("Ноябрь");
QString rrstrMonth12 = QStringLiteral("Декабрь");
QString rrstrClient = QStringLiteral("Клиент");
QString rrstrClientNum = QStringLiteral("Номер клиента");
QString rrstrTitle = QStringLiteral("Название");
QString rrstrOKPO = QStringLiteral("ОКПО");
QString rrstr_fmt_Period = QStringLiteral("c %s по %s");
QString rrstr_fmt_DateFrom = QStringLiteral("От %s");
QString rrstr_fmt_ValuesSigns = QStringLiteral("Знаки величин %s");
QString rrstr_fmt_Columns = QStringLiteral("Столбцы \"%s\"");
QString rrstr_act_Change = QStringLiteral("Изменить");
QString rrstr_FromPeriod = QStringLiteral("с");
QString rrstr_smb_Client = QStringLiteral("Клиент - [Номер клиента] Название");
QString rrstr_stt_Replenished = QStringLiteral("Пополнено");
QString rrstr_stt_ChargedOff = QStringLiteral("Списано");
QString rrstr_stt_Spent = QStringLiteral("Израсходовано");

namespace uComRepResources {

ResourceTable table()
{
    static const ResourceEntry entries[] = {
        {"rrstrMonth01", &::rrstrMonth01},
        {"rrstrMonth02", &::rrstrMonth02},
        {"rrstrMonth03", &::rrstrMonth03},
        {"rrstrMonth04", &::rrstrMonth04},
        {"rrstrMonth05", &::rrstrMonth05},
        {"rrstrMonth06", &::rrstrMonth06},
        {"rrstrMonth07", &::rrstrMonth07},
        {"rrstrMonth08", &::rrstrMonth08},
        {"rrstrMonth09", &::rrstrMonth09},
        {"rrstrMonth10", &::rrstrMonth10},
        {"rrstrMonth11", &::rrstrMonth11},
        {"rrstrMonth12", &::rrstrMonth12},
        {"rrstrClient", &::rrstrClient},
        {"rrstrClientNum", &::rrstrClientNum},
        {"rrstrTitle", &::rrstrTitle},
        {"rrstrOKPO", &::rrstrOKPO},
        {"rrstr_fmt_Period", &::rrstr_fmt_Period},
        {"rrstr_fmt_DateFrom", &::rrstr_fmt_DateFrom},
        {"rrstr_fmt_ValuesSigns", &::rrstr_fmt_ValuesSigns},
        {"rrstr_fmt_Columns", &::rrstr_fmt_Columns},
        {"rrstr_act_Change", &::rrstr_act_Change},
        {"rrstr_FromPeriod", &::rrstr_FromPeriod},
        {"rrstr_smb_Client", &::rrstr_smb_Client},
        {"rrstr_stt_Replenished", &::rrstr_stt_Replenished},
        {"rrstr_stt_ChargedOff", &::rrstr_stt_ChargedOff},
        {"rrstr_stt_Spent", &::rrstr_stt_Spent},
    };
    return entries;
}

} // namespace uComRepResources

namespace {

// Puts Value in place of the first "%s" of Pattern. Texts come from translations, so
// they are never used as a format of their own.
QString fillPlaceholder(QString pattern, const QString &value)
{
    const qsizetype at = pattern.indexOf(QLatin1StringView("%s"));
    if (at >= 0)
        pattern.replace(at, 2, value);
    return pattern;
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QLatin1StringView(", "));
}

} // namespace

QString repGetCaptionColumnList(const QStringList &names)
{
    QString pattern = rrstr_fmt_Columns;
    pattern.replace(QLatin1StringView("\"%s\""), QLatin1StringView("%s"));
    return fillPlaceholder(pattern, quotedList(names));
}

QString repGetSymbolValuesSigns(const QStringList &names, const QString &plusText,
                                const QString &minusText)
{
    QString result = fillPlaceholder(rrstr_fmt_ValuesSigns, quotedList(names))
                     + QLatin1StringView(": ");
    if (!plusText.isEmpty())
        result += QLatin1StringView("\"+\" - ") + plusText;
    if (!plusText.isEmpty() && !minusText.isEmpty())
        result += QLatin1StringView("; ");
    if (!minusText.isEmpty())
        result += QLatin1StringView("\"-\" - ") + minusText;
    return result;
}
