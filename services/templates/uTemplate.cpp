/*
 * Lists the configuration templates in a grid over a single query and runs the commands on them.
 * The constructors build the widgets, InitForm opens the query and FormHide closes it. A move to
 * another record re-evaluates the actions at once and, while the details are switched on, restarts
 * a timer that fills the details panel later. Commands take their target from the query's current
 * record or from the grid's marks, work through dialogs or stored procedures on the form's
 * session, and mostly refresh the list afterwards. In this code only the version change and the
 * file operations end the transaction.
 */
#include "uTemplate.h"

#include "uFileOperation.h"
#include "uTemplateBodyEdit.h"
#include "uTemplateEdit.h"

#include "GIF_frm.h"
#include "uComFunctions.h"
#include "uOraStoredProc.h"
#include "uOraQuery.h"
#include "uSelectAppVer.h"
#include "uSelectBuild_Delete.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSort.h"
#include "uServiceCommandImages.h"
#include "uServiceFormTexts.h"
#include "uServiceLegend.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "datetime.h"
#include "dialogs.h"
#include "field.h"
#include "keystate.h"
#include "session.h"
#include "storedproc.h"
#include "windowregistry.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Takes the messages written in Cyrillic; the transliterated captions of the form go through
// TranslateEnText instead.
QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The software column's two pictures: software builds exist for the version, or not.
QPixmap softwareImage(bool exists)
{
    // The grid cells and the legend both take their picture from here, so a change of icon or size
    // reaches the two together.
    return QApplication::style()
        ->standardIcon(exists ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton)
        .pixmap(16, 16);
}

// The application types whose templates carry file operations.
bool hasFileOperations(const QVariant &applicationType)
{
    // A null or non-numeric type converts to 0, which counts as a type without file operations.
    const int type = applicationType.toInt();
    return type == 1 || type == 2;
}

} // namespace

// The two constructors differ only in the base constructor they call. Both build the widgets at
// once, so FormCreate and InitForm can rely on the query, the grid and the actions being there.
TfmTemplate::TfmTemplate(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                         TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    buildForm();
}

TfmTemplate::TfmTemplate(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode)
    : TKivMainBaseForm(AOwner, Schema, Session, AccessMode)
{
    buildForm();
}

// Defaulted here and not inline, because destroying m_source needs the full definition of
// db::DataSource, which this file includes.
TfmTemplate::~TfmTemplate() = default;

// Runs while the members are destroyed, which is before the base class deletes its child widgets.
// Deleting the grid also takes it out of the splitter, so the splitter does not delete it a second
// time.
TfmTemplate::GridGuard::~GridGuard()
{
    delete grid;
}

