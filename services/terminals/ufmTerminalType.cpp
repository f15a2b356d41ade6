#include "ufmTerminalType.h"

#include "uAppLanguage.h"
#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "dialogs.h"

TfmTerminalType::TfmTerminalType(QWidget *AOwner, const QString &Schema, db::Session *Session, int ModelId)
    : TTerminalPicker(AOwner, Schema, Session, QStringLiteral("TERMINALTYPEID"), ModelId, 500)
{
    setObjectName(QStringLiteral("fmTerminalType"));
    KeepFormCaption();
    setWindowTitle(TranslatedOrSame(QStringLiteral("Модели терминалов")));
    qList->setSql(QStringLiteral("SELECT * FROM &shema.V_TERMINALTYPE &ORDER &FIELD"));
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("TERMINALPLATFORMID, TTID"));
    grdList->addColumn(QStringLiteral("TERMINALTYPENAME"));
}

int TfmTerminalType::Choose(QWidget *Owner, const QString &Schema, db::Session *Session, int ModelId)
{
    std::unique_ptr<TfmTerminalType> picker(CreateForm<TfmTerminalType>(Owner, Schema, Session, ModelId));
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return ModelId;
    return picker->CurrentKey().toInt();
}

QString TfmTerminalType::DetailText() const
{
    return TranslateDataValue(qList->value(QStringLiteral("TERMINALTYPEDESC")).toString());
}
