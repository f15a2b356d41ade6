/*
 * Runs one dialog in four modes to create, copy, change or view a template's name and description,
 * with the mode worked out from Record, CopyMode and ViewOnly. The caller sets these before
 * showing it; FormShow then fills the fields and hides what the mode does not use. At creation the
 * application version comes from a chooser, in a copy from the record. Accepting checks the input,
 * writes through the PCK_TEMPLATE procedures and commits, and the dialog closes only when that has
 * succeeded. TemplateId then holds the number of the saved template.
 */
#include "uTemplateEdit.h"

#include "uOraQuery.h"
#include "uSelectApp.h"
#include "uTranslationModule.h"

#include "datetime.h"
#include "session.h"
#include "storedproc.h"
#include "titlefit.h"

#include <QtGui/QAction>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// One name serves both setting the savepoint and returning to it in save; the two must agree.
const QString s_savepoint = QStringLiteral("SP_TEMPLATE_EDIT");

QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumHeight(60);
    return edit;
}

} // namespace

TfmTemplateEdit::TfmTemplateEdit(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmTemplateEdit"));
    OraQuery1 = new TOraQuery(this, QStringLiteral("OraQuery1"));
    // Describes one application version by its id. It is an inner join, so a version whose
    // application is not in V_FULLAPP yields no row. The query is run by showVersion, not here.
    OraQuery1->setSql(QStringLiteral("SELECT av.APPVER, av.APPID, a.APPNAME, a.APPDESC "
                                     "FROM &shema.V_FULLAPPVERSION av, &shema.V_FULLAPP a "
                                     "WHERE av.APPLICATIONVERSIONID = :VerID AND a.APPID = av.APPID"));
    buildForm();
}

TfmTemplateEdit::~TfmTemplateEdit() = default;

// Creates the controls for all modes; which of them are visible or editable is left to FormShow,
// since the mode is not known during construction.
void TfmTemplateEdit::buildForm()
{
    // The parts stand inside the window's margins: the group's frame keeps off its edges,
    // and the fields above line up with it.
    auto *client = new QWidget(this);
    auto *parts = new QVBoxLayout(client);
    auto *head = new QWidget(client);
    auto *form = new QFormLayout(head);
    form->setContentsMargins(0, 0, 0, 0);
    edTemplateID = readOnlyEdit(head, "edTemplateID");
    edDateCreate = readOnlyEdit(head, "edDateCreate");
    edTemplateName = new QLineEdit(head);
    edTemplateName->setObjectName(QStringLiteral("edTemplateName"));
    edTemplateName->setMaxLength(NameLength);
    reTemplateDesc = memo(head, "reTemplateDesc");
    // The description is kept to its column's length as it is typed.
    connect(reTemplateDesc, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = reTemplateDesc->toPlainText();
        // Setting the text raises textChanged again, but the second pass finds the length equal to
        // DescLength, not above it, and stops. A paste that runs 5 characters over the limit thus
        // loses its last 5 and causes one extra pass.
        if (text.size() > DescLength)
            reTemplateDesc->setPlainText(text.left(DescLength));
    });
    form->addRow(QStringLiteral("Nomer"), edTemplateID);
    form->addRow(QStringLiteral("Data sozdanija"), edDateCreate);
    form->addRow(QStringLiteral("Nazvanie"), edTemplateName);
    form->addRow(QStringLiteral("Opisanie"), reTemplateDesc);
    // The labels can be found only after addRow has created them. They are kept with their fields
    // so that FormShow hides whole rows and leaves no lone caption.
    m_headRows = {edTemplateID, form->labelForField(edTemplateID), edDateCreate, form->labelForField(edDateCreate)};

    pgboxApp = new QGroupBox(QStringLiteral("Prilozhenie"), client);
    pgboxApp->setObjectName(QStringLiteral("pgboxApp"));
    auto *appForm = new QFormLayout(pgboxApp);
    edAppName = readOnlyEdit(pgboxApp, "edAppName");
    acSelectApp = new QAction(QStringLiteral("..."), this);
    acSelectApp->setObjectName(QStringLiteral("acSelectApp"));
    // A tool button shows its action's icon text, which drops a caption's "...": without
    // its own, the button would stand blank.
    acSelectApp->setIconText(acSelectApp->text());
    connect(acSelectApp, &QAction::triggered, this, [this] { guarded([this] { acSelectAppExecute(); }); });
    btnSelectApp = new QToolButton(pgboxApp);
    btnSelectApp->setObjectName(QStringLiteral("btnSelectApp"));
    btnSelectApp->setDefaultAction(acSelectApp);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edAppName, 1);
    nameRow->addWidget(btnSelectApp);
    appForm->addRow(QStringLiteral("Nazvanie"), nameRow);
    edAppVersion = readOnlyEdit(pgboxApp, "edAppVersion");
    appForm->addRow(QStringLiteral("Versija"), edAppVersion);
    reAppDesc = memo(pgboxApp, "reAppDesc");
    reAppDesc->setReadOnly(true);
    appForm->addRow(QStringLiteral("Opisanie"), reAppDesc);

    parts->addWidget(head);
    parts->addWidget(pgboxApp);
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, client);
    // The stretch takes up spare height below the fields, so they stay together at the top when
    // the dialog grows.
    box->insertStretch(1, 1);
}