// The order of the steps matters. The software column and the legend need the grid, the legend
// reading its mark colours; createActions connects to the details panel and the legend; the
// handlers set last use the actions and the timer.
void TfmTemplate::buildForm()
{
    setObjectName(QStringLiteral("fmTemplate"));
    OraQuery1 = new TOraQuery(this, QStringLiteral("OraQuery1"));
    // With the two macros below the query ends in "ORDER BY TemplateConfigID". NF1 only gives the
    // software column a field to bind to; what is drawn and sorted there comes from EXISTFILE.
    OraQuery1->setSql(QStringList{QStringLiteral("SELECT t.*,"), QStringLiteral("       '' as NF1"),
                                  QStringLiteral("FROM   &shema.v_Template t"), QStringLiteral("&ORDER &FIELD")});
    OraQuery1->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    OraQuery1->setMacro(QStringLiteral("FIELD"), QStringLiteral("TemplateConfigID"));
    OraQuery1->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(OraQuery1);

    barTemplate = new QToolBar(this);
    barTemplate->setObjectName(QStringLiteral("barTemplate"));
    barTemplate->setWindowTitle(QStringLiteral("Shablony"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    pdbgrTemplate = new TPlusDBGrid(m_splitter);
    m_gridGuard.grid = pdbgrTemplate;
    pdbgrTemplate->setObjectName(QStringLiteral("pdbgrTemplate"));
    // The marks are keyed by the template number. acDeleteExecute reads the first value of a mark
    // entry as that number, so another key field here would make it delete by the wrong value.
    pdbgrTemplate->Mark()->setPrimaryField(QStringLiteral("TEMPLATECONFIGID"));
    pdbgrTemplate->setDataSource(m_source.get());
    pdbgrTemplate->setReadOnly(true);
    const std::tuple<const char *, const char *, int> columns[] = {
        {"TEMPLATECONFIGID", "#", 46},
        {"TEMPLATECONFIGNAME", "Nazvanie shablona konfiguratsii", 250},
        {"APPNAME", "Nazvanie prilozhenija", 186},
        {"APPVERSION", "Versija prilozhenija", 108}};
    for (const auto &[field, title, width] : columns) {
        TPlusDBColumn *column = pdbgrTemplate->addColumn(QString::fromLatin1(field));
        column->setCaption(TranslateEnText(QString::fromLatin1(title)));
        column->setWidth(width);
    }
    buildSoftwareColumn();
    buildBasement(m_splitter);
    buildLegend();
    // Relies on the base form having installed a vertical box layout. Inserting at 0, 1 and 2 puts
    // the toolbar, the splitter and the legend ahead of whatever the layout already holds, and the
    // splitter takes the spare height.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barTemplate);
    box->insertWidget(1, m_splitter, 1);
    box->insertWidget(2, pnlLegend);

    createActions();
    // Starting a running timer restarts it, so the details wait for the cursor to rest. Ten
    // records passed at 100 ms each fill the panel once, 500 ms after the last move, and not ten
    // times.
    tmBasement = new QTimer(this);
    tmBasement->setSingleShot(true);
    tmBasement->setInterval(500);
    connect(tmBasement, &QTimer::timeout, this, [this] { guarded([this] { ShowBasement(); }); });
    // Shared by scrolling and opening, since the first record after an open needs the same
    // treatment as one reached by moving. The actions are updated without delay; only the details
    // wait.
    const auto recordChanged = [this](db::DataSet &) {
        UpdateActions();
        if (acViewBasement->isChecked())
            tmBasement->start();
    };
    OraQuery1->setAfterScroll(recordChanged);
    OraQuery1->setAfterOpen(recordChanged);
    pdbgrTemplate->Mark()->OnAfterMark = [this](QObject *) { UpdateActions(); };
    // This path calls the command directly and not through its action, so it has to check for
    // itself that the action is enabled; otherwise a double click would get round the rights and
    // the mark rules. With Ctrl held the double click does nothing here.
    connect(pdbgrTemplate, &QAbstractItemView::doubleClicked, this, [this] {
        guarded([this] {
            if (acTemplateBody->isEnabled() && !win::isKeyDown(win::ModifierKey::Control))
                acTemplateBodyExecute();
        });
    });
}

// The splitter already holds the grid at index 0, so this panel becomes index 1. setCollapsible
// below and UpdateEditActions address it by that index; a widget inserted between them would take
// its place.
void TfmTemplate::buildBasement(QSplitter *splitter)
{
    pnlBasement = new QWidget(splitter);
    pnlBasement->setObjectName(QStringLiteral("pnlBasement"));
    pnlBasement->setMinimumHeight(31);
    auto *form = new QFormLayout(pnlBasement);
    edDateCreate = new QLineEdit(pnlBasement);
    edDateCreate->setObjectName(QStringLiteral("edDateCreate"));
    edDateCreate->setReadOnly(true);
    reTemplateDesc = new QPlainTextEdit(pnlBasement);
    reTemplateDesc->setReadOnly(true);
    reAppDesc = new QPlainTextEdit(pnlBasement);
    reAppDesc->setReadOnly(true);
    form->addRow(TranslateEnText(QStringLiteral("Data sozdanija")), edDateCreate);
    form->addRow(TranslateEnText(QStringLiteral("Opisanie shablona")), reTemplateDesc);
    form->addRow(TranslateEnText(QStringLiteral("Opisanie prilozhenija")), reAppDesc);
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(1, false);
}

// The column shows whether the version has software builds as a picture, and sorts by
// that flag.
void TfmTemplate::buildSoftwareColumn()
{
    TPlusDBColumn *column = pdbgrTemplate->addColumn(QStringLiteral("NF1"));
    column->setCaption(TranslateEnText(QStringLiteral("PO")));
    column->setWidth(30);
    // The handler is called for cells of all columns, so it compares the field name and leaves the
    // others as they are.
    pdbgrTemplate->OnDrawColumnCell = [this](QObject *, TGridCanvas &canvas, const QRect &rect, int,
                                             TPlusDBColumn *drawn, TGridDrawState) {
        if (drawn && drawn->FieldName().compare(QLatin1String("NF1"), Qt::CaseInsensitive) == 0)
            drawSoftwareImage(canvas.painter, rect);
    };
    // The field arrives by reference: for NF1 it is exchanged for EXISTFILE, and for other columns
    // it stays as it came.
    pdbgrTemplate->Sort()->OnSortColumn = [this](QObject *, int &, db::Field *&field, bool &) {
        if (field && field->fieldName().compare(QLatin1String("NF1"), Qt::CaseInsensitive) == 0)
            field = OraQuery1->findField(QStringLiteral("EXISTFILE"));
    };
}

// The drawing handler is not told the row, so it is found from the middle of the cell. A point
// outside the rows gives -1, and then nothing is drawn.
void TfmTemplate::drawSoftwareImage(QPainter *painter, const QRect &rect)
{
    const int row = pdbgrTemplate->indexAt(rect.center()).row();
    const db::Field *flag = OraQuery1->findField(QStringLiteral("EXISTFILE"));
    if (!painter || row < 0 || !flag)
        return;
    // Grid rows count from 0 and records from 1, so row 0 reads record 1. The value is asked for
    // by row because the current record is the same one whichever row is being painted.
    const QPixmap image = softwareImage(OraQuery1->valueAt(row + 1, flag->index()).toInt() != 0);
    // Centres the picture. In a cell of 30 by 20 at the origin the centre is (14, 9), so a picture
    // of 16 by 16 starts at (6, 1).
    painter->drawPixmap(rect.center() - QPoint(image.width() / 2, image.height() / 2), image);
}

void TfmTemplate::buildLegend()
{
    pnlLegend = new QWidget(this);
    pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
    auto *row = new QHBoxLayout(pnlLegend);
    const auto picture = [row](bool exists, const char *text) {
        AddLegendPicture(row, softwareImage(exists), TranslateEnText(QString::fromLatin1(text)));
    };
    picture(true, "Relizy PO est'");
    picture(false, "Relizov PO net");
    lblMarkSample = new QLabel(TranslateEnText(QStringLiteral("Otmechennaja zapis'")), pnlLegend);
    lblMarkSample->setObjectName(QStringLiteral("lblMarkSample"));
    // Without this the label would not fill its own background, and the mark colour set in the
    // palette would not be seen.
    lblMarkSample->setAutoFillBackground(true);
    QPalette palette = lblMarkSample->palette();
    palette.setColor(QPalette::Window, pdbgrTemplate->Mark()->Color());
    palette.setColor(QPalette::WindowText, pdbgrTemplate->Mark()->ColorText());
    lblMarkSample->setPalette(palette);
    // Hidden until there is something to explain: UpdateActions shows the sample only while at
    // least one record is marked.
    lblMarkSample->hide();
    row->addWidget(lblMarkSample);
    row->addStretch(1);
}

void TfmTemplate::createActions()
{
    // Builds one command. Adding the action to the form itself makes its shortcut work
    // independently of the toolbar, and an empty key sequence leaves the command without a
    // shortcut. The callable is copied into the connection, so it outlives this function.
    const auto make = [this](const char *name, const char *text, const QKeySequence &key, auto run) {
        auto *action = new QAction(TranslateEnText(QString::fromLatin1(text)), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { run(); }); });
        return action;
    };
    acInsert = make("acInsert", "Sozdat' shablon", QKeySequence(Qt::Key_Insert),
                    [this] { EditTemplate(TfmTemplateEdit::ModeCreate); });
    acCopy = make("acCopy", "Skopirovat' shablon", QKeySequence(Qt::CTRL | Qt::Key_C),
                  [this] { EditTemplate(TfmTemplateEdit::ModeCopy); });
    acUpdate = make("acUpdate", "Izmenit' shablon", QKeySequence(Qt::Key_F4),
                    [this] { EditTemplate(TfmTemplateEdit::ModeChange); });
    acDelete = make("acDelete", "Udalit' shablon(y)", QKeySequence(Qt::Key_Delete), [this] { acDeleteExecute(); });
    acEditReadOnly = make("acEditReadOnly", "Prosmotret' shablon", QKeySequence(Qt::Key_F3),
                          [this] { EditTemplate(TfmTemplateEdit::ModeView); });
    acTemplateBody = make("acTemplateBody", "Soderzhimoe shablona(ov)", QKeySequence(Qt::CTRL | Qt::Key_Return),
                          [this] { acTemplateBodyExecute(); });
    acViewBuilds = make("acViewBuilds", "Relizy PO shablona", QKeySequence(), [this] { acViewBuildsExecute(); });
    acChangeVersion = make("acChangeVersion", "Smena versii", QKeySequence(), [this] { acChangeVersionExecute(); });
    acFileOperation = make("acFileOperation", "Fajlovye operatsii", QKeySequence(), [this] { acFileOperationExecute(); });
    // The text is only a start value; UpdateActions replaces it with the number of marks.
    acMarked = make("acMarked", "0", QKeySequence(), [this] { acMarkedExecute(); });
    acViewBasement = new QAction(TranslateEnText(QStringLiteral("Dopolnitel'naja informatsija")), this);
    acViewBasement->setObjectName(QStringLiteral("acViewBasement"));
    acViewBasement->setCheckable(true);
    // Set before the signal is connected, so building the form does not run the handler. The timer
    // it uses is created only after createActions returns.
    acViewBasement->setChecked(true);
    connect(acViewBasement, &QAction::toggled, this, [this](bool on) {
        pnlBasement->setVisible(on);
        // Moves made while the option was off did not start the timer, so the panel may still show
        // an earlier record and has to be filled now.
        if (on && OraQuery1->isActive())
            tmBasement->start();
    });
    acViewLegend = new QAction(TranslateEnText(QStringLiteral("Legenda")), this);
    acViewLegend->setObjectName(QStringLiteral("acViewLegend"));
    acViewLegend->setCheckable(true);
    acViewLegend->setChecked(true);
    connect(acViewLegend, &QAction::toggled, pnlLegend, &QWidget::setVisible);
    SetServiceCommandImages({{acInsert, TServiceCommand::Add},
                             {acCopy, TServiceCommand::Copy},
                             {acUpdate, TServiceCommand::Edit},
                             {acDelete, TServiceCommand::Delete},
                             {acEditReadOnly, TServiceCommand::View},
                             {acTemplateBody, TServiceCommand::Body},
                             {acViewBuilds, TServiceCommand::Releases},
                             {acChangeVersion, TServiceCommand::ChangeVersion},
                             {acFileOperation, TServiceCommand::FileOperations},
                             {acViewBasement, TServiceCommand::Info},
                             {acViewLegend, TServiceCommand::Legend}});
    ShowBarPictures(barTemplate);
    barTemplate->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barTemplate->addSeparator();
    barTemplate->addActions({acInsert, acCopy, acUpdate, acDelete, acEditReadOnly, acTemplateBody});
    barTemplate->addActions({acViewBuilds, acChangeVersion, acFileOperation});
    barTemplate->addSeparator();
    barTemplate->addActions({acMarked, acViewBasement, acViewLegend});
}

