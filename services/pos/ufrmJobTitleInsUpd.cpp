/*
 * Adapts the shared reference-item editor to job titles by supplying the length of the name, the
 * create and update procedures, a title for each mode and the message for an empty name.
 */
#include "ufrmJobTitleInsUpd.h"

#include "uPosControls.h"

TfrmJobTitleInsUpd::TfrmJobTitleInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, bool Add, int Id)
    : TRefItemEditor(AOwner, Schema, Session, Add, Id, 60, 0, {"PCK_CONTACTFACE.CREATE_JOBTITLE", "PCK_CONTACTFACE.UPDATE_JOBTITLE"})
{
    setObjectName(QStringLiteral("frmJobTitleInsUpd"));
    setWindowTitle(Add ? PosText(u"Добавление должности") : PosText(u"Редактирование должности"));
}

QString TfrmJobTitleInsUpd::EmptyNameText() const
{
    return QStringLiteral("Название должности должно быть заполнено");
}
