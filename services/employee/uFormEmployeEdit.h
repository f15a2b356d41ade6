#pragma once

// The staff dialog: adds a member of staff or changes the list's current one, and
// commits. Names get a capital first letter as they are typed; the job title is picked
// from the job titles.

#include "uKivDlgBaseForm.h"

class QCheckBox;
class QLineEdit;
class TEditPanel;
namespace db {
class DataSet;
}

// The text with its first letter in capitals: Latin a to z and the Cyrillic letters of
// windows-1251 codes 0xE0 to 0xFF; any other first character (ё among them) stays.
QString CapitalizeFirstLetter(const QString &Text);

class TFormEmployeEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 0, ModeChange = 1 };

    TFormEmployeEdit(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode);
    ~TFormEmployeEdit() override;

    // Modal; true when the member was written and committed, with the ID in Id.
    static bool Add(QWidget *Owner, const QString &Schema, db::Session *Session, int &Id);
    // Record: the list, on the member to change.
    static bool Change(QWidget *Owner, const QString &Schema, db::Session *Session, db::DataSet *Record, int &Id);

    QLineEdit *edLName = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edSName = nullptr;
    TEditPanel *epJobTitle = nullptr;
    QCheckBox *chkInWork = nullptr;

    int JobTitleId() const { return m_jobTitleId; }
    void SetJobTitle(int Id, const QString &Name);

    // OK: refuses missing required fields with a warning, otherwise closes as accepted.
    void OkBtnClick();
    void ChooseJobTitle();
    void ClearJobTitle(bool &Delete);

private:
    QLineEdit *addNameField(const char *name);
    bool RequiredFilled();
    bool Run();

    int m_mode;
    int m_jobTitleId = 0;
};