void TfmTemplate::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    // MoveToVersion sends the message number obtained here. The receiving window must register
    // exactly the same text to recognise it, so the string must not be translated or reworded on
    // one side alone.
    m_updateConfigsMessage = win::WindowRegistry::instance().registerWindowMessage(QStringLiteral("UpdateConfigs broadcast message"));
    TranslateServiceBars(this);
    SetupServiceGrid(pdbgrTemplate, actEventKeyDownEsc);
}

// The callbacks are added without a name, so only their position tells the rights apart; keep the
// order when adding one. Each merely stores its flag, which takes effect the next time
// UpdateActions runs.
void TfmTemplate::InitAccessList()
{
    FuncAccessList()->Add([this](bool on) { CanCopyChange = on; });
    FuncAccessList()->Add([this](bool on) { CanCreate = on; });
    FuncAccessList()->Add([this](bool on) { CanDelete = on; });
    FuncAccessList()->Add([this](bool on) { CanEditBody = on; });
    FuncAccessList()->Add([this](bool on) { CanChangeVersion = on; });
}

// Opening the query runs the record handler, which sets the actions. UpdateEditActions then adds
// what that handler leaves out, the visibility of the details panel and the focus on the grid.
void TfmTemplate::InitForm()
{
    TKivMainBaseForm::InitForm();
    OraQuery1->open();
    SetCurrentQuery(OraQuery1);
    UpdateEditActions();
}

