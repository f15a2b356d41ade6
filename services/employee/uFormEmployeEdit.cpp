/*
 * Collects a member's names, job title and work state in a modal dialog and saves them through
 * stored package routines. The static Add and Change are the entry points: each builds the dialog,
 * runs it, and only after an accepted OK calls its routine and commits the given session.
 * OkBtnClick keeps the dialog open until RequiredFilled agrees. The job title is held twice, as
 * text in the panel for the operator and as m_jobTitleId for the database, and SetJobTitle sets
 * the two together.
 */
#include "uFormEmployeEdit.h"

#include "KivComDBForm.h"
#include "uDirectoryForms.h"

#include "EditPanel.h"
#include "uItemID.h"
#include "uTranslationModule.h"

#include "dataset.h"
#include "dialogs.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

constexpr int NameLimit = 40;
constexpr int Russian = 25;

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

} // namespace

QString CapitalizeFirstLetter(const QString &Text)
{
    // Taking the character at position 0 of an empty text would be out of range.
    if (Text.isEmpty())
        return Text;
    const QChar first = Text.at(0);
    const char16_t code = first.unicode();
    // а..я are 0xE0..0xFF in windows-1251 and А..Я 32 below them; ё lies outside.
    const bool latin = code >= u'a' && code <= u'z';
    const bool cyrillic = code >= u'а' && code <= u'я';
    if (!latin && !cyrillic)
        return Text;
    // In UTF-16 too, both alphabets keep capitals 32 below small letters: б is 0x0431 and becomes
    // 0x0411, Б. The result lies outside both ranges, so a second call returns it unchanged;
    // addNameField depends on that to stop.
    return QChar(char16_t(code - 32)) + Text.mid(1);
}

TFormEmployeEdit::TFormEmployeEdit(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_mode(Mode)
{
    setObjectName(QStringLiteral("FormEmployeEdit"));
    KeepFormCaption();
    setWindowTitle(Mode == ModeAdd ? tr_(u"Добавление сотрудника") : tr_(u"Изменение данных сотрудника"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edLName = addNameField("edLName");
    edName = addNameField("edName");
    edSName = addNameField("edSName");
    epJobTitle = new TEditPanel(fields);
    epJobTitle->setObjectName(QStringLiteral("epJobTitle"));
    epJobTitle->SetCanDelete(true);
    // The title can only be picked or deleted, not typed, so the text cannot drift away from
    // m_jobTitleId.
    epJobTitle->GetEditBox()->SetReadOnly(true);
    epJobTitle->OnClick = [this](QObject *) { guarded([this] { ChooseJobTitle(); }); };
    epJobTitle->OnDeleteClick = [this](QObject *, bool &Delete) { ClearJobTitle(Delete); };
    chkInWork = new QCheckBox(tr_(u"Работает"), fields);
    chkInWork->setObjectName(QStringLiteral("chkInWork"));
    chkInWork->setChecked(true);
    // A new member is shown as working and this cannot be changed; Add does not send the box's
    // state at all.
    chkInWork->setEnabled(Mode != ModeAdd);
    // Names and job titles of some thirty Russian letters show whole.
    const int least = fontMetrics().averageCharWidth() * 40;
    for (QLineEdit *edit : {edLName, edName, edSName})
        edit->setMinimumWidth(least);
    // The job title takes the names' width, its buttons beside it.
    QSizePolicy policy = epJobTitle->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    epJobTitle->setSizePolicy(policy);
    // The minimum adds both buttons to the names' width: with names at 280 pixels and buttons of
    // 20 each, it is 280 + 20 + 20 + 2 = 322.
    epJobTitle->setMinimumSize(least + epJobTitle->GetActBtn()->width() + epJobTitle->GetDelBtn()->width() + 2,
                               epJobTitle->height());
    form->addRow(tr_(u"Фамилия"), edLName);
    form->addRow(tr_(u"Имя"), edName);
    form->addRow(tr_(u"Отчество"), edSName);
    form->addRow(tr_(u"Должность"), epJobTitle);
    form->addRow(QString(), chkInWork);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);
    // Drops every connection from OK to this form, so that no handler of the base class can close
    // the dialog past the check of required fields. It must come before the connect below, which
    // it would otherwise remove as well.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    SetActiveControl(edLName);
}

TFormEmployeEdit::~TFormEmployeEdit() = default;

QLineEdit *TFormEmployeEdit::addNameField(const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(NameLimit);
    // The caret stays where the operator left it.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        // setText raises textChanged again; the nested call finds the text already capitalized and
        // returns, which ends the recursion.
        const QString capitalized = CapitalizeFirstLetter(text);
        if (capitalized == text)
            return;
        // setText moves the caret to the end. Typing x before "yz" gives "xyz" with the caret at
        // 1; after "Xyz" is set it would be at 3 and is put back to 1. The length does not change,
        // so the old position stays valid.
        const int caret = edit->cursorPosition();
        edit->setText(capitalized);
        edit->setCursorPosition(caret);
    });
    return edit;
}

