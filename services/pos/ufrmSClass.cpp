/*
 * Shows the business kinds from V_SCLASS in the shared reference list and supplies what is
 * particular to them. RunEditor passes the kind's editor to the shared RunItemEditor, and
 * DeleteSteps returns the question, the check for use and the removal as separate functions. Pick
 * opens the same list as a picker through PickFromList.
 */
#include "ufrmSClass.h"

#include "ufrmSClassInsUpd.h"
#include "uPosControls.h"

#include "uKivDataModule.h"
#include "uOraQuery.h"

#include "dialogs.h"
#include "storedproc.h"

TfrmSClass::TfrmSClass(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TPosRefList(AOwner, Schema, Session, QStringLiteral("V_SCLASS"), QStringLiteral("ID"), QStringLiteral("NAME"),
                  {{QStringLiteral("NAME"), QStringLiteral("Название")},
                   {QStringLiteral("DESCRIPTION"), QStringLiteral("Описание")}})
{
    setObjectName(QStringLiteral("frmSClass"));
    NameActions("actSClassIns", "actSClassUpd", "actSClassDel");
    KeepFormCaption();
    setWindowTitle(PosText(u"Род деятельности"));
}

int TfrmSClass::Pick(QWidget *Owner, const QString &Schema, db::Session *Session, int Id)
{
    return PickFromList<TfrmSClass>(Owner, Schema, Session, Id);
}

// The unique_ptr hands ownership of the new form to RunItemEditor. The description is taken from
// the list's current row, in an addition too.
bool TfrmSClass::RunEditor(bool Add, int &Id)
{
    return RunItemEditor(std::unique_ptr<TRefItemEditor>(CreateForm<TfrmSClassInsUpd>(this, FormShema(), FormSession(), Add, Id)),
                         Add, Id, qList->value(QStringLiteral("DESCRIPTION")).toString());
}

// The functions capture this, so they must not outlive the list. They read the current row when
// called, not when created, so the list has to stand on the kind to be deleted.
TDeleteSteps TfrmSClass::DeleteSteps()
{
    TDeleteSteps steps;
    // Without marks any answer but Cancel goes on; with marks the question names the kind and only
    // Yes goes on.
    steps.Confirm = [this](bool Marked) {
        if (!Marked)
            return win::Dialogs::instance().messageBox(this, PosText(u"Удалить запись?"), PosText(u"Подтверждение"),
                                                       win::MessageBoxFlag::OkCancel | win::MessageBoxFlag::IconQuestion)
                != int(win::DialogAnswer::Cancel);
        return AskDeleteRecord(this, QStringLiteral("Удалить род деятельности ") + Quoted(CurrentName()) + QLatin1Char('?'),
                               QStringLiteral("Удаление"), win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
            == int(win::DialogAnswer::Yes);
    };
    steps.Refusal = [this](bool Marked) {
        const QVariant used = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_POS.EXISTS_POS_REF_SCLASS"),
                                                   QVariantMap{{QStringLiteral("P_SCLASS_ID"), CurrentId()}});
        // A count of 0 gives an empty text, which means no refusal; any other number gives the
        // reason to show.
        if (used.toInt() == 0)
            return QString();
        if (!Marked)
            return PosText(u"Невозможно удалить этот род деятельности!\r\nСуществуют ТО ссылающиеся на него.");
        return PosText(u"Невозможно удалить род деятельности ") + Quoted(CurrentName())
            + PosText(u"!\r\nСуществуют точки обслуживания ссылающиеся на него.");
    };
    steps.Remove = [this] {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_POS.SCLASS_DEL"),
                             QVariantMap{{QStringLiteral("P_ID"), CurrentId()}});
    };
    return steps;
}