// The order of the tests is the rule: an empty Record means creation whatever the flags say, and
// CopyMode outweighs ViewOnly. A filled Record with both flags set is therefore a copy.
TfmTemplateEdit::Mode TfmTemplateEdit::CurrentMode() const
{
    if (Record.isEmpty())
        return ModeCreate;
    if (CopyMode)
        return ModeCopy;
    return ViewOnly ? ModeView : ModeChange;
}

void TfmTemplateEdit::FormShow()
{
    TKivDlgBaseForm::FormShow();
    const Mode mode = CurrentMode();
    // Indexed by the mode's value, so the texts must stay in the order of the Mode enumeration.
    static const char16_t *const captions[] = {u"Изменение шаблона", u"Создание шаблона конфигурации",
                                               u"Просмотр шаблона", u"Копирование шаблона"};
    QString caption = TranslatedOrSame(QString::fromUtf16(captions[mode]));
    if (mode != ModeCreate) {
        fillFromRecord();
        // Builds the title from the action, the number and the quoted name: viewing template 12
        // named Base ends in № 12 "Base". A null name leaves out the quoted part.
        caption += QLatin1Char(' ') + TranslatedOrSame(QStringLiteral("№")) + QLatin1Char(' ') + Record.value(0).toString();
        if (!Record.value(1).isNull())
            caption += QStringLiteral(" \"%1\"").arg(Record.value(1).toString());
    }
    KeepFormCaption();
    setWindowTitle(caption);
    // The application is chosen at creation alone. A change does not send a version to the
    // database, and a copy takes its source's.
    acSelectApp->setVisible(mode == ModeCreate);
    acSelectApp->setEnabled(mode == ModeCreate);
    // A button outside a bar stays where it is when its action hides, blank.
    btnSelectApp->setVisible(mode == ModeCreate);
    // A new template has no number or date yet, and in a copy these fields would show the
    // source's, so both modes hide them.
    for (QWidget *row : m_headRows)
        row->setVisible(mode != ModeCreate && mode != ModeCopy);
    // The fields stay selectable when read-only, and the button background sets them apart from
    // editable ones.
    if (mode == ModeView) {
        edTemplateName->setReadOnly(true);
        reTemplateDesc->setReadOnly(true);
        for (QWidget *edit : {static_cast<QWidget *>(edTemplateName), static_cast<QWidget *>(reTemplateDesc)})
            edit->setBackgroundRole(QPalette::Button);
    }
    // The caption, with the template's name, may take more than the fields: the dialog
    // widens once its rows are laid out, and its buttons stand centred at that width.
    layout()->activate();
    win::fitTitle(this);
    CenterButtons();
    edTemplateName->setFocus();
}

// Reads the record by position: number, name, description, creation date, application name,
// application description, version text and version id. A change in the caller's column order has
// to be followed here and in the places that use Record.value directly.
void TfmTemplateEdit::fillFromRecord()
{
    edTemplateID->setText(Record.value(0).toString());
    edTemplateName->setText(Record.value(1).toString());
    reTemplateDesc->setPlainText(Record.value(2).toString());
    edDateCreate->setText(rtl::dateTimeText(Record.value(3).toDateTime()));
    edAppName->setText(Record.value(4).toString());
    reAppDesc->setPlainText(Record.value(5).toString());
    edAppVersion->setText(Record.value(6).toString());
    // In a copy this is the source's number until save replaces it with the new one.
    TemplateId = Record.value(0).toInt();
    // The version id is needed here because a copy is inserted as a new template of that version;
    // a change never uses it.
    if (CopyMode)
        VersionId = Record.value(7).toInt();
}

