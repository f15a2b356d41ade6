#pragma once

// The contact-person dialog of the point-of-sale and legal-entity editors: last, first
// and middle name, job title (with its list as picker) and sex.

#include "uContactRow.h"
#include "uKivDlgBaseForm.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TfrmContactFaceInsUpd : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfrmContactFaceInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, const TContactRow &Row);

    // Shows the dialog on Row; true and the entered values in Row (its display line
    // untouched) when accepted.
    static bool Edit(QWidget *Owner, const QString &Schema, db::Session *Session, TContactRow &Row);

    QLineEdit *edLastName = nullptr;
    QLineEdit *edFirstName = nullptr;
    QLineEdit *edParentName = nullptr;
    QComboBox *cbJobTitle = nullptr;
    QToolButton *btnJobTitle = nullptr;
    QRadioButton *rbMale = nullptr;
    QRadioButton *rbFemale = nullptr;

    int JobTitleId() const;
    void SetJobTitleId(int Id);
    // Opens the job-title list as a picker on the current choice and selects its answer.
    void btnJobTitleClick();
    // Refuses missing names (the middle name is required of Russian-speaking operators).
    void OkBtnClick();

private:
    void FillJobTitles();
};
