/*
 * Gives the shared reference editor what a business kind needs: its length limits, insert and
 * update procedures, window titles and the message for an empty name.
 */
#include "ufrmSClassInsUpd.h"

#include "uPosControls.h"

TfrmSClassInsUpd::TfrmSClassInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, bool Add, int Id)
    : TRefItemEditor(AOwner, Schema, Session, Add, Id, 40, 100, {"PCK_POS.SCLASS_INS", "PCK_POS.SCLASS_UPD"})
{
    setObjectName(QStringLiteral("frmSClassInsUpd"));
    setWindowTitle(Add ? PosText(u"Добавление рода деятельности") : PosText(u"Редактирование рода деятельности"));
}

QString TfrmSClassInsUpd::EmptyNameText() const
{
    return QStringLiteral("Название должно быть заполнено!");
}
