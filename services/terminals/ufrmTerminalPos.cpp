#include "ufrmTerminalPos.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "dialogs.h"

TfrmTerminalPos::TfrmTerminalPos(QWidget *AOwner, const QString &Schema, db::Session *Session, int PosId)
    : TTerminalPicker(AOwner, Schema, Session, QStringLiteral("POSID"), PosId, 400)
{
    setObjectName(QStringLiteral("frmTerminalPos"));
    KeepFormCaption();
    setWindowTitle(TranslatedOrSame(QStringLiteral("Точки обслуживания")));
    qList->setSql(QStringLiteral("SELECT * FROM &shema.V_POS &ORDER &FIELD"));
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("TRADEMARKNAME"));
    for (const char *name : {"TRADEMARKNAME", "LEGALENTITYNAME", "STRUCTURALCLASSNAME", "ISACTIVE", "DATECREATE", "LOCATION"})
        grdList->addColumn(QString::fromLatin1(name));
}

bool TfrmTerminalPos::Choose(QWidget *Owner, const QString &Schema, db::Session *Session, int &PosId)
{
    std::unique_ptr<TfrmTerminalPos> picker(CreateForm<TfrmTerminalPos>(Owner, Schema, Session, PosId));
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return false;
    PosId = picker->CurrentKey().toInt();
    return true;
}

QString TfrmTerminalPos::DetailText() const
{
    return qList->value(QStringLiteral("LOCATION")).toString() + QLatin1Char('\n')
        + qList->value(QStringLiteral("POSDESC")).toString();
}