// A details timer still running at this point does no harm: ShowBasement finds the query closed
// through HasRecords and returns.
void TfmTemplate::FormHide()
{
    TKivMainBaseForm::FormHide();
    OraQuery1->close();
}

bool TfmTemplate::HasRecords() const
{
    // The order counts: a closed query is ruled out before it is asked whether it is empty.
    return OraQuery1->isActive() && !OraQuery1->isEmpty();
}

// Looks at the current record and ignores the marks. The commands that use it are enabled only
// when there are records.
int TfmTemplate::CurrentTemplateId() const
{
    return OraQuery1->value(QStringLiteral("TEMPLATECONFIGID")).toInt();
}

// The enabling rules: by emptiness and rights first, then by marks.
void TfmTemplate::UpdateActions()
{
    const bool records = HasRecords();
    // Commands that work on one template are disabled as soon as anything is marked, since the
    // marks and the current record could then mean different templates. Deletion stays enabled
    // because it handles both cases.
    const bool marked = pdbgrTemplate->GetCount() > 0;
    acInsert->setEnabled(CanCreate);
    acEditReadOnly->setEnabled(records && !marked);
    acMarked->setEnabled(records);
    acMarked->setText(QString::number(pdbgrTemplate->GetCount()));
    acCopy->setEnabled(records && CanCopyChange && !marked);
    acUpdate->setEnabled(records && CanCopyChange && !marked);
    acDelete->setEnabled(records && CanDelete);
    // No marks means the current template and two or more mean a group, so both are allowed;
    // exactly one mark disables the command. Counts of 0, 1 and 2 give enabled, disabled and
    // enabled.
    acTemplateBody->setEnabled(records && CanEditBody && pdbgrTemplate->GetCount() != 1);
    acViewBuilds->setEnabled(records && !marked && OraQuery1->value(QStringLiteral("EXISTFILE")).toInt() == 1);
    acChangeVersion->setEnabled(records && CanChangeVersion && !marked);
    acFileOperation->setEnabled(records && !marked && hasFileOperations(OraQuery1->value(QStringLiteral("APPLICATIONTYPEID"))));
    acViewBasement->setEnabled(records);
    lblMarkSample->setVisible(marked);
}

