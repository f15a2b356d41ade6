/*
 * Shows the rows of V_JOBTITLE by ID and NAME and gives the shared TPosRefList the parts that are
 * particular to job titles: the editor to open and the three deletion steps. Those steps confirm,
 * look for references and remove, and each reads the current record at the moment it is called, so
 * the list must stand on the job title concerned. The reference check asks the database which
 * table still points to the record, and ReasonOf turns that table name into a sentence.
 */
#include "ufrmJobTitle.h"

#include "ufrmJobTitleInsUpd.h"
#include "uPosControls.h"

#include "uKivDataModule.h"
#include "uOraQuery.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "storedproc.h"

TfrmJobTitle::TfrmJobTitle(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TPosRefList(AOwner, Schema, Session, QStringLiteral("V_JOBTITLE"), QStringLiteral("ID"), QStringLiteral("NAME"),
                  {{QStringLiteral("NAME"), QStringLiteral("Название")}})
{
    setObjectName(QStringLiteral("frmJobTitle"));
    NameActions("actJobTitleIns", "actJobTitleUpd", "actJobTitleDel");
    KeepFormCaption();
    setWindowTitle(PosText(u"Должности"));
}

int TfrmJobTitle::Pick(QWidget *Owner, const QString &Schema, db::Session *Session, int Id)
{
    return PickFromList<TfrmJobTitle>(Owner, Schema, Session, Id);
}

// The comparison is exact, so the table name is expected in upper case and without a schema
// prefix. The sentences are returned untranslated; DeleteSteps translates them.
QString TfrmJobTitle::ReasonOf(const QString &RefTable)
{
    if (RefTable == QLatin1String("POSCONTACTFACE"))
        return QStringLiteral("Контактные лица точек обслуживания ссылаются на неё.");
    if (RefTable == QLatin1String("LEGALENTITYCONTACTFACE"))
        return QStringLiteral("Контакты юридических лиц ссылаются на неё.");
    if (RefTable == QLatin1String("EMPLOYE"))
        return QStringLiteral("Персонал ссылается на неё.");
    return {};
}

bool TfrmJobTitle::RunEditor(bool Add, int &Id)
{
    // The unique_ptr passes ownership of the new editor to the call, so nothing here deletes it.
    return RunItemEditor(
        std::unique_ptr<TRefItemEditor>(CreateForm<TfrmJobTitleInsUpd>(this, FormShema(), FormSession(), Add, Id)), Add, Id,
        {});
}

TDeleteSteps TfrmJobTitle::DeleteSteps()
{
    TDeleteSteps steps;
    steps.Confirm = [this](bool Marked) {
        const QString text = Marked ? QStringLiteral("Удалить должность ") + Quoted(CurrentName()) + QLatin1Char('?')
                                    : QStringLiteral("Удалить запись?");
        // Any answer but Yes counts as a no.
        return AskDeleteRecord(this, text, QStringLiteral("Удаление"),
                               win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
            == int(win::DialogAnswer::Yes);
    };
    steps.Refusal = [this](bool Marked) {
        // A procedure object is used here rather than the one-line call used in Remove, because
        // two values come back: the function result and the output parameter P_NAME_REF_TABLE.
        db::StoredProc proc(FormSession());
        proc.setStoredProcName(FormShema() + QStringLiteral(".PCK_CONTACTFACE.EXISTS_REF_RECORD"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("P_JOBTITLE"), CurrentId());
        proc.execProc();
        // Zero means that nothing refers to the job title, and the empty string reports no
        // objection. With a non-zero result and EMPLOYE in P_NAME_REF_TABLE, for example, the text
        // is the headline, a line break and the sentence about staff.
        if (proc.result().toInt() == 0)
            return QString();
        const QString reason = ReasonOf(proc.findParam(QStringLiteral("P_NAME_REF_TABLE"))->value().toString());
        const QString head = Marked ? PosText(u"Невозможно удалить должность ") + Quoted(CurrentName())
                                    : PosText(u"Невозможно удалить эту должность!");
        return head + QStringLiteral("\r\n") + TranslatedOrSame(reason);
    };
    steps.Remove = [this] {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_CONTACTFACE.DELETE_JOBTITLE"),
                             QVariantMap{{QStringLiteral("P_ID"), CurrentId()}});
    };
    return steps;
}
