/*
 * Lists configuration templates, narrowed by version, terminal model and application, and returns
 * the chosen one as seven values in Result. The statement is put together from a base query, an
 * optional application restriction and an order line. The inputs are plain members and
 * RestrictToApplication only stores its arguments, so all of them must be set before PrepareList
 * builds and binds the query.
 */
#include "uSelectTemplate.h"
#include "uGridColumns.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

namespace {

// A null version is bound as 0, which no version has, so that the parameter keeps its
// integer type on every engine.
const QStringList s_listSql{
    QStringLiteral("SELECT t.TemplateConfigID,"),
    QStringLiteral("       t.TemplateConfigName,"),
    QStringLiteral("       t.TemplateConfigDesc,"),
    QStringLiteral("       t.AppName,"),
    QStringLiteral("       t.AppVersion,"),
    QStringLiteral("       t.AppDesc,"),
    QStringLiteral("       t.ApplicationVersionID AS AppVerID,"),
    QStringLiteral("       t.AppVerDate"),
    QStringLiteral("FROM   &shema.v_Template t"),
    QStringLiteral("WHERE  (t.ApplicationVersionID = :AppVer OR :AppVer = 0)"),
    QStringLiteral("AND    (:TTID = 0 OR EXISTS (SELECT 1 FROM &shema.v_AppType_TerminalType att"),
    QStringLiteral("                             WHERE att.TerminalTypeID = :TTID"),
    QStringLiteral("                             AND   att.ApplicationTypeID = t.ApplicationTypeID))"),
};

// These conditions bring two parameters of their own, which PrepareList binds only when it has
// added them.
const QStringList s_applicationSql{
    QStringLiteral("AND    t.AppName = :AppName"),
    QStringLiteral("AND    t.TemplateConfigID <> :ExcludedTemplate"),
};

// Kept apart so that the ordering stays last, behind the optional conditions.
const QStringList s_orderSql{QStringLiteral("&ORDER &FIELD")};

} // namespace

TfmSelectTemplate::TfmSelectTemplate(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TConfigPicker(AOwner, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectTemplate"));
    qList->setSql(s_listSql + s_orderSql);
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("TemplateConfigID"));
    setWindowTitle(TranslateEnText(QStringLiteral("Vybor shablona konfiguratsii")));
    OkBtn->setText(TranslateEnText(QStringLiteral("Vybrat'")));
    KeepFormCaption();
    ExcludeFromTranslation(OkBtn);
    AddGridColumns(grdList, {
                                {"TEMPLATECONFIGNAME", "Nazvanie", 150},
                                {"APPNAME", "Nazvanie prilozhenija", 150},
                                {"APPVERSION", "Versija prilozhenija", 110},
                                {"APPVERDATE", "Data zagruzki versii", 0},
                            });
    // The date column has no width of its own, so the sum is 60 + 150 + 150 + 110 = 470 plus the
    // width the grid gave that column.
    FitToColumns(this, grdList);
    grdList->Mark()->setPrimaryField(QStringLiteral("TEMPLATECONFIGID"));
}

TfmSelectTemplate::~TfmSelectTemplate() = default;

void TfmSelectTemplate::RestrictToApplication(const QString &AppName, int ExcludedTemplateId)
{
    m_appName = AppName;
    m_excludedTemplate = ExcludedTemplateId;
    // A separate flag marks the restriction, so an empty name or a template id of 0 still
    // restricts the list. Nothing here clears it again.
    m_restricted = true;
}

void TfmSelectTemplate::PrepareList()
{
    qList->setSql((m_restricted ? s_listSql + s_applicationSql : s_listSql) + s_orderSql);
    // A null filter becomes 0, which makes the second half of the version condition true for every
    // row; a filter of 7 leaves only version 7. TTID works the same way: at 0 the EXISTS test no
    // longer matters.
    qList->setParamValue(QStringLiteral("AppVer"), AppVersionFilter.isNull() ? 0 : AppVersionFilter.toInt());
    qList->setParamValue(QStringLiteral("TTID"), TerminalTypeId);
    if (m_restricted) {
        qList->setParamValue(QStringLiteral("AppName"), m_appName);
        qList->setParamValue(QStringLiteral("ExcludedTemplate"), m_excludedTemplate);
    }
}

QPair<QString, QVariant> TfmSelectTemplate::StartRecord() const
{
    // This value names the row to start on and takes no part in the query's conditions.
    return {QStringLiteral("TEMPLATECONFIGID"), TemplateToShow};
}

QString TfmSelectTemplate::DetailText() const
{
    // Neither description has a grid column; they are shown here on separate lines, the template's
    // first.
    return TranslatedOrSame(QStringLiteral("Описание")) + QStringLiteral(": ")
        + qList->value(QStringLiteral("TEMPLATECONFIGDESC")).toString() + QStringLiteral("\n")
        + TranslatedOrSame(QStringLiteral("Описание приложения")) + QStringLiteral(": ")
        + qList->value(QStringLiteral("APPDESC")).toString();
}

void TfmSelectTemplate::TakeResult()
{
    // Clearing keeps a second call from appending to the first result. The fields must stay in
    // ResultIndex order, as readers go by position: APPVERID, the alias given in the query, is
    // last at index 6.
    Result.clear();
    for (const char *field : {"TEMPLATECONFIGID", "TEMPLATECONFIGNAME", "TEMPLATECONFIGDESC", "APPNAME", "APPVERSION",
                              "APPDESC", "APPVERID"})
        Result << qList->value(QLatin1String(field));
}
