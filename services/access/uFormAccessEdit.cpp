/*
 * Runs the modal editor that gives a staff member a database login or changes an existing one.
 * Assign and Change build the dialog, fill it for their mode and pass it to RunAndRecord, which
 * sets an outer savepoint before showing it. While the dialog is open, OK checks the entries and
 * alters the account inside a savepoint of its own. Once the dialog is accepted, the staff package
 * records the login on the same session. Nothing here commits, so both steps stay in the caller's
 * transaction.
 */
#include "uFormAccessEdit.h"

#include "uPasswordForm.h"

#include "uDirectoryForms.h"
#include "uOraQuery.h"
#include "uTranslationModule.h"

#include "accounts.h"
#include "dialogs.h"
#include "field.h"
#include "inifile.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Applied by addEdit to the password fields too, not just the login. It equals the longest name
// IsValidLoginName accepts: one letter plus up to 29 more characters.
constexpr int LoginLimit = 30;

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The host's setting: [CONNECTION] encode of Pultron.ini beside the program.
bool ReadEncodeSetting()
{
    // Read once, in the constructor's initializer list, so an edited setting takes effect with the
    // next dialog that is created.
    return rtl::IniFile(QDir(win::programFolder()).filePath(QStringLiteral("Pultron.ini")))
        .readBool(QStringLiteral("CONNECTION"), QStringLiteral("encode"), false);
}

