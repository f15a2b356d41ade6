#pragma once

// The editor of one row of a small reference list: a name and, for lists that have
// one, a description. OK refuses an empty name with the list's own text; otherwise it
// runs the insert or update routine and closes as accepted. A failing routine goes to
// the form's exception display and the editor stays open.

#include "uKivDlgBaseForm.h"

class QLineEdit;
class QPlainTextEdit;

class TRefItemEditor : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    // The routines (PACKAGE.ROUTINE) that add a row (P_NAME[, P_DESCRIPTION]; the new key
    // as result) and change one (P_ID as well). DescriptionLength 0: no description field.
    struct Routines
    {
        const char *insert;
        const char *update;
    };
    TRefItemEditor(QWidget *AOwner, const QString &Schema, db::Session *Session, bool Add, int Id, int NameLength,
                   int DescriptionLength, Routines Save);
    ~TRefItemEditor() override;

    QLineEdit *edName = nullptr;
    QPlainTextEdit *mmDescription = nullptr;

    bool IsAdd() const { return m_add; }
    // The row edited; after an addition, the new row.
    int Id() const { return m_id; }
    void SetValues(const QString &Name, const QString &Description);
    void OkBtnClick();

protected:
    // The refusal of an empty name.
    virtual QString EmptyNameText() const = 0;

private:
    // Runs the routine of the mode; returns the row's key.
    int Save();

    bool m_add;
    int m_id;
    Routines m_routines;
};
