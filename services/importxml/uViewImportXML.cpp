/*
 * Shows applications and the versions of the selected one in two linked lists, and starts imports,
 * release viewing and version deletion from them. The constructor builds the queries, grids,
 * actions and bars; the queries are opened when the window is shown, by which time the access
 * flags must be set. Control runs down a chain: a move in qApplication reopens qVersion with the
 * new key, and that reopens qBuild and refreshes the action states. Commands started from actions
 * pass through guarded, and the import and delete commands reload the lists so that the chain runs
 * again.
 */
#include "uViewImportXML.h"

#include "uImportXMLForm.h"
#include "uSelectBuild_Delete.h"

#include "uComFunctions.h"
#include "uFormImages.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"
#include "uServiceLegend.h"
#include "uServiceCommandImages.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "delphiformat.h"
#include "dialogs.h"
#include "field.h"
#include "session.h"
#include "systemfolders.h"
#include "storedproc.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <tuple>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The pointers refer to string literals, so copies of a specification stay valid after the local
// arrays in buildForm are gone.
struct ColumnSpec
{
    const char *field;
    const char *caption;
    int width;
};

// An integer of a key field; -1 when the text is no number, so that nothing matches.
int keyOf(const QVariant &value)
{
    bool ok = false;
    // Going through text lets a key arrive as a number or a string: " 42 " gives 42. A null value
    // becomes empty text and gives -1, as does 3000000000, which does not fit an int.
    const int id = value.toString().trimmed().toInt(&ok);
    return ok ? id : -1;
}

QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfmViewImportXML::TfmViewImportXML(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                                   TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    buildForm();
}

// The file dialogs may have changed the current folder; the host loads its modules by
// paths relative to the program's folder.
TfmViewImportXML::~TfmViewImportXML()
{
    QDir::setCurrent(win::programFolder());
}

// Runs while the form's members are destroyed, before the QWidget base deletes the remaining
// children. Deleting a grid also takes it off its parent, so it is not deleted twice. Members go
// in reverse order of declaration: the guard has to be declared after the two data sources if the
// grids are to go before the sources they point to.
TfmViewImportXML::GridGuard::~GridGuard()
{
    qDeleteAll(grids);
}

// The grid is registered with the guard, which deletes it. The source is passed as a plain pointer
// and stays owned by the form.
TPlusDBGrid *TfmViewImportXML::addGrid(QWidget *parent, const char *name, db::DataSource *source)
{
    auto *grid = new TPlusDBGrid(parent);
    m_gridGuard.grids << grid;
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    return grid;
}

