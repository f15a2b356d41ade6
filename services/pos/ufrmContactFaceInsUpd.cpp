/*
 * Lets the operator edit a contact person's names, job title and sex in a modal dialog. Edit is
 * the way in: it builds the form from a row, runs it, and copies the fields back only after OK.
 * Nothing is written to the database here; the row goes back to the caller. The job title combo is
 * filled from a view and carries each title's key as item data, and it is filled again after the
 * operator has been in the job title list.
 */
#include "ufrmContactFaceInsUpd.h"

#include "ufrmJobTitle.h"
#include "uPosControls.h"

#include "uKivDataModule.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int NameLength = 255;
// The UserLangId value for which OkBtnClick also demands a middle name.
constexpr int RussianLanguage = 25;

QLineEdit *nameEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    // Applied after the text is set, the limit also cuts a longer incoming name to 255 characters.
    edit->setMaxLength(NameLength);
    return edit;
}

} // namespace

TfrmContactFaceInsUpd::TfrmContactFaceInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session,
                                             const TContactRow &Row)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("frmContactFaceInsUpd"));
    KeepFormCaption();
    setWindowTitle(PosText(u"Контактное лицо"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edLastName = nameEdit(fields, "edLastName", Row.LastName);
    edFirstName = nameEdit(fields, "edFirstName", Row.FirstName);
    edParentName = nameEdit(fields, "edParentName", Row.ParentName);
    cbJobTitle = new QComboBox(fields);
    cbJobTitle->setObjectName(QStringLiteral("cbJobTitle"));
    btnJobTitle = new QToolButton(fields);
    btnJobTitle->setObjectName(QStringLiteral("btnJobTitle"));
    btnJobTitle->setText(QStringLiteral("..."));
    auto *jobRow = new QWidget(fields);
    auto *jobBox = new QHBoxLayout(jobRow);
    jobBox->setContentsMargins(0, 0, 0, 0);
    jobBox->addWidget(cbJobTitle, 1);
    jobBox->addWidget(btnJobTitle);
    // Radio buttons exclude each other only under a common parent: both start in fields and both
    // move to sexRow with its layout. IsMale 1 checks rbMale, any other value rbFemale.
    rbMale = new QRadioButton(PosText(u"Мужской"), fields);
    rbMale->setObjectName(QStringLiteral("rbMale"));
    rbFemale = new QRadioButton(PosText(u"Женский"), fields);
    rbFemale->setObjectName(QStringLiteral("rbFemale"));
    (Row.IsMale == 1 ? rbMale : rbFemale)->setChecked(true);
    auto *sexRow = new QWidget(fields);
    auto *sexBox = new QHBoxLayout(sexRow);
    sexBox->setContentsMargins(0, 0, 0, 0);
    sexBox->addWidget(rbMale);
    sexBox->addWidget(rbFemale);
    form->addRow(PosText(u"Фамилия"), edLastName);
    form->addRow(PosText(u"Имя"), edFirstName);
    form->addRow(PosText(u"Отчество"), edParentName);
    form->addRow(PosText(u"Должность"), jobRow);
    form->addRow(PosText(u"Пол"), sexRow);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);

    // The titles must be in the combo before the row's key can be looked up among them.
    FillJobTitles();
    SetJobTitleId(Row.StaffPositionId);
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    connect(btnJobTitle, &QToolButton::clicked, this, [this] { guarded([this] { btnJobTitleClick(); }); });
}

// On cancel Row stays untouched. The fields are read while the dialog object still exists; it is
// destroyed on return.
bool TfrmContactFaceInsUpd::Edit(QWidget *Owner, const QString &Schema, db::Session *Session, TContactRow &Row)
{
    std::unique_ptr<TfrmContactFaceInsUpd> dialog(CreateForm<TfrmContactFaceInsUpd>(Owner, Schema, Session, Row));
    if (win::Dialogs::instance().exec(dialog.get()) != QDialog::Accepted)
        return false;
    Row.LastName = dialog->edLastName->text();
    Row.FirstName = dialog->edFirstName->text();
    Row.ParentName = dialog->edParentName->text();
    Row.StaffPositionId = dialog->JobTitleId();
    Row.IsMale = dialog->rbMale->isChecked() ? 1 : 0;
    return true;
}

void TfrmContactFaceInsUpd::FillJobTitles()
{
    db::Query titles(FormSession());
    titles.setSql(QStringLiteral("SELECT ID, NAME FROM &shema.V_JOBTITLE ORDER BY NAME"));
    titles.setMacro(QStringLiteral("shema"), FormShema());
    titles.open();
    // Cleared only once the query is open, so a failing query leaves the old titles in place.
    cbJobTitle->clear();
    // The "--" row stands for no job title: its key is 0 and its index is 0, which SetJobTitleId
    // relies on.
    cbJobTitle->addItem(QStringLiteral("--"), 0);
    for (titles.first(); !titles.isEof(); titles.next())
        cbJobTitle->addItem(titles.field(1)->value().toString(), titles.field(0)->value().toInt());
}

int TfrmContactFaceInsUpd::JobTitleId() const
{
    return cbJobTitle->currentData().toInt();
}

void TfrmContactFaceInsUpd::SetJobTitleId(int Id)
{
    // A key that is not in the list falls back to "--". If title 7 has been deleted, findData
    // gives -1, row 0 is selected and JobTitleId returns 0.
    const int index = cbJobTitle->findData(Id);
    cbJobTitle->setCurrentIndex(index < 0 ? 0 : index);
}

void TfrmContactFaceInsUpd::btnJobTitleClick()
{
    const int chosen = TfrmJobTitle::Pick(this, FormShema(), FormSession(), JobTitleId());
    // Read again whatever was chosen, because titles may have been added, renamed or deleted while
    // the list was open. Clearing the combo loses its selection, so the key is set afterwards.
    FillJobTitles();
    SetJobTitleId(chosen);
}

void TfrmContactFaceInsUpd::OkBtnClick()
{
    // Last and first name are required in every language, the middle name only for language 25. In
    // another language a row with an empty middle name is accepted.
    const bool middleRequired = UserLangId() == RussianLanguage;
    if (edLastName->text().isEmpty() || edFirstName->text().isEmpty()
        || (middleRequired && edParentName->text().isEmpty())) {
        ShowNotAllowed(this, QStringLiteral("Фамилия, Имя и Отчество должны быть заполнены!"), QStringLiteral("Ошибка"));
        return;
    }
    accept();
}