QLineEdit *addEdit(QWidget *parent, const char *name, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The limit counts characters as typed, before any trimming, so blanks around an entry use up
    // part of the 30.
    edit->setMaxLength(LoginLimit);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

bool IsValidLoginName(const QString &Login)
{
    // One leading letter and 0 to 29 further characters give a length of 1 to 30. "SCOTT_1"
    // matches; "1SCOTT" and an empty text do not. Being static, the pattern is built once.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,29}$"));
    return name.match(Login).hasMatch();
}

bool OtherOpenAdministrator(db::Session *Session, const QString &Schema, const QString &Login)
{
    db::Query admins(Session);
    admins.setSql(QStringLiteral("SELECT LOGIN FROM &schema.T_SYSUSERS WHERE IS_ADMIN = 1 AND LOGIN <> :L"));
    admins.setMacro(QStringLiteral("schema"), Schema);
    // The query compares exactly, so the name is brought to the upper-case form in which the
    // dialog's login field enters it.
    admins.setParamValue(QStringLiteral("L"), Login.trimmed().toUpper());
    admins.open();
    db::Accounts accounts(*Session);
    for (admins.first(); !admins.isEof(); admins.next()) {
        const QString other = admins.value(QStringLiteral("LOGIN")).toString().trimmed();
        // The name is checked before it is handed to the accounts interface. A flagged login whose
        // account is missing or locked does not count: with A locked and B without an account, the
        // result is false.
        if (IsValidLoginName(other) && accounts.userExists(other) && !accounts.isLocked(other))
            return true;
    }
    return false;
}

QString PasswordToSend(const QString &Typed, bool Encode)
{
    // Trimming comes first so that stray blanks never become part of the encoded form.
    // EntriesValid and RunAccountScript both go through here, so the value that is checked is the
    // value that is set.
    const QString password = Typed.trimmed();
    return Encode ? EncodePassword(password) : password;
}

TFormAccessEdit::TFormAccessEdit(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode, int StaffId)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_mode(Mode), m_staffId(StaffId), m_encode(ReadEncodeSetting())
{
    setObjectName(QStringLiteral("FormAccessEdit"));
    KeepFormCaption();
    setWindowTitle(Mode == ModeAssign ? tr_(u"Назначение допуска") : tr_(u"Изменение допуска"));
    qAccess = new TOraQuery(this, QStringLiteral("qAccess"));
    // Only the text is set here; FillAccessTypes opens the query when the list is first needed.
    qAccess->setSql(QStringLiteral("SELECT ACCESSID, NAME FROM &shema.V_ACCESS ORDER BY NAME"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edLogin = addEdit(fields, "edLogin", false);
    // textEdited fires for typing but not for setText, so the handler does not call itself. The
    // caret is saved because setText moves it to the end: typing b between A and C leaves "ABC"
    // with the caret still at 2.
    connect(edLogin, &QLineEdit::textEdited, edLogin, [this](const QString &text) {
        const int caret = edLogin->cursorPosition();
        edLogin->setText(text.toUpper());
        edLogin->setCursorPosition(caret);
    });
    edPassword = addEdit(fields, "edPassword", true);
    edConfirm = addEdit(fields, "edConfirm", true);
    cbAccess = new QComboBox(fields);
    cbAccess->setObjectName(QStringLiteral("cbAccess"));
    chkAdmin = new QCheckBox(tr_(u"Администратор"), fields);
    chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
    form->addRow(tr_(u"Логин"), edLogin);
    form->addRow(tr_(u"Пароль"), edPassword);
    form->addRow(tr_(u"Подтверждение"), edConfirm);
    form->addRow(tr_(u"Тип допуска"), cbAccess);
    form->addRow(QString(), chkAdmin);
    // The cast relies on the base dialog having a QVBoxLayout. Index 0 puts the fields above what
    // the base has already placed there.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);
    // Drops the connections from the button to this dialog made by the base class; otherwise a
    // click would run them as well as OkBtnClick.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    // UPD_SYSUSER takes no login name, so the name is fixed when changing. The button colour as
    // background makes the field look read-only.
    if (Mode == ModeChange) {
        edLogin->setEnabled(false);
        QPalette palette = edLogin->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edLogin->setPalette(palette);
    }
}

TFormAccessEdit::~TFormAccessEdit() = default;

void TFormAccessEdit::FillAccessTypes()
{
    // Both SetAccessId and FormShow call this; an open query means the list is already filled.
    if (qAccess->isActive())
        return;
    qAccess->open();
    const QVariant kept = cbAccess->currentData();
    cbAccess->clear();
    for (qAccess->first(); !qAccess->isEof(); qAccess->next())
        cbAccess->addItem(qAccess->value(QStringLiteral("NAME")).toString(), qAccess->value(QStringLiteral("ACCESSID")));
    // Adding to an empty combo box selects its first item. On the first fill nothing was kept, so
    // the index goes back to -1 and the operator has to choose a type.
    cbAccess->setCurrentIndex(cbAccess->findData(kept));
}

void TFormAccessEdit::FormShow()
{
    TKivDlgBaseForm::FormShow();
    FillAccessTypes();
}

int TFormAccessEdit::AccessId() const
{
    return cbAccess->currentIndex() < 0 ? 0 : cbAccess->currentData().toInt();
}

void TFormAccessEdit::SetAccessId(int Id)
{
    // The list must be filled before the search. An id that is not in it selects nothing, AccessId
    // then gives 0 and EntriesValid asks for a type.
    FillAccessTypes();
    cbAccess->setCurrentIndex(cbAccess->findData(Id));
}

// The constant false lets EntriesValid show the message, move the focus and fail in one return
// statement.
bool TFormAccessEdit::Refuse(const QString &Text, QWidget *Field)
{
    ShowText(Text, tr_(u"Неверные параметры"), 2);
    Field->setFocus();
    return false;
}

bool TFormAccessEdit::EntriesValid()
{
    const QString login = edLogin->text().trimmed();
    const QString password = PasswordToSend(edPassword->text(), m_encode);
    if (login.isEmpty())
        return Refuse(tr_(u"Введите логин !"), edLogin);
    if (password.isEmpty())
        return Refuse(tr_(u"Введите пароль !"), edPassword);
    // Blanks only pass here and fail the comparison below.
    if (edConfirm->text().isEmpty())
        return Refuse(tr_(u"Введите подтверждение пароля !"), edConfirm);
    // Compares the typed texts, not their encoded forms, and ignores outer blanks just as
    // PasswordToSend does.
    if (edPassword->text().trimmed() != edConfirm->text().trimmed())
        return Refuse(tr_(u"Неверное подтверждение пароля !"), edConfirm);
    if (AccessId() == 0)
        return Refuse(tr_(u"Введите тип допуска !"), cbAccess);
    // The database is asked only when a flag that was set on opening has been cleared. Assign
    // leaves m_openedAdmin false and so skips this.
    if (m_openedAdmin && !chkAdmin->isChecked() && !OtherOpenAdministrator(FormSession(), FormShema(), m_openedLogin))
        return Refuse(tr_(u"Нельзя снять флаг администратора с последнего администратора"), chkAdmin);
    // When changing, the login equals the opened one and the lookup is skipped, since it would
    // find the login itself. When assigning, m_openedLogin is empty, so the lookup is made.
    if (login != m_openedLogin
        && db::StoredProc::call(*FormSession(), EmployePackRoutine(FormShema(), "IS_SYSUSER"), QVariantList{login}).toInt() != 0)
        return Refuse(tr_(u"Пользователь с таким логином уже зарегистрирован в базе данных !"), edLogin);
    if (!IsValidLoginName(login))
        return Refuse(tr_(u"Логин должен начинаться с латинской буквы и состоять не более чем из 30 латинских букв, цифр и знаков _ $ #"),
                      edLogin);
    return true;
}

// The account changes go through the accounts interface, which takes the password as a
// value; a failure undoes whatever part of them was done.
void TFormAccessEdit::RunAccountScript()
{
    const QString login = edLogin->text().trimmed();
    const QString password = PasswordToSend(edPassword->text(), m_encode);
    db::Session &session = *FormSession();
    const QString savepoint = QStringLiteral("ACCESS_EDIT");
    // Nested inside RunAndRecord's ACCESS_RECORD under another name, so a rollback here leaves the
    // outer savepoint in place.
    session.savepoint(savepoint);
    try {
        db::Accounts accounts(session);
        if (m_mode == ModeAssign) {
            // The user has to exist before a role can be granted to it.
            accounts.createUser(login, password, FormShema());
            // Only administrators pass the role on to others.
            accounts.grantRole(login, ReportRole(), chkAdmin->isChecked());
        } else {
            // Only the password belongs to the account here; the access type and the flag are
            // written later by the Record step of Change.
            accounts.setPassword(login, password);
        }
    } catch (...) {
        session.rollbackToSavepoint(savepoint);
        throw;
    }
    session.releaseSavepoint(savepoint);
}

void TFormAccessEdit::OkBtnClick()
{
    if (!EntriesValid())
        return;
    RunAccountScript();
    // Reached only when the account change did not throw, so an accepted dialog tells RunAndRecord
    // that the account is ready to be recorded.
    accept();
}

namespace {

// The account change of the dialog and the record of the login stand or fall together:
// an account whose login could not be recorded would otherwise be committed later with
// the session.
bool RunAndRecord(TFormAccessEdit *Dialog, db::Session *Session, const std::function<void()> &Record)
{
    const QString savepoint = QStringLiteral("ACCESS_RECORD");
    Session->savepoint(savepoint);
    try {
        if (win::Dialogs::instance().exec(Dialog) != QDialog::Accepted) {
            // A cancelled dialog leaves nothing to undo, because RunAccountScript has already
            // rolled back any attempt that failed.
            Session->releaseSavepoint(savepoint);
            return false;
        }
        // The dialog is closed by now but still owned by the caller, so the callback can read its
        // fields.
        Record();
    } catch (...) {
        Session->rollbackToSavepoint(savepoint);
        throw;
    }
    Session->releaseSavepoint(savepoint);
    return true;
}

} // namespace

bool TFormAccessEdit::Assign(int StaffId, db::Session *Session, const QString &Schema)
{
    // Created without an owner, so the unique_ptr deletes it, also when recording throws.
    std::unique_ptr<TFormAccessEdit> dlg(CreateForm<TFormAccessEdit>(nullptr, Schema, Session, int(ModeAssign), StaffId));
    return RunAndRecord(dlg.get(), Session, [&] {
        db::StoredProc::call(*Session, EmployePackRoutine(Schema, "INS_SYSUSER"),
                             QVariantList{StaffId, dlg->edLogin->text().trimmed(), dlg->AccessId(),
                                          dlg->chkAdmin->isChecked() ? 1 : 0});
    });
}

bool TFormAccessEdit::Change(int StaffId, const QString &Login, int AccessId, bool Admin, db::Session *Session,
                             const QString &Schema)
{
    std::unique_ptr<TFormAccessEdit> dlg(CreateForm<TFormAccessEdit>(nullptr, Schema, Session, int(ModeChange), StaffId));
    // The opened values must be in place before the dialog runs, because EntriesValid compares the
    // entries with them.
    dlg->m_openedLogin = Login.trimmed();
    dlg->edLogin->setText(dlg->m_openedLogin);
    dlg->chkAdmin->setChecked(Admin);
    dlg->m_openedAdmin = Admin;
    dlg->SetAccessId(AccessId);
    return RunAndRecord(dlg.get(), Session, [&] {
        db::StoredProc::call(*Session, EmployePackRoutine(Schema, "UPD_SYSUSER"),
                             QVariantList{StaffId, dlg->AccessId(), dlg->chkAdmin->isChecked() ? 1 : 0});
    });
}
