#pragma once

// The editor of a business kind: name (40) and description (100).

#include "uRefItemEditor.h"

class TfrmSClassInsUpd : public TRefItemEditor
{
    Q_OBJECT
public:
    TfrmSClassInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, bool Add, int Id);

protected:
    QString EmptyNameText() const override;
};
