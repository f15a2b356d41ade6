#pragma once

// The phone dialog of the point-of-sale and legal-entity editors: one number (24).

#include "uKivDlgBaseForm.h"

class TZavEdit;

class TfrmPhoneInsUpd : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfrmPhoneInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &Number);

    // Shows the dialog on Number; true and the typed number when accepted.
    static bool Edit(QWidget *Owner, const QString &Schema, db::Session *Session, QString &Number);

    TZavEdit *edPhone = nullptr;
    // An empty number is refused and the dialog stays.
    void OkBtnClick();
};
