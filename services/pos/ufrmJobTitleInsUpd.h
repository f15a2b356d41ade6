#pragma once

// The editor of a contact person's job title: the name (60).

#include "uRefItemEditor.h"

class TfrmJobTitleInsUpd : public TRefItemEditor
{
    Q_OBJECT
public:
    TfrmJobTitleInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, bool Add, int Id);

protected:
    QString EmptyNameText() const override;
};