void TfmTemplateEdit::acSelectAppExecute()
{
    qint32 version = 0;
    // Cancelling the choice leaves the earlier version and its fields as they were.
    if (!TfmSelectApp::Choose(this, FormShema(), FormSession(), version))
        return;
    VersionId = version;
    showVersion(version);
}

// Closes the query before giving it the new id, so that opening it runs it again for this version,
// and closes it once the three texts are copied.
void TfmTemplateEdit::showVersion(qint32 Version)
{
    OraQuery1->close();
    OraQuery1->setParamValue(QStringLiteral("VerID"), Version);
    OraQuery1->open();
    edAppName->setText(OraQuery1->value(QStringLiteral("APPNAME")).toString());
    edAppVersion->setText(OraQuery1->value(QStringLiteral("APPVER")).toString());
    reAppDesc->setPlainText(OraQuery1->value(QStringLiteral("APPDESC")).toString());
    OraQuery1->close();
}

bool TfmTemplateEdit::checkInput()
{
    const QString error = TranslatedOrSame(QStringLiteral("Ошибка"));
    if (edTemplateName->text().isEmpty()) {
        ShowText(TranslatedOrSame(QStringLiteral("Укажите название шаблона - оно не должно быть пустым")), error, 1);
        return false;
    }
    // The version field stands for the application as a whole: it is read-only and filled from the
    // record or the chooser, so at creation it stays empty until a choice is made.
    if (edAppVersion->text().isEmpty()) {
        ShowText(TranslatedOrSame(QStringLiteral("Шаблон некорректен - необходимо указать приложение")), error, 1);
        return false;
    }
    return true;
}

// An exception from save skips the closing call, so the dialog stays open with what was typed.
void TfmTemplateEdit::accept()
{
    guarded([this] {
        if (!checkInput())
            return;
        save();
        TKivDlgBaseForm::accept();
    });
}

// Only this dialog's own writes are undone when one fails: what the main window did
// before (deletions not yet committed) stays for the operator.
void TfmTemplateEdit::save()
{
    db::Session &session = *FormSession();
    const QString package = FormShema() + QStringLiteral(".PCK_TEMPLATE.");
    const QString name = edTemplateName->text();
    const QString desc = reTemplateDesc->toPlainText();
    session.savepoint(s_savepoint);
    try {
        qint32 id = edTemplateID->text().toInt();
        // The number field is empty at creation but holds the source's number in a copy, hence the
        // second test. Both insert a template and take its new number from f_InsTemplate;
        // otherwise the existing number is updated.
        if (edTemplateID->text().isEmpty() || CopyMode) {
            id = db::StoredProc::call(session, package + QStringLiteral("f_InsTemplate"),
                                              QVariantMap{{QStringLiteral("ANAME"), name},
                                                          {QStringLiteral("ADESC"), desc},
                                                          {QStringLiteral("VERID"), VersionId}})
                             .toInt();
            // The new template still needs its parameter values: a copy gets them from the source,
            // whose number is read from Record because id now means the new one, and a creation
            // gets a body made for the version.
            if (CopyMode)
                db::StoredProc::call(session, package + QStringLiteral("p_CopyTemplate"),
                                     QVariantMap{{QStringLiteral("P_SRC"), Record.value(0)},
                                                 {QStringLiteral("P_DEST"), id}});
            else
                db::StoredProc::call(session, package + QStringLiteral("p_InsTemplateBody"),
                                     QVariantMap{{QStringLiteral("AVERSION"), VersionId},
                                                 {QStringLiteral("ATEMPLATE"), id}});
        } else {
            db::StoredProc::call(session, package + QStringLiteral("p_UpdTemplate"),
                                 QVariantMap{{QStringLiteral("AID"), id},
                                             {QStringLiteral("ANAME"), name},
                                             {QStringLiteral("ADESC"), desc}});
        }
        // The commit covers the session's whole transaction, including work the main window had
        // left uncommitted.
        session.commit();
        // Set after the commit, so a failed save does not leave the number of a template that was
        // rolled back.
        TemplateId = id;
    } catch (...) {
        session.rollbackToSavepoint(s_savepoint);
        // Rethrown after the rollback, so accept does not go on to close the dialog and the error
        // reaches its guarded call.
        throw;
    }
}
