/*
 * Lists the releases of one application version that fit a configuration and hands back the chosen
 * one. Record serves both directions: SelectBuildDialog copies the request into it, PrepareList
 * and StartRecord read it by RecordIndex, and TakeResult replaces it with four values in
 * ResultIndex order. After TakeResult the request is gone, so its indexes no longer apply.
 */
#include "uSelectBuild.h"
#include "uGridColumns.h"

#include "uBuildBodyEdit.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// A release fits the configuration when it runs on the model of every terminal of the
// configuration's group; a configuration being created (0) has no terminals yet.
const QStringList s_listSql{
    QStringLiteral("SELECT ab.AppBuildID,"),
    QStringLiteral("       ab.AppBuildName,"),
    QStringLiteral("       ab.AppBuildDesc,"),
    QStringLiteral("       ab.DateLoad"),
    QStringLiteral("FROM   &shema.v_AppBuild ab"),
    QStringLiteral("WHERE  ab.AppVerID = :AppVer"),
    QStringLiteral("AND    NOT EXISTS (SELECT 1 FROM &shema.TerminalGroup g"),
    QStringLiteral("                   JOIN &shema.v_Terminal t ON t.TerminalID = g.TerminalID"),
    QStringLiteral("                   WHERE g.TerminalConfigID = :ConfigId"),
    QStringLiteral("                   AND NOT EXISTS (SELECT 1 FROM &shema.v_AppBuild_TerminalType x"),
    QStringLiteral("                                   WHERE x.AppBuildID = ab.AppBuildID"),
    QStringLiteral("                                   AND   x.ApplicationVersionID = :AppVer"),
    QStringLiteral("                                   AND   x.TerminalTypeID = t.TerminalTypeID))"),
    QStringLiteral("&ORDER &FIELD"),
};

} // namespace

TfmSelectBuild::TfmSelectBuild(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TConfigPicker(AOwner, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectBuild"));
    // The parameters are left to PrepareList, because they depend on Record, which the caller
    // fills only after construction.
    qList->setSql(s_listSql);
    setWindowTitle(TranslateEnText(QStringLiteral("Vybor reliza PO")));
    OkBtn->setText(TranslateEnText(QStringLiteral("Vybrat'")));
    KeepFormCaption();
    // The button text was translated above and must not go through translation a second time.
    ExcludeFromTranslation(OkBtn);
    AddGridColumns(grdList, {
                                {"APPBUILDID", "#", 26},
                                {"APPBUILDNAME", "Nazvanie", 227},
                                {"DATELOAD", "Data zagruzki", 125},
                            });
    FitToColumns(this, grdList);
    grdList->Mark()->setPrimaryField(QStringLiteral("APPBUILDID"));
    auto *barView = new QToolBar(this);
    barView->setObjectName(QStringLiteral("barView"));
    barView->setWindowTitle(QStringLiteral("Prosmotr"));
    acViewBuildBody = new QAction(TranslateEnText(QStringLiteral("Soderzhimoe reliza PO")), this);
    acViewBuildBody->setObjectName(QStringLiteral("acViewBuildBody"));
    barView->addAction(acViewBuildBody);
    // The unchecked cast relies on the base form's layout being a QVBoxLayout; index 1 puts the
    // bar right after its first item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, barView);
    connect(acViewBuildBody, &QAction::triggered, this, [this] { guarded([this] { acViewBuildBodyExecute(); }); });
}

void TfmSelectBuild::acViewBuildBodyExecute()
{
    // The check is repeated here because the action's enabled state is only as fresh as the last
    // UpdateActions.
    if (CanAccept())
        ShowBuildBody(FormSession(), FormShema(), qList->value(QStringLiteral("APPBUILDID")).toInt(), -1,
                      Record.value(rVersion).toInt());
}

void TfmSelectBuild::UpdateActions()
{
    acViewBuildBody->setEnabled(CanAccept());
}

TfmSelectBuild::~TfmSelectBuild() = default;

void TfmSelectBuild::PrepareList()
{
    qList->setSql(s_listSql);
    // The two macros turn the statement's last line into ORDER BY AppBuildID.
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("AppBuildID"));
    qList->setParamValue(QStringLiteral("AppVer"), Record.value(rVersion).toInt());
    // An entry missing from Record reads as 0. With a ConfigId of 0 the inner select finds no
    // terminals, NOT EXISTS holds, and every release of the version is listed.
    qList->setParamValue(QStringLiteral("ConfigId"), Record.value(rConfig).toInt());
}

QPair<QString, QVariant> TfmSelectBuild::StartRecord() const
{
    return {QStringLiteral("APPBUILDID"), Record.value(rBuild)};
}

QString TfmSelectBuild::DetailText() const
{
    // The description is selected by the query but has no grid column, so this text is where the
    // user reads it.
    return TranslatedOrSame(QStringLiteral("Описание")) + QStringLiteral(": ")
        + qList->value(QStringLiteral("APPBUILDDESC")).toString();
}

void TfmSelectBuild::TakeResult()
{
    // Clearing first changes the meaning of the positions: index 0 held the earlier release and
    // now gets the chosen one, index 1 held the version and now gets the release name. The field
    // order must match ResultIndex.
    Record.clear();
    for (const char *field : {"APPBUILDID", "APPBUILDNAME", "APPBUILDDESC", "DATELOAD"})
        Record << qList->value(QLatin1String(field));
}

bool SelectBuildDialog(QVariantList &Record, db::Session *Session, const QString &Schema)
{
    // The form is created without an owner, so the unique_ptr frees it on both returns and on an
    // exception.
    std::unique_ptr<TfmSelectBuild> picker(CreateForm<TfmSelectBuild>(nullptr, Schema, Session));
    // The picker works on a copy, which lets TakeResult clear its list without touching the
    // caller's.
    picker->Record = Record;
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return false;
    Record = picker->Record;
    return true;
}