void TfmViewImportXML::buildForm()
{
    setObjectName(QStringLiteral("fmViewImportXML"));
    qApplication = new TOraQuery(this, QStringLiteral("qApplication"));
    qApplication->setSql(QStringLiteral("SELECT APPNAME, APPDESC, APPID, APPLICATIONTYPEID FROM &shema.V_APP &ORDER &FIELD"));
    // The two macros turn the tail of the query into ORDER BY APPID. Keeping the field separate
    // allows another sort order without touching the statement.
    qApplication->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qApplication->setMacro(QStringLiteral("FIELD"), QStringLiteral("APPID"));
    qVersion = new TOraQuery(this, QStringLiteral("qVersion"));
    // NF and NFP are selected as empty columns to give the grid two fields to hang its picture
    // columns on. What is drawn there comes from EXISTAPPBUILD and EXISTPARAM.
    qVersion->setSql(QStringLiteral("SELECT APPLICATIONVERSIONID, APPVER, DATECREATE, APPID, EXISTAPPBUILD, APPVERSION, "
                                    "EXISTPARAM, '' AS NF, '' AS NFP FROM &shema.V_AppVersion_IsBuild "
                                    "WHERE AppID = :ID &ORDER &FIELD"));
    qVersion->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qVersion->setMacro(QStringLiteral("FIELD"), QStringLiteral("ApplicationVersionID"));
    // The same key that followApplication uses when there is no application, so the query can be
    // opened before one is selected.
    qVersion->setParamValue(QStringLiteral("ID"), -1);
    // Has no grid of its own: it holds the builds of the current version for deleteBuildsOf to
    // work through.
    qBuild = new TOraQuery(this, QStringLiteral("qBuild"));
    qBuild->setSql(QStringLiteral("SELECT AppBuildID FROM &shema.v_AppBuild WHERE AppVerID = :ID ORDER BY AppBuildID"));
    qBuild->setParamValue(QStringLiteral("ID"), -1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *lists = new QSplitter(Qt::Horizontal, splitter);
    m_appSource = std::make_unique<db::DataSource>(qApplication);
    m_versionSource = std::make_unique<db::DataSource>(qVersion);
    pdbgrApplication = addGrid(lists, "pdbgrApplication", m_appSource.get());
    pdbgrApplicationVersion = addGrid(lists, "pdbgrApplicationVersion", m_versionSource.get());
    const ColumnSpec appColumns[] = {{"APPID", "#", 30}, {"APPNAME", "Nazvanie", 78}, {"APPDESC", "Opisanie", 361}};
    const ColumnSpec versionColumns[] = {
        {"APPVER", "Versija", 120}, {"DATECREATE", "Data", 120}, {"NF", "PO", 30}, {"NFP", "Parametry", 110}};
    // The column arrays have different lengths, three and four, and so different types; copying
    // them into lists lets one loop serve both grids.
    for (const auto &[grid, columns] :
         {std::pair{pdbgrApplication, QList<ColumnSpec>(std::begin(appColumns), std::end(appColumns))},
          std::pair{pdbgrApplicationVersion, QList<ColumnSpec>(std::begin(versionColumns), std::end(versionColumns))}}) {
        for (const ColumnSpec &c : columns) {
            TPlusDBColumn *column = grid->addColumn(QLatin1String(c.field));
            column->setCaption(TranslateEnText(QLatin1String(c.caption)));
            column->setWidth(c.width);
        }
    }
    pdbgrApplicationVersion->OnDrawColumnCell = [this](QObject *, TGridCanvas &canvas, const QRect &rect, int,
                                                       TPlusDBColumn *column, TGridDrawState) {
        if (column && column->FieldName() == QLatin1String("NF"))
            drawMarks(canvas.painter, rect, "EXISTAPPBUILD");
        else if (column && column->FieldName() == QLatin1String("NFP"))
            drawMarks(canvas.painter, rect, "EXISTPARAM");
    };

    gbDescription = new QGroupBox(splitter);
    gbDescription->setObjectName(QStringLiteral("gbDescription"));
    auto *form = new QVBoxLayout(gbDescription);
    auto *laAppDesc = new QLabel(QStringLiteral("Opisanie prilozhenija"), gbDescription);
    laAppDesc->setObjectName(QStringLiteral("laAppDesc"));
    edAppDesc = readOnlyEdit(gbDescription, "edAppDesc");
    auto *laVersionDesc = new QLabel(QStringLiteral("Opisanie versii"), gbDescription);
    laVersionDesc->setObjectName(QStringLiteral("laVersionDesc"));
    edVersionDesc = readOnlyEdit(gbDescription, "edVersionDesc");
    for (QWidget *w : std::initializer_list<QWidget *>{laAppDesc, edAppDesc, laVersionDesc, edVersionDesc})
        form->addWidget(w);
    // Extra height goes to the lists. The description pane cannot be dragged shut, so its
    // visibility stays in step with the acViewDescr toggle.
    splitter->setStretchFactor(0, 1);
    splitter->setCollapsible(1, false);

    laLegend = new QWidget(this);
    laLegend->setObjectName(QStringLiteral("laLegend"));
    auto *legend = new QHBoxLayout(laLegend);
    legend->setContentsMargins(0, 0, 0, 0);
    // Uses the same state pictures as drawMarks, so the legend matches what the version grid
    // shows.
    for (const auto &[available, text] : {std::pair{true, "PO/Parametry dostupny"}, std::pair{false, "PO/Parametry nedostupny"}})
        AddLegendPicture(legend, ServiceStateImage(available).pixmap(16, 16), QString::fromLatin1(text));
    legend->addStretch();
    // The cast is unchecked: it relies on the form base having installed a QVBoxLayout.
    auto *box = static_cast<QVBoxLayout *>(layout());
    // Positions are relative to the moment of insertion. createToolBars later inserts at 0 as
    // well, which leaves the order bars, lists, legend from top to bottom.
    box->insertWidget(0, splitter, 1);
    box->insertWidget(1, laLegend);

    // Opening and scrolling share a handler, so the dependent data follows both a reload and a
    // change of row. The handlers may run twice for one user action and have to tolerate that;
    // they simply reload.
    qApplication->setAfterScroll([this](db::DataSet &) { followApplication(); });
    qApplication->setAfterOpen([this](db::DataSet &) { followApplication(); });
    qVersion->setAfterScroll([this](db::DataSet &) { followVersion(); });
    qVersion->setAfterOpen([this](db::DataSet &) { followVersion(); });
    // A double click does not go through acViewRelease and ignores whether that action is enabled,
    // which is why acViewReleaseExecute checks for a version itself.
    connect(pdbgrApplicationVersion, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { acViewReleaseExecute(); }); });
    // Needs gbDescription and laLegend, which the toggles are connected to, and has to come before
    // createToolBars, which puts the finished actions on the bars.
    createActions();
    createToolBars();
}