// Meant for the moments after the list was opened or changed by a command. It moves the focus to
// the grid, which is why the scroll handler calls UpdateActions and not this method.
void TfmTemplate::UpdateEditActions()
{
    UpdateActions();
    const bool records = HasRecords();
    // An empty list hides the panel even when its option is checked, as there is no record to
    // describe.
    m_splitter->widget(1)->setVisible(records && acViewBasement->isChecked());
    pdbgrTemplate->setFocus();
}

// Called by the timer half a second after the move, when the list may have been closed or emptied
// or the panel hidden, so both are checked again. It shows the record that is current now, not the
// one that started the timer.
void TfmTemplate::ShowBasement()
{
    if (!HasRecords() || !pnlBasement->isVisible())
        return;
    edDateCreate->setText(rtl::dateTimeText(OraQuery1->value(QStringLiteral("DATECREATE")).toDateTime()));
    reTemplateDesc->setPlainText(OraQuery1->value(QStringLiteral("TEMPLATECONFIGDESC")).toString());
    reAppDesc->setPlainText(OraQuery1->value(QStringLiteral("APPDESC")).toString());
}

// The values are passed by position: 0 is the template number, 3 the creation date, 7 the version
// number. The edit dialog receives this list as its Record, so a changed order here must be
// matched there.
QVariantList TfmTemplate::CurrentRecord() const
{
    QVariantList record;
    for (const char *field : {"TEMPLATECONFIGID", "TEMPLATECONFIGNAME", "TEMPLATECONFIGDESC", "DATECREATE", "APPNAME",
                              "APPDESC", "APPVERSION", "APPLICATIONVERSIONID"})
        record << OraQuery1->value(QString::fromLatin1(field));
    return record;
}

