#pragma once

// The job-title dialog: adds a job title or renames the current one. A name that
// another job title carries is not written, and the dialog then reports no change.

#include "uKivDlgBaseForm.h"

class QLineEdit;

class TFormJobTitleEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TFormJobTitleEdit(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TFormJobTitleEdit() override;

    // Modal; true when a job title was written and committed, with its ID in Id.
    static bool Add(QWidget *Owner, const QString &Schema, db::Session *Session, int &Id);
    static bool Change(QWidget *Owner, const QString &Schema, db::Session *Session, int Id, const QString &Name);

    QLineEdit *edName = nullptr;

    // OK: refuses an empty name, otherwise closes the dialog as accepted.
    void OkBtnClick();

protected:
    void FormShow() override;

private:
    bool Run();
    bool NameTaken(const QVariant &Id);
};
