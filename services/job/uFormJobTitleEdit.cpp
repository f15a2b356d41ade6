/*
 * Runs one modal dialog for two jobs, a new job title and a changed one. Both static methods
 * follow the same path: build the form, wait for OK or Cancel, ask the database about the name,
 * then write and commit on the caller's session. Cancel and a taken name give the same false
 * result, so a caller cannot tell them apart.
 */
#include "uFormJobTitleEdit.h"

#include "uDirectoryForms.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "session.h"
#include "storedproc.h"
#include "titlefit.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr int NameLimit = 60;

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

} // namespace

TFormJobTitleEdit::TFormJobTitleEdit(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("FormJobTitleEdit"));
    KeepFormCaption();
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edName = new QLineEdit(fields);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(NameLimit);
    form->addRow(tr_(u"Наименование"), edName);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);
    // Removes every connection from the button to this form, so that a click runs only
    // OkBtnClick(). A slot left from the base form could otherwise close the dialog before the
    // name is checked.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    SetActiveControl(edName);
}

TFormJobTitleEdit::~TFormJobTitleEdit() = default;

void TFormJobTitleEdit::FormShow()
{
    // One field would make the dialog narrower than its caption.
    win::fitTitle(this);
    TKivDlgBaseForm::FormShow();
}

void TFormJobTitleEdit::OkBtnClick()
{
    // A name of blanks alone counts as empty. Returning before accept() keeps the dialog open.
    if (edName->text().trimmed().isEmpty()) {
        ShowText(tr_(u"Не введены обязательные поля!"), 0);
        edName->setFocus();
        return;
    }
    accept();
}

bool TFormJobTitleEdit::Run()
{
    edName->setFocus();
    return win::Dialogs::instance().exec(this) == QDialog::Accepted;
}

// Add() passes a null ID because the title does not exist yet; Change() passes the title's own ID.
// Only a result of 1 means taken: a null result converts to 0 and reads as free.
bool TFormJobTitleEdit::NameTaken(const QVariant &Id)
{
    return db::StoredProc::call(*FormSession(), EmployePackRoutine(FormShema(), "JOBTITLE_EXIST"), QVariantList{Id, edName->text()})
               .toInt()
        == 1;
}

bool TFormJobTitleEdit::Add(QWidget *Owner, const QString &Schema, db::Session *Session, int &Id)
{
    std::unique_ptr<TFormJobTitleEdit> dlg(CreateForm<TFormJobTitleEdit>(Owner, Schema, Session));
    dlg->setWindowTitle(tr_(u"Добавление должности"));
    if (!dlg->Run() || dlg->NameTaken(QVariant()))
        return false;
    Id = db::StoredProc::call(*Session, EmployePackRoutine(Schema, "INS_JOBTITLE"), QVariantList{dlg->edName->text()}).toInt();
    // The commit covers the whole transaction of the session, including work the caller left
    // pending in it.
    Session->commit();
    return true;
}

bool TFormJobTitleEdit::Change(QWidget *Owner, const QString &Schema, db::Session *Session, int Id, const QString &Name)
{
    std::unique_ptr<TFormJobTitleEdit> dlg(CreateForm<TFormJobTitleEdit>(Owner, Schema, Session));
    dlg->setWindowTitle(tr_(u"Редактирование должности"));
    dlg->edName->setText(Name);
    if (!dlg->Run() || dlg->NameTaken(Id))
        return false;
    db::StoredProc::call(*Session, EmployePackRoutine(Schema, "UPD_JOBTITLE"), QVariantList{Id, dlg->edName->text()});
    Session->commit();
    return true;
}