// Serves all four modes. Creation starts without a record, while the others copy the current one
// and stop when there is none. The unique_ptr deletes the dialog at the end of the call although
// it has this form as owner, so dialogs do not pile up.
void TfmTemplate::EditTemplate(int Mode)
{
    std::unique_ptr<TfmTemplateEdit> dialog(CreateForm<TfmTemplateEdit>(this, FormShema(), FormSession()));
    if (Mode != TfmTemplateEdit::ModeCreate) {
        if (!HasRecords())
            return;
        dialog->Record = CurrentRecord();
    }
    dialog->ViewOnly = Mode == TfmTemplateEdit::ModeView;
    dialog->CopyMode = Mode == TfmTemplateEdit::ModeCopy;
    if (win::Dialogs::instance().exec(dialog.get()) == QDialog::Accepted) {
        // The refresh comes first, because a template just created can be located only once the
        // list contains it. The number is read from the dialog after it closes, not from the
        // record that was current before.
        OraQuery1->refresh();
        LocateTemplate(dialog->TemplateId);
    }
    UpdateEditActions();
}

void TfmTemplate::LocateTemplate(int TemplateId)
{
    OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), TemplateId);
}

// The database function answers with a number, and anything but 0 means yes. A null answer
// converts to 0 and counts as no configurations.
bool TfmTemplate::HasConfigurations(int TemplateId)
{
    return db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_Template.f_ExistConfig"),
                                QVariantMap{{QStringLiteral("ACONFIG"), TemplateId}})
               .toInt()
        != 0;
}

// An error of the procedure passes through to acDeleteExecute, which does not catch it. The loop
// over the marks then stops, and the templates it has not reached keep their marks.
void TfmTemplate::DeleteTemplate(int TemplateId)
{
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_Template.p_DelTemplate"),
                         QVariantMap{{QStringLiteral("AID"), TemplateId}});
}

// Marked templates with configurations are skipped and stay marked; a single one is
// refused with a message. Nothing is committed here.
void TfmTemplate::acDeleteExecute()
{
    if (win::Dialogs::instance().messageBox(this, tr_(u"Удалить шаблоны?"), tr_(u"Удаление записи"),
                                            win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
        != int(win::DialogAnswer::Yes))
        return;
    if (pdbgrTemplate->GetCount() > 0) {
        // Goes from the last mark down because DeleteMark shortens the list. With marks 0, 1 and
        // 2, removing 0 first would move the old 1 to index 0, and an upward loop would step over
        // it.
        for (int n = pdbgrTemplate->GetCount() - 1; n >= 0; --n) {
            const int id = pdbgrTemplate->Mark()->entry(n).values().value(0).toInt();
            if (HasConfigurations(id))
                continue;
            DeleteTemplate(id);
            pdbgrTemplate->DeleteMark(n);
        }
    } else {
        const int id = CurrentTemplateId();
        if (HasConfigurations(id)) {
            QString text = tr_(u"Удаление шаблона № %s \"%s\" невозможно, т.к. есть конфигурации, основанные на нем!");
            // Each pass replaces the first "%s" still left, so the number must come before the
            // name. Template 12 named Base gives № 12 "Base". A translation with fewer
            // placeholders is left as it is for the values that find no place.
            for (const QString &value : {QString::number(id), OraQuery1->value(QStringLiteral("TEMPLATECONFIGNAME")).toString()})
                if (const int at = text.indexOf(QStringLiteral("%s")); at >= 0)
                    text.replace(at, 2, value);
            ShowText(text, tr_(u"Ошибка"), 1);
            return;
        }
        DeleteTemplate(id);
    }
    OraQuery1->refresh();
    UpdateEditActions();
}

// Inverts the marks: of five records with two marked, the other three are marked afterwards. The
// mark calls take no record argument and act on the current one, so the query itself is moved
// through the list and its cursor ends up past the last record.
void TfmTemplate::acMarkedExecute()
{
    if (!HasRecords())
        return;
    for (OraQuery1->first(); !OraQuery1->isEof(); OraQuery1->next()) {
        const int index = pdbgrTemplate->IndexMark();
        if (index >= 0)
            pdbgrTemplate->DeleteMark(index);
        else
            pdbgrTemplate->AddMark();
    }
    UpdateActions();
}

// Marked templates are edited together only when they share one version.
void TfmTemplate::acTemplateBodyExecute()
{
    const QString id = QStringLiteral("TEMPLATECONFIGID");
    const QString version = QStringLiteral("APPLICATIONVERSIONID");
    // Without marks the current template is edited under its own name, and the empty group tells
    // EditTemplateBody that it is a single one.
    if (pdbgrTemplate->GetCount() == 0) {
        EditTemplateBody(OraQuery1->value(id).toInt(), OraQuery1->value(QStringLiteral("TEMPLATECONFIGNAME")).toString(),
                         OraQuery1->value(version).toInt(), {});
        return;
    }
    QList<qint32> group;
    int groupVersion = 0;
    // GoToMark makes the marked record current, so the values read after it belong to that
    // template. The walk runs backwards, so marks 0, 1 and 2 enter the group as 2, 1, 0, and
    // group.last() is the template marked at index 0.
    for (int n = pdbgrTemplate->GetCount() - 1; n >= 0; --n) {
        pdbgrTemplate->GoToMark(n);
        const int markVersion = OraQuery1->value(version).toInt();
        // The first template visited has nothing to be compared with and sets the version. With
        // versions 7, 7 and 9 at marks 0, 1 and 2, the walk starts with 9, meets 7 at mark 1 and
        // stops with the message before an editor opens.
        if (!group.isEmpty() && markVersion != groupVersion) {
            ShowText(tr_(u"Для группового редактирования выбранные шаблоны") + QStringLiteral("\n\r")
                         + tr_(u"должны принадлежать одной версии приложения"),
                     tr_(u"Шаблоны конфигурации"), 1);
            return;
        }
        groupVersion = markVersion;
        group << OraQuery1->value(id).toInt();
    }
    EditTemplateBody(group.last(), QString(), groupVersion, group);
}

void TfmTemplate::EditTemplateBody(int TemplateId, const QString &Name, int VersionId, const QList<qint32> &GroupIds)
{
    std::unique_ptr<TfmTemplateBodyEdit> editor(CreateForm<TfmTemplateBodyEdit>(nullptr, FormShema(), FormSession()));
    editor->TemplateId = TemplateId;
    editor->VersionId = VersionId;
    editor->GroupIds = GroupIds;
    editor->KeepFormCaption();
    editor->setWindowTitle(GroupIds.isEmpty() ? tr_(u"Шаблон") + QStringLiteral(" \"%1\"").arg(Name)
                                              : tr_(u"Группа шаблонов"));
    // Cleared just before the dialog runs, since this flag and not the dialog's result decides
    // below whether anything was saved.
    editor->Saved = false;
    win::Dialogs::instance().exec(editor.get());
    if (!editor->Saved)
        return;
    // A single template is wrapped in a list so that both cases share the loop: template 12 gives
    // one call, a group of three gives three. The call is made only after a save.
    for (qint32 templateId : GroupIds.isEmpty() ? QList<qint32>{TemplateId} : GroupIds)
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_HELPERS.p_SetConfigCacheStatus"),
                             QVariantMap{{QStringLiteral("ATEMPLATE"), templateId}});
}