void TfmViewImportXML::createActions()
{
    // Adding the action to the window makes its shortcut work without a menu, and puts it in the
    // list that FormCreate translates. A null run is for the toggles, which are connected to their
    // panels separately.
    const auto make = [this](const char *name, const char *text, const QKeySequence &key, void (TfmViewImportXML::*run)()) {
        auto *action = new QAction(QString::fromUtf8(text), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        addAction(action);
        if (run)
            connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    acLoadParam = make("acLoadParam", "Zagruzka parametrov", QKeySequence(Qt::CTRL | Qt::Key_P),
                       &TfmViewImportXML::acLoadParamExecute);
    acLoadPO = make("acLoadPO", "Zagruzka PO", QKeySequence(Qt::CTRL | Qt::Key_L), &TfmViewImportXML::acLoadPOExecute);
    acDelVersion = make("acDelVersion", "Udalenie versii", QKeySequence(Qt::Key_Delete),
                        &TfmViewImportXML::acDelVersionExecute);
    acViewRelease = make("acViewRelease", "Prosmotr relizov", {}, &TfmViewImportXML::acViewReleaseExecute);
    acViewDescr = make("acViewDescr", "Dopolnitel'naja informatsija", {}, nullptr);
    acViewLegend = make("acViewLegend", "Legenda", {}, nullptr);
    SetServiceCommandImages({{acLoadParam, TServiceCommand::LoadParamFile},
                             {acLoadPO, TServiceCommand::LoadSoftware},
                             {acDelVersion, TServiceCommand::Delete},
                             {acViewRelease, TServiceCommand::Releases},
                             {acViewDescr, TServiceCommand::Info},
                             {acViewLegend, TServiceCommand::Legend}});
    for (QAction *toggle : {acViewDescr, acViewLegend}) {
        // Checked before the toggled signals are connected, matching panels that start out
        // visible; later changes show or hide them.
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    connect(acViewDescr, &QAction::toggled, gbDescription, &QWidget::setVisible);
    connect(acViewLegend, &QAction::toggled, laLegend, &QWidget::setVisible);
    // With this policy a grid's menu is made of the actions added to that grid, not of those added
    // to the window.
    for (TPlusDBGrid *grid : {pdbgrApplication, pdbgrApplicationVersion})
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Comes last in the list, so actions added to the grid afterwards appear below the line.
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    pdbgrApplicationVersion->addActions({acLoadParam, acLoadPO, acDelVersion, acViewRelease, separator});
}

void TfmViewImportXML::createToolBars()
{
    const auto bar = [this](const char *name, const char *caption, const QList<QAction *> &actions) {
        auto *toolBar = new QToolBar(this);
        toolBar->setObjectName(QLatin1String(name));
        ShowBarPictures(toolBar);
        toolBar->setWindowTitle(QLatin1String(caption));
        toolBar->addActions(actions);
        return toolBar;
    };
    // Each list has its own navigation: the actions move the list they belong to.
    const auto navigation = [this](TOraQuery *query, const char *prefix) {
        QList<QAction *> actions;
        // Pictures and hints as the form base's own navigation: its images 3 to 7.
        const std::tuple<const char *, void (db::DataSet::*)(), int, const char16_t *> steps[] = {
            {"First", &db::DataSet::first, 3, u"На первую запись"},
            {"Prior", &db::DataSet::prior, 4, u"На предыдущую запись"},
            {"Next", &db::DataSet::next, 5, u"На следующую запись"},
            {"Last", &db::DataSet::last, 6, u"На последнюю запись"},
            {"Refresh", &db::DataSet::refresh, 7, u"Обновить данные"}};
        for (const auto &[name, step, image, hint] : steps) {
            auto *action = new QAction(FormBaseImage(image), tr_(hint), this);
            action->setObjectName(QLatin1String(prefix) + QLatin1String(name));
            // The step is captured by an initialiser because C++17 does not allow a structured
            // binding to be captured directly. Query and step are copied, since the loop variables
            // are gone when the action fires.
            connect(action, &QAction::triggered, this, [this, query, step = step] {
                guarded([query, step] {
                    // A query that is not open is left alone, so a press does nothing instead of
                    // moving or refreshing a closed set.
                    if (query->isActive())
                        (query->*step)();
                });
            });
            actions << action;
        }
        return actions;
    };
    auto *bars = new QWidget(this);
    auto *row = new QHBoxLayout(bars);
    row->setContentsMargins(0, 0, 0, 0);
    // The prefix keeps object names apart: the first step becomes acAppFirst here and acVerFirst
    // on the versions bar.
    row->addWidget(bar("barApplications", "Navigatsija po prilozhenijam", navigation(qApplication, "acApp")));
    row->addWidget(bar("barVersions", "Navigatsija po versijam prilozhenij", navigation(qVersion, "acVer")));
    row->addWidget(bar("barData", "Manipuljatsija dannymi", {acLoadParam, acLoadPO, acDelVersion, acViewRelease}));
    row->addWidget(bar("barSettings", "Nastrojka", {acViewDescr, acViewLegend}));
    row->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bars);
}

// The callbacks are added without a name or number, so their position is what tells one right from
// another. Keep the order, and add a new right at the end.
void TfmViewImportXML::InitAccessList()
{
    FuncAccessList()->Add([this](bool on) { CanLoadParam = on; });
    FuncAccessList()->Add([this](bool on) { CanLoadSoft = on; });
    FuncAccessList()->Add([this](bool on) { CanChooseAnyFile = on; });
    FuncAccessList()->Add([this](bool on) { CanDeleteVersion = on; });
    FuncAccessList()->Add([this](bool on) { CanDeleteBuild = on; });
    FuncAccessList()->Add([this](bool on) { CanDeleteBuildAllVersions = on; });
}

void TfmViewImportXML::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    SetAplTranslation(true);
    TranslateServiceBars(this);
    SetupServiceGrid(pdbgrApplication, actEventKeyDownEsc);
    SetupServiceGrid(pdbgrApplicationVersion, actEventKeyDownEsc);
    // Covers the actions added to the window by make. The navigation actions are merely its
    // children and are not in this list; their hints were translated when they were created.
    for (QAction *action : actions())
        action->setText(TranslateEnText(action->text()));
}

void TfmViewImportXML::FormShow()
{
    TKivMainBaseForm::FormShow();
    // The checks let the window be shown again without reloading lists that are already open.
    if (!qApplication->isActive())
        qApplication->open();
    // Opening qApplication runs followApplication, which opens qVersion too, so this normally
    // finds it active.
    if (!qVersion->isActive())
        qVersion->open();
    // The import rights do not depend on the selected row, so they are applied here, while
    // UpdateActions handles the actions that need a version.
    acLoadParam->setEnabled(CanLoadParam);
    acLoadPO->setEnabled(CanLoadSoft);
    pdbgrApplicationVersion->setFocus();
    UpdateActions();
}

// Null and text that is no number convert to 0 and count as not available: 1 gives 20, while 0 and
// null give 21.
int TfmViewImportXML::AvailabilityImage(const QVariant &Exists)
{
    return Exists.toInt() != 0 ? 20 : 21;
}

// Paints the state picture for one cell of the version grid, from a field other than the one the
// column shows. It does nothing when the cell belongs to no row or the query lacks the field.
void TfmViewImportXML::drawMarks(QPainter *painter, const QRect &rect, const char *field)
{
    const int row = pdbgrApplicationVersion->indexAt(rect.center()).row();
    db::Field *f = qVersion->findField(QLatin1String(field));
    if (!painter || row < 0 || !f)
        return;
    // Grid rows count from 0 and records from 1, so row 0 reads record 1. The value is read by
    // number because moving qVersion would run followVersion in the middle of painting. Comparing
    // with 20 turns the image number back into a yes or no.
    const QPixmap image = ServiceStateImage(AvailabilityImage(qVersion->valueAt(row + 1, f->index())) == 20).pixmap(16, 16);
    // Half the picture's size is taken off the centre: in a cell 30 wide starting at 0 the centre
    // is 14, so a picture 16 wide starts at 6.
    painter->drawPixmap(rect.center() - QPoint(image.width() / 2, image.height() / 2), image);
}

// First link of the chain. With no current application the description is cleared and the key
// becomes -1, which empties the version list instead of leaving the previous application's
// versions on view.
void TfmViewImportXML::followApplication()
{
    const bool any = qApplication->isActive() && !qApplication->isEmpty();
    edAppDesc->setText(any ? qApplication->value(QStringLiteral("APPDESC")).toString() : QString());
    qVersion->close();
    qVersion->setParamValue(QStringLiteral("ID"), any ? keyOf(qApplication->value(QStringLiteral("APPID"))) : -1);
    // Opening triggers followVersion, which brings the builds and the actions up to date, so
    // nothing more is needed here.
    qVersion->open();
}

// Keeps qBuild on the current version, which deleteBuildsOf relies on. The actions are updated
// last, also when the list has become empty.
void TfmViewImportXML::followVersion()
{
    edVersionDesc->setText(hasVersion() ? qVersion->value(QStringLiteral("APPVER")).toString() : QString());
    qBuild->close();
    qBuild->setParamValue(QStringLiteral("ID"),
                          hasVersion() ? keyOf(qVersion->value(QStringLiteral("APPLICATIONVERSIONID"))) : -1);
    qBuild->open();
    UpdateActions();
}

bool TfmViewImportXML::hasVersion() const
{
    return qVersion->isActive() && !qVersion->isEmpty();
}

// Viewing needs a version but no right here; the rights to delete builds are handed to the release
// list when it is opened.
void TfmViewImportXML::UpdateActions()
{
    acViewRelease->setEnabled(hasVersion());
    acDelVersion->setEnabled(hasVersion() && CanDeleteVersion);
}

std::unique_ptr<TfmImportXML> TfmViewImportXML::createImport(const QString &caption)
{
    // The form is both a child of this window and held by the pointer. Destroying it through the
    // pointer removes it from its parent, so it is not deleted again. The rights are passed on in
    // full, and each caller then switches off the kind of import it does not offer.
    std::unique_ptr<TfmImportXML> import(CreateForm<TfmImportXML>(this, FormShema(), FormSession()));
    import->setWindowTitle(caption);
    import->KeepFormCaption();
    import->ParamAllowed = CanLoadParam;
    import->SoftAllowed = CanLoadSoft;
    import->AnyFileAllowed = CanChooseAnyFile;
    return import;
}

void TfmViewImportXML::showFatalError()
{
    win::Dialogs::instance().messageDlg(
        tr_(u"Во время работы произошла фатальная ошибка.\r\nЕсли пропало соединение с сервером БД, то восстановите его и \r\nпереподключитесь, используя функционал ")
            + QStringLiteral("\"Изменение соединения\"."),
        win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
}

// Back on the application of the last import; when it is not there (the import was
// undone), on the application that was current before.
void TfmViewImportXML::refreshAt(int AppId)
{
    // Read before closing, while the current row is still available. It stays invalid if the query
    // was not open, and then there is no row to return to.
    const QVariant before = qApplication->isActive() ? qApplication->value(QStringLiteral("APPID")) : QVariant();
    qApplication->close();
    qApplication->open();
    if (!qApplication->locate(QStringLiteral("APPID"), AppId) && before.isValid())
        qApplication->locate(QStringLiteral("APPID"), before);
    // Called outright so that the versions are reread for the row finally chosen, whether or not
    // locate had to move.
    followApplication();
}

void TfmViewImportXML::acLoadParamExecute()
{
    std::unique_ptr<TfmImportXML> import = createImport(tr_(u"Загрузка файла параметров"));
    import->SoftAllowed = false;
    try {
        import->acImportParamExecute();
    } catch (const std::exception &e) {
        // Errors are handled here rather than passed to guarded. The early return destroys the
        // import form and leaves the lists as they were.
        writeLog(QStringLiteral("TfmViewImportXML.acLoadParamExecute: ") + ExceptionText(e));
        showFatalError();
        return;
    }
    // The import has already started without its window, which is shown only if something is still
    // pending.
    if (import->IsPending())
        win::Dialogs::instance().exec(import.get());
    // The key must be read before reset destroys the form; the lists are then reloaded with the
    // import window gone.
    const int appId = import->AppId();
    import.reset();
    refreshAt(appId);
}

// Errors of the software import reach the window's error handling, after the import
// window is gone; the lists then stay as they were.
void TfmViewImportXML::acLoadPOExecute()
{
    std::unique_ptr<TfmImportXML> import = createImport(tr_(u"Загрузка файла ПО"));
    import->ParamAllowed = false;
    import->acImportSoftExecute();
    // Without a chosen file the window is not shown, but the lists are still reloaded, and
    // refreshAt falls back to the earlier application if the key is not found.
    if (import->SoftFileChosen)
        win::Dialogs::instance().exec(import.get());
    const int appId = import->AppId();
    import.reset();
    refreshAt(appId);
}

void TfmViewImportXML::acViewReleaseExecute()
{
    const QVariant version = hasVersion() ? qVersion->value(QStringLiteral("APPLICATIONVERSIONID")) : QVariant();
    if (version.isNull() || version.toString().isEmpty()) {
        win::Dialogs::instance().messageBox(this, tr_(u"Укажите версию приложения!"), tr_(u"Версия"),
                                            win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconWarning);
        return;
    }
    ShowBuildDeleteList({QVariant(), version, qApplication->value(QStringLiteral("APPNAME")),
                         qVersion->value(QStringLiteral("APPVERSION")), 0},
                        FormSession(), FormShema(), CanDeleteBuildAllVersions, CanDeleteBuild);
    // Builds may have been deleted in the release list, so the versions are reread to bring their
    // availability marks up to date.
    qVersion->refresh();
    pdbgrApplicationVersion->setFocus();
}

// Each build goes in a commit of its own; a failed one is reported and the rest go on.
bool TfmViewImportXML::deleteBuildsOf(int VersionId)
{
    const QString caption = tr_(u"Удаление версии");
    if (win::Dialogs::instance().messageBox(
            this, tr_(u"Выбранная версия включает в себя один или несколько релизов! \r\nУдалить вместе с релизами ?"),
            caption, win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconWarning)
        != int(win::DialogAnswer::Yes))
        return false;
    // VersionId has to be the current version, as qBuild holds that one's builds. The count is
    // taken once because the query is reopened in the loop, and it bounds the number of passes
    // even when a deletion fails. With builds 11, 12 and 13, successful passes take 11, then 12,
    // then 13, each being first after the reopen.
    const int builds = qBuild->recordCount();
    for (int i = 0; i < builds; ++i) {
        try {
            qBuild->first();
            db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_EXPORTXML.P_DELAPPBUILD"),
                                 QVariantMap{{QStringLiteral("ABUILD"), qBuild->value(QStringLiteral("APPBUILDID"))},
                                             {QStringLiteral("AVERSION"), VersionId}});
        } catch (const std::exception &e) {
            writeLog(QStringLiteral("TfmViewImportXML.acDelVersionExecute: ") + ExceptionText(e));
            win::Dialogs::instance().showInformation(tr_(u"Во время удаления произошел сбой!"), this);
        }
        FormSession()->commit();
        qBuild->close();
        qBuild->open();
    }
    // True means that the user agreed, not that every build is gone; false comes solely from a
    // refusal.
    return true;
}

void TfmViewImportXML::deleteVersion(int VersionId)
{
    const QString caption = tr_(u"Удаление версии");
    const auto inform = [&](const char16_t *text) {
        win::Dialogs::instance().messageBox(this, tr_(text), caption,
                                            win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
    };
    try {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_EXPORTXML.P_DELAPPVERSION"),
                             QVariantMap{{QStringLiteral("AVERSION"), VersionId}});
        // The commit is inside the try block, so a failure here is reported as a failed deletion
        // and the success message is not reached.
        FormSession()->commit();
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TfmViewImportXML.acDelVersionExecute: ") + ExceptionText(e));
        inform(u"Во время удаления произошел сбой!");
        return;
    }
    // Reopening also runs followVersion, so the description and builds no longer belong to the
    // deleted version when the message appears.
    qVersion->close();
    qVersion->open();
    inform(u"Версия удалена успешно!");
}

void TfmViewImportXML::acDelVersionExecute()
{
    if (!hasVersion())
        return;
    win::Dialogs &dialogs = win::Dialogs::instance();
    const int version = keyOf(qVersion->value(QStringLiteral("APPLICATIONVERSIONID")));
    if (dialogs.messageBox(this,
                           rtl::format(tr_(u"Вы уверены, что хотите удалить версию \"%s\" ?"),
                                       {qVersion->value(QStringLiteral("APPVER")).toString()}),
                           tr_(u"Удаление версии"), win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
        != int(win::DialogAnswer::Yes))
        return;
    // Calls a package function for the version and treats any non-zero result as yes. It catches
    // nothing, so an error ends the command before anything is deleted.
    const auto isSet = [&](const char *function) {
        return db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_EXPORTXML.") + QLatin1String(function),
                                    QVariantMap{{QStringLiteral("AVERSION"), version}})
                   .toInt()
            != 0;
    };
    // A version used in a template is refused outright. Otherwise the order of the second
    // condition matters: with no builds it is true at once and deleteBuildsOf is not called, so
    // the user is not asked again. With builds, the version is deleted after the user agrees to
    // lose them, and a refusal leaves everything untouched.
    if (isSet("F_ISVERSIONINTEMPLATE")) {
        dialogs.messageBox(this, tr_(u"Выбранная версия используется в одном из шаблонов! \r\nУдаление невозможно!"),
                           tr_(u"Удаление релиза"), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconWarning);
    } else if (!isSet("F_ISANYBUILDINVERSION") || deleteBuildsOf(version)) {
        deleteVersion(version);
    } else {
        return;
    }
    UpdateActions();
}
