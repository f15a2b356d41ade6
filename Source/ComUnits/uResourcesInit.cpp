#include "uResourcesInit.h"

#include "uComLanguages.h"
#include "uComRepResources.h"
#include "uComResources.h"
#include "uLanguagesDM.h"

namespace {

// The legend of a symbol: "Caption - [part, part] Suffix", each piece only when given.
QString legend(const QString &caption, const QStringList &parts, const QString &suffix)
{
    QString text;
    if (!caption.trimmed().isEmpty())
        text = caption + QStringLiteral(" - ");
    text += QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    if (!suffix.trimmed().isEmpty())
        text += QLatin1Char(' ') + suffix;
    return text;
}

void translateReportTexts(TLanguagesDM &dm)
{
    for (const ResourceEntry &entry : uComRepResources::table())
        dm.RESOURCE_REP_TXT(*entry.value);
    // The general texts that reports and the loading dialogs show.
    for (QString *text : {&rstrSwitchOnAllParameters, &rstrOK})
        dm.RESOURCE_REP_TXT(*text);
}

void rebuildNamedTexts(TLanguagesDM &dm)
{
    rrstr_fmt_Period = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_SINCE"), true, QStringLiteral("с"))
                       + QStringLiteral(" %s ")
                       + dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_TO"), true, QStringLiteral("по"))
                       + QStringLiteral(" %s");
    rrstr_fmt_DateFrom = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_FMT_FROM"), true, QStringLiteral("от %s"));
    rrstr_act_Change = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_CHANGE"), true, QStringLiteral("Изменить"));
    rrstr_stt_Replenished = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_STATE_REPLENISHED"), false, {});
    rrstr_stt_ChargedOff = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_STATE_CHARGED_OFF"), false, {});
    rrstr_stt_Spent = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_STATE_SPENT"), false, {});
    dm.RESOURCE_REP_TXT_OF_FIELD(rrstr_FromPeriod, QStringLiteral("R_SINCE"), true, {});
    rrstr_PeriodFrom = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_SINCE"), false, {});
    rrstr_PeriodTo = dm.GET_RESOURCE_REP_TXT_OF_FIELD(QStringLiteral("R_TO"), false, {});
}

void rebuildLegends()
{
    rrstr_smb_Client = legend(rrstrClient, {rrstrClientNum}, rrstrTitle);
}

} // namespace

void IniResString()
{
    TLanguagesDM *dm = GetComLanguages();
    if (!dm)
        return;
    translateReportTexts(*dm);
    rebuildNamedTexts(*dm);
    rebuildLegends();
}