void TfmTemplate::acViewBuildsExecute()
{
    // The values go by position in the same layout as picker->Param in SelectBuild: the build,
    // which is left empty here, then the version, the application's name, the version text and 0.
    ShowBuildList({QVariant(), OraQuery1->value(QStringLiteral("APPLICATIONVERSIONID")),
                   OraQuery1->value(QStringLiteral("APPNAME")), OraQuery1->value(QStringLiteral("APPVERSION")), 0},
                  OraQuery1->session(), FormShema());
}

// A version with several builds asks which one; with one or none no build is passed.
bool TfmTemplate::SelectBuild(int Version, QVariant &Build)
{
    std::unique_ptr<TfmSelectBuild_Delete> picker(CreateForm<TfmSelectBuild_Delete>(this, FormShema(), FormSession()));
    picker->Mode = TfmSelectBuild_Delete::ModePick;
    picker->Param = {QVariant(), Version, OraQuery1->value(QStringLiteral("APPNAME")), QVariant(), 0};
    picker->SetListFilter(Version, 0);
    // The list must be filtered and open before BuildCount is asked, as the count decides whether
    // the picker is shown at all.
    picker->qBuilds->open();
    if (picker->BuildCount() <= 1)
        return true;
    // Cancelling returns false, which makes acChangeVersionExecute stop before the template is
    // moved. That differs from the return above, where Build stays empty and the move goes ahead.
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return false;
    Build = picker->Param.value(0);
    return true;
}

