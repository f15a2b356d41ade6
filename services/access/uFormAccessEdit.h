#pragma once

// The login editor: gives a member of staff a database login (creates the account with
// the password, grants it the reports role) or changes the login's password, access
// type and administrator flag, then records the login through the staff package. The
// caller commits.

#include "uKivDlgBaseForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TOraQuery;

// A valid database user name: a letter, then letters, digits, "_", "$" or "#", at most
// 30 characters in all.
bool IsValidLoginName(const QString &Login);

// Whether an administrator other than Login keeps an open account: the last one may
// neither be locked nor lose the flag, which only editing the database by hand would undo.
bool OtherOpenAdministrator(db::Session *Session, const QString &Schema, const QString &Login);

// The password as it goes to the database: trimmed, and in the host's password form
// when Encode is set.
QString PasswordToSend(const QString &Typed, bool Encode);

class TFormAccessEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum Mode { ModeAssign = 0, ModeChange = 1 };

    // The role every login is given, with the admin option.
    static QString ReportRole() { return QStringLiteral("DORVALEX_REPORT"); }

    TFormAccessEdit(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode, int StaffId);
    ~TFormAccessEdit() override;

    // Modal; true when the login was created or changed and recorded.
    static bool Assign(int StaffId, db::Session *Session, const QString &Schema);
    static bool Change(int StaffId, const QString &Login, int AccessId, bool Admin, db::Session *Session,
                       const QString &Schema);

    QLineEdit *edLogin = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edConfirm = nullptr;
    QComboBox *cbAccess = nullptr;
    QCheckBox *chkAdmin = nullptr;
    TOraQuery *qAccess = nullptr;

    // The password-form flag, read from the host's settings when the dialog is created.
    bool Encode() const { return m_encode; }
    // The chosen access type; 0 when none is chosen.
    int AccessId() const;
    void SetAccessId(int Id);

    // OK: checks the entries, runs the account change, and closes when it succeeded.
    void OkBtnClick();

protected:
    void FormShow() override;

private:
    bool Refuse(const QString &Text, QWidget *Field);
    bool EntriesValid();
    void RunAccountScript();
    void FillAccessTypes();

    int m_mode;
    int m_staffId;
    QString m_openedLogin;
    bool m_openedAdmin = false;
    bool m_encode = false;
};