void TFormEmployeEdit::SetJobTitle(int Id, const QString &Name)
{
    m_jobTitleId = Id;
    epJobTitle->GetEditBox()->SetText(Name);
}

void TFormEmployeEdit::ChooseJobTitle()
{
    TDBItemList list;
    // Only the first chosen item is used. A cancelled or empty choice leaves the previous job
    // title in place.
    if (GetListJobTitle(FormSession(), FormShema(), &list, false) && list.GetCount() > 0)
        SetJobTitle(int(list.GetItems(0)->GetID()), list.GetItems(0)->GetCaption());
}

void TFormEmployeEdit::ClearJobTitle(bool &Delete)
{
    // Tells the panel to go ahead with the deletion; the ID is reset here because the panel knows
    // nothing of it.
    Delete = true;
    m_jobTitleId = 0;
}

// The middle name may be left empty only by operators who do not work in Russian.
bool TFormEmployeEdit::RequiredFilled()
{
    // A name made only of blanks counts as missing. The job title is judged by its shown text, not
    // by m_jobTitleId, so text and ID have to change together.
    if (edName->text().trimmed().isEmpty() || edLName->text().trimmed().isEmpty()
        || epJobTitle->GetEditBox()->Text().isEmpty())
        return false;
    // With language 25 an empty middle name fails; with language 9 it passes.
    return UserLangId() != Russian || !edSName->text().trimmed().isEmpty();
}

void TFormEmployeEdit::OkBtnClick()
{
    if (!RequiredFilled()) {
        ShowText(tr_(u"Поля обязательные для заполненения не заполнены!"), tr_(u"Предупреждение"), 0);
        // Returning without accept() leaves the dialog open with everything typed so far.
        return;
    }
    accept();
}

bool TFormEmployeEdit::Run()
{
    edLName->setFocus();
    return win::Dialogs::instance().exec(this) == QDialog::Accepted;
}

bool TFormEmployeEdit::Add(QWidget *Owner, const QString &Schema, db::Session *Session, int &Id)
{
    // The dialog is freed on every way out, cancel and exceptions included, rather than living on
    // as a child of Owner.
    std::unique_ptr<TFormEmployeEdit> dlg(CreateForm<TFormEmployeEdit>(Owner, Schema, Session, int(ModeAdd)));
    if (!dlg->Run())
        return false;
    // The names go as typed; a new member's being in work is the package's decision.
    Id = db::StoredProc::call(*Session, EmployePackRoutine(Schema, "INS_EMPLOYE"),
                              QVariantList{dlg->edName->text(), dlg->edSName->text(), dlg->edLName->text(),
                                           dlg->m_jobTitleId})
             .toInt();
    // Reached only when the routine returned; if it throws, nothing is committed here and Id keeps
    // the caller's value.
    Session->commit();
    return true;
}

bool TFormEmployeEdit::Change(QWidget *Owner, const QString &Schema, db::Session *Session, db::DataSet *Record, int &Id)
{
    std::unique_ptr<TFormEmployeEdit> dlg(CreateForm<TFormEmployeEdit>(Owner, Schema, Session, int(ModeChange)));
    // Id is set before the dialog runs, so it holds the member's ID even after a cancel. Callers
    // must go by the result, not by Id.
    Id = Record->value(QStringLiteral("ID")).toInt();
    // The list shows the names in the operator's language; the dialog edits them as
    // stored, so that OK without a change writes back what was there.
    db::Query stored(Session);
    // The schema is a name within the statement and cannot be a bound parameter, so it goes in as
    // a macro, while the ID is bound.
    stored.setSql(QStringLiteral("SELECT ENAME, SNAME, LNAME FROM &schema.V_EMPLOYE WHERE ID = :ID"));
    stored.setMacro(QStringLiteral("schema"), Schema);
    stored.setParamValue(QStringLiteral("ID"), Id);
    stored.open();
    // The member may have been removed since the list was read; the call then ends like a cancel,
    // without showing the dialog.
    if (stored.isEmpty())
        return false;
    dlg->edName->setText(stored.value(QStringLiteral("ENAME")).toString());
    dlg->edSName->setText(stored.value(QStringLiteral("SNAME")).toString());
    dlg->edLName->setText(stored.value(QStringLiteral("LNAME")).toString());
    dlg->SetJobTitle(Record->value(QStringLiteral("ID_JOBTITLE")).toInt(), Record->value(QStringLiteral("JOBTITLE")).toString());
    dlg->chkInWork->setChecked(Record->value(QStringLiteral("IN_WORK")).toInt() != 0);
    if (!dlg->Run())
        return false;
    // Values are passed by position: ID, first name, middle name, last name, work state as 1 or 0,
    // job title ID. The order must match the routine's parameters.
    db::StoredProc::call(*Session, EmployePackRoutine(Schema, "UPD_EMPLOYE"),
                         QVariantList{Id, dlg->edName->text(), dlg->edSName->text(), dlg->edLName->text(),
                                      dlg->chkInWork->isChecked() ? 1 : 0, dlg->m_jobTitleId});
    Session->commit();
    return true;
}