// The configurations window refreshes its list when told, before the send returns.
bool TfmTemplate::MoveToVersion(int TemplateId, int Version, const QVariant &Build)
{
    std::unique_ptr<TGIFFrm> wait(ShowGIF(tr_(u"Идет обновление версии приложения.")));
    try {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TEMPLATECOMPARE.P_TEMPLATECOMPARE"),
                             QVariantMap{{QStringLiteral("LAST_TEMPLID"), TemplateId},
                                         {QStringLiteral("NEW_VERSIONID"), Version},
                                         {QStringLiteral("ABUILDID"), Build}});
        // Kept inside the try block, so a failed refresh also counts as a failed update and the
        // commit below is not reached.
        OraQuery1->refresh();
    } catch (const std::exception &e) {
        // The wait window is taken down before the message is shown; otherwise it would stay up
        // until the user has answered.
        wait.reset();
        writeLog(objectName() + QStringLiteral(": ") + ExceptionText(e));
        ShowText(tr_(u"Выполнить обновление не удалось."), tr_(u"Шаблоны конфигурации"), 2);
        return false;
    }
    wait.reset();
    // Committed before the configurations window is told to refresh, so that what it reads already
    // includes the new version.
    FormSession()->commit();
    win::WindowRegistry &windows = win::WindowRegistry::instance();
    // The configurations window by its class: its caption is translated and may change.
    if (const auto configurations = windows.findWindow(QStringLiteral("TfmConfiguration"), QString()))
        windows.sendMessage(configurations, m_updateConfigsMessage, 0, 0);
    ShowText(tr_(u"Обновление версии приложения успешно завершено."), tr_(u"Обновление версии приложения"), 2);
    return true;
}

void TfmTemplate::acChangeVersionExecute()
{
    // Remembered before the move, because MoveToVersion refreshes the list and the current record
    // may be another one afterwards; LocateTemplate uses this number to return to the template.
    const int templateId = CurrentTemplateId();
    const int current = OraQuery1->value(QStringLiteral("APPLICATIONVERSIONID")).toInt();
    qint32 version = 0;
    QString versionText;
    // The application's name stands apart from the word before it, as in the application picker.
    const QString caption = tr_(u"Версии") + QLatin1Char(' ') + OraQuery1->value(QStringLiteral("APPNAME")).toString();
    const bool chosen = TfmSelectAppVer::Choose(this, FormShema(), FormSession(), OraQuery1->value(QStringLiteral("APPID")).toInt(),
                                                caption, version, versionText, current);
    QVariant build;
    // The conditions run from left to right, and each starts only if the one before succeeded: a
    // version is chosen, then a build if needed, then the template is moved. A cancel in either
    // dialog leaves the template as it was.
    if (chosen && SelectBuild(version, build) && MoveToVersion(templateId, version, build))
        LocateTemplate(templateId);
    RefreshLayout();
}

// The list's work is committed before the dialog opens, so that its OK and Cancel commit
// or undo exactly what was done in it.
void TfmTemplate::OpenFileOperations()
{
    const int templateId = CurrentTemplateId();
    const int version = OraQuery1->value(QStringLiteral("APPLICATIONVERSIONID")).toInt();
    FormSession()->commit();
    std::unique_ptr<TfFileOperation> dialog(CreateForm<TfFileOperation>(nullptr, FormShema(), FormSession()));
    dialog->TemplateId = templateId;
    dialog->AppVersionId = version;
    try {
        // The list is opened here, before the dialog is shown, so a failure to read it means that
        // no dialog appears.
        dialog->ospGetFileOperation->setParamValue(QStringLiteral("ATEMPLATE"), templateId);
        dialog->ospGetFileOperation->open();
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("error on open ospGetFileOperation ") + ExceptionText(e) + QStringLiteral("ATemplate = ")
                 + QString::number(templateId));
        // Rethrown after logging, so acFileOperationExecute ends the command and logs the error
        // again; the template number stands only in the entry made here.
        throw;
    }
    // The dialog was given the form's own session, so this commit or rollback covers the work done
    // inside it.
    if (win::Dialogs::instance().exec(dialog.get()) == QDialog::Accepted)
        FormSession()->commit();
    else
        FormSession()->rollback();
}

void TfmTemplate::acFileOperationExecute()
{
    // Errors of the file operations end here in the log and do not reach the guarded wrapper
    // around the command.
    try {
        OpenFileOperations();
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("Error by work with module\r") + ExceptionText(e));
    }
}
