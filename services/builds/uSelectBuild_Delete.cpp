/*
 * Shows the builds of one application version in a grid with a description panel below, either to
 * pick one or, in view mode, to browse and delete them. The caller fills Mode and Param before the
 * form is shown: FormShow takes from Param the build to stand on, the version id, the application
 * and version names for the title, and the terminal type, then binds the filter and opens the
 * query. Scrolling or reopening the query restarts a timer that fills the description and
 * refreshes the enabled state of OK. Picking overwrites Param with the chosen record, which is how
 * the result gets back to the caller. Both deletions share one routine that asks, calls the
 * database and reopens the list.
 */
#include "uSelectBuild_Delete.h"

#include "uBuildBodyEdit.h"
#include "uComFunctions.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceCommandImages.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "delphiformat.h"
#include "dialogs.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Takes UTF-16 text so that the Cyrillic literals below can be used directly as translation keys.
QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The list of the builds of one version; with a terminal type, only the builds for it.
constexpr const char *s_listSql =
    "SELECT ab.AppBuildID, ab.AppBuildName, ab.AppBuildDesc, ab.DateLoad "
    "FROM &shema.v_AppBuild ab "
    "WHERE ab.AppVerID = :AppVer "
    "AND (:TTID = 0 OR EXISTS (SELECT 1 FROM &shema.v_AppBuild_TerminalType bt "
    "WHERE bt.ApplicationVersionID = :AppVerTT AND bt.TerminalTypeID = :TTIDValue "
    "AND bt.AppBuildID = ab.AppBuildID)) "
    "&ORDER &FIELD";

// Text made only of spaces counts as blank too, not just null.
bool isBlank(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// A list shorter than expected gives an invalid QVariant, which reads as 0 or an empty string.
// Only the upper bound is checked, so index must not be negative.
QVariant element(const QVariantList &list, int index)
{
    return index < list.size() ? list.at(index) : QVariant();
}

} // namespace

TfmSelectBuild_Delete::TfmSelectBuild_Delete(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectBuild_Delete"));
    setWindowTitle(QStringLiteral("Vybor reliza PO"));
    // The order matters: createActions connects to the timer and description panel made by
    // buildForm, and createToolBars places the actions made by createActions.
    buildForm();
    createActions();
    createToolBars();
}

TfmSelectBuild_Delete::~TfmSelectBuild_Delete() = default;

// Members are destroyed before the QWidget base deletes its children. Left to the splitter, the
// grid would outlive the data source it points to, which is a unique_ptr member. Deleting it here
// also takes it off the splitter, so it is not deleted twice.
TfmSelectBuild_Delete::GridGuard::~GridGuard()
{
    delete grid;
}

void TfmSelectBuild_Delete::buildForm()
{
    resize(420, 360);
    qBuilds = new TOraQuery(this, QStringLiteral("qBuilds"));
    qBuilds->setSql(QLatin1String(s_listSql));
    qBuilds->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    // Together the two macros turn the last line of the query into "ORDER BY AppBuildID".
    qBuilds->setMacro(QStringLiteral("FIELD"), QStringLiteral("AppBuildID"));
    m_source = std::make_unique<db::DataSource>(qBuilds);

    m_splitter = new QSplitter(Qt::Vertical, this);
    grBuilds = new TPlusDBGrid(m_splitter);
    m_gridGuard.grid = grBuilds;
    grBuilds->setObjectName(QStringLiteral("grBuilds"));
    grBuilds->setDataSource(m_source.get());
    const struct
    {
        const char *field, *caption;
        int width;
    } columns[] = {{"APPBUILDID", "#", 26}, {"APPBUILDNAME", "Nazvanie", 227}, {"DATELOAD", "Data zagruzki", 125}};
    for (const auto &c : columns) {
        TPlusDBColumn *column = grBuilds->addColumn(QLatin1String(c.field));
        column->setCaption(TranslateEnText(QLatin1String(c.caption)));
        column->setWidth(c.width);
    }
    grBuilds->installEventFilter(this);
    reDesc = new QPlainTextEdit(m_splitter);
    reDesc->setObjectName(QStringLiteral("reDesc"));
    reDesc->setReadOnly(true);
    m_splitter->setStretchFactor(0, 1);
    // The cast relies on the base form having a vertical box layout. createToolBars later inserts
    // at index 0 as well, which puts the bars above this splitter.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_splitter, 1);

    m_descTimer = new QTimer(this);
    // Each start() restarts the half-second wait, so running through ten rows quickly loads one
    // description, that of the row where the cursor stops.
    m_descTimer->setSingleShot(true);
    m_descTimer->setInterval(500);
    connect(m_descTimer, &QTimer::timeout, this, [this] { guarded([this] { ShowDescription(); }); });
    // Used for both scrolling and opening, because a freshly opened list also needs its
    // description and button states.
    const auto recordChanged = [this](db::DataSet &) {
        m_descTimer->start();
        updateOk();
    };
    qBuilds->setAfterScroll(recordChanged);
    qBuilds->setAfterOpen(recordChanged);
    // A double click with Ctrl held is ignored; from the keyboard it is the reverse, and Enter
    // needs Ctrl (see eventFilter).
    connect(grBuilds, &QAbstractItemView::doubleClicked, this, [this] {
        if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
            guarded([this] { Choose(); });
    });
    // OK stores the chosen build before the dialog closes.
    disconnect(OkBtn, &QPushButton::clicked, nullptr, nullptr);
    // With the earlier click handlers removed, accept() is reached through pickCurrent, after
    // Param has been filled.
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { pickCurrent(); }); });
}

void TfmSelectBuild_Delete::createActions()
{
    // A null run leaves triggered unconnected, for a checkable action that works through toggled
    // instead.
    const auto make = [this](const char *name, const char *text, void (TfmSelectBuild_Delete::*run)()) {
        auto *action = new QAction(QString::fromUtf8(text), this);
        action->setObjectName(QLatin1String(name));
        action->setProperty("category", QStringLiteral("SelectBuild"));
        addAction(action);
        if (run)
            connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    acViewBasement = make("acViewBasement", "Dopolnitel'naja informatsija", nullptr);
    acViewBasement->setCheckable(true);
    acViewBasement->setChecked(true);
    // Connected after setChecked(true), so the initial check does not run it. ShowDescription
    // skips a hidden panel, so showing the panel must restart the timer or it would keep the text
    // of an earlier record.
    connect(acViewBasement, &QAction::toggled, this, [this](bool on) {
        reDesc->setVisible(on);
        if (on)
            m_descTimer->start();
    });
    acViewBuildBody = make("acViewBuildBody", "Soderzhimoe reliza PO", &TfmSelectBuild_Delete::acViewBuildBodyExecute);
    acDeleteBuild = make("acDeleteBuild", "Udalenie reliza", &TfmSelectBuild_Delete::acDeleteBuildExecute);
    acDeleteBuildFromAllVersions = make("acDeleteBuildFromAllVersions", "Udalenie reliza iz vsekh versij",
                                        &TfmSelectBuild_Delete::acDeleteBuildFromAllVersionsExecute);
    // The two deletions keep their captions on the bar: one picture would not tell them apart.
    SetServiceCommandImages({{acViewBasement, TServiceCommand::Info}, {acViewBuildBody, TServiceCommand::Releases}});
}

void TfmSelectBuild_Delete::createToolBars()
{
    const auto bar = [this](const char *name, const char *caption) {
        auto *toolBar = new QToolBar(this);
        toolBar->setObjectName(QLatin1String(name));
        toolBar->setWindowTitle(QLatin1String(caption));
        return toolBar;
    };
    barNavigation = bar("barNavigation", "Navigatsija");
    barNavigation->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barSettings = bar("barSettings", "Nastrojki");
    barSettings->addAction(acViewBasement);
    ShowBarPictures(barSettings);
    barView = bar("barView", "Prosmotr");
    barView->addActions({acViewBuildBody, acDeleteBuild, acDeleteBuildFromAllVersions});
    auto *bars = new QWidget(this);
    auto *row = new QHBoxLayout(bars);
    row->setContentsMargins(0, 0, 0, 0);
    for (QToolBar *toolBar : {barNavigation, barSettings, barView})
        row->addWidget(toolBar);
    row->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bars);
}

void TfmSelectBuild_Delete::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    // The dialog hides the record navigation; this list keeps it.
    for (QAction *action : {pFirst, pPrev, pNext, pLast, pRefresh})
        action->setVisible(true);
    SetAplTranslation(true);
    TranslateServiceBars(this);
    SetServiceGridTexts(grBuilds);
    OkBtn->setText(QStringLiteral("Vybrat'"));
    // The lower panel starts hidden.
    acViewBasement->toggle();
}

void TfmSelectBuild_Delete::FormShow()
{
    // Done before the base FormShow, so the base already sees ViewOnly.
    if (Mode == ModeView) {
        ViewOnly = true;
        setWindowTitle(tr_(u"Релизы ПО") + QStringLiteral(" - ")
                       + rtl::format(tr_(u"Приложение \"%s\" версии %s"),
                                     {element(Param, 2).toString(), element(Param, 3).toString()}));
        KeepFormCaption();
    }
    TKivDlgBaseForm::FormShow();
    if (!isBlank(element(Param, 1))) {
        // Without a version id the query is not opened here. A missing terminal type reads as 0,
        // which lists the builds for every type.
        SetListFilter(element(Param, 1).toInt(), element(Param, 4).toInt());
        if (!qBuilds->isActive())
            qBuilds->open();
        // The build to position on may be gone; the list then stays where it is.
        if (!isBlank(element(Param, 0)))
            qBuilds->locate(QStringLiteral("APPBUILDID"), element(Param, 0).toInt());
    }
    // Needed even when the query was not opened, since its callbacks have then not run; with no
    // records OK becomes disabled.
    updateOk();
    grBuilds->setFocus();
    TranslateServiceBars(this);
}

// Each value is bound under two names because the query mentions it twice. With TerminalType 0 the
// EXISTS test is bypassed; with 3, only builds linked to type 3 for this version remain.
void TfmSelectBuild_Delete::SetListFilter(int AppVer, int TerminalType)
{
    qBuilds->setParamValue(QStringLiteral("AppVer"), AppVer);
    qBuilds->setParamValue(QStringLiteral("AppVerTT"), AppVer);
    qBuilds->setParamValue(QStringLiteral("TTID"), TerminalType);
    qBuilds->setParamValue(QStringLiteral("TTIDValue"), TerminalType);
}

// A closed query counts as empty, so callers need no separate check.
int TfmSelectBuild_Delete::BuildCount() const
{
    return qBuilds->isActive() ? qBuilds->recordCount() : 0;
}

// Meaningful only with a current record; the callers here check BuildCount first.
int TfmSelectBuild_Delete::CurrentBuildId() const
{
    return qBuilds->value(QStringLiteral("APPBUILDID")).toInt();
}

// The delete actions are left alone: their state comes from the rights given to
// ShowBuildDeleteList, and deleteCurrent checks for an empty list itself.
void TfmSelectBuild_Delete::updateOk()
{
    const bool any = BuildCount() > 0;
    OkBtn->setEnabled(any);
    acViewBuildBody->setEnabled(any);
}

// The -1 stands for no configuration, so the build content opens read-only.
void TfmSelectBuild_Delete::acViewBuildBodyExecute()
{
    if (BuildCount() > 0)
        ShowBuildBody(FormSession(), FormShema(), CurrentBuildId(), -1, element(Param, 1).toInt());
}

void TfmSelectBuild_Delete::pickCurrent()
{
    if (Mode != ModePick || BuildCount() == 0)
        return;
    // From here the positions in Param mean something else: index 1 held the version id and now
    // holds the build name. That is acceptable only because the dialog closes right after.
    Param = {qBuilds->value(QStringLiteral("APPBUILDID")), qBuilds->value(QStringLiteral("APPBUILDNAME")),
             qBuilds->value(QStringLiteral("APPBUILDDESC")), qBuilds->value(QStringLiteral("DATELOAD"))};
    accept();
}

// Shared by double click and Ctrl+Enter: picks the build in pick mode, otherwise opens its
// content.
void TfmSelectBuild_Delete::Choose()
{
    if (Mode == ModePick) {
        if (OkBtn->isEnabled())
            pickCurrent();
    } else if (acViewBuildBody->isEnabled()) {
        acViewBuildBodyExecute();
    }
}

// Acts on release of Enter while Ctrl is still down; letting go of Ctrl first does nothing. The
// event is passed on to the base in either case.
bool TfmSelectBuild_Delete::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grBuilds && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier))
            guarded([this] { Choose(); });
    }
    return TKivDlgBaseForm::eventFilter(watched, event);
}

// Runs from the timer, so by now the panel may be hidden or the query closed or not in browse
// state; the text then stays as it was. An empty list clears it.
void TfmSelectBuild_Delete::ShowDescription()
{
    if (!reDesc->isVisible() || !qBuilds->isActive() || qBuilds->state() != db::DataSetState::Browse)
        return;
    reDesc->setPlainText(qBuilds->isEmpty() ? QString() : qBuilds->value(QStringLiteral("APPBUILDDESC")).toString());
}

// The question must contain one %s for the build name. Declining either confirmation leaves
// everything unchanged.
void TfmSelectBuild_Delete::deleteCurrent(const QString &question, const QString &routine, bool fromAllVersions,
                                          const QString &success)
{
    if (BuildCount() == 0)
        return;
    win::Dialogs &dialogs = win::Dialogs::instance();
    const QString caption = tr_(u"Удаление релиза");
    // Id and name are read once, before any dialog, so the questions and the database calls
    // concern the same build.
    const int build = CurrentBuildId();
    const QString name = qBuilds->value(QStringLiteral("APPBUILDNAME")).toString();
    // Any answer other than Yes, including closing the box, counts as a refusal.
    const auto yes = [&](const QString &text, quint32 icon) {
        return dialogs.messageBox(this, text, caption, win::MessageBoxFlag::YesNo | icon) == int(win::DialogAnswer::Yes);
    };
    if (!yes(rtl::format(question, {name}), win::MessageBoxFlag::IconQuestion))
        return;
    // A result above 0 means a template uses the build and brings a second question; null reads as
    // 0 and goes on. This call is outside the try below, so its exception reaches the caller.
    const QVariant used = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_EXPORTXML.F_ISBUILDINTEMPLATE"),
                                               QVariantMap{{QStringLiteral("ACONFIG"), build}});
    if (used.toInt() > 0
        && !yes(tr_(u"Выбранный релиз используется в одном из шаблонов! \r\nПродолжить?"), win::MessageBoxFlag::IconWarning))
        return;
    QVariantMap args{{QStringLiteral("ABUILD"), build}};
    // The version is sent only when deleting from a single version; the other routine gets just
    // the build.
    if (!fromAllVersions)
        args.insert(QStringLiteral("AVERSION"), element(Param, 1).toInt());
    // On failure the error goes to the log, the user gets a general message, and the list is not
    // reloaded.
    try {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_EXPORTXML.") + routine, args);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TfmSelectBuild_Delete: ") + routine + QStringLiteral(": ") + ExceptionText(e));
        const QString failure = tr_(u"Во время удаления произошел сбой!");
        if (fromAllVersions)
            dialogs.messageBox(this, failure, caption, win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
        else
            dialogs.showInformation(failure, this);
        return;
    }
    // Reopening keeps the bound filter values but does not restore the position. If the last build
    // was deleted, updateOk disables OK and the content action.
    qBuilds->close();
    qBuilds->open();
    updateOk();
    dialogs.messageBox(this, success, caption, win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
}

void TfmSelectBuild_Delete::acDeleteBuildExecute()
{
    deleteCurrent(tr_(u"Вы уверены, что хотите удалить релиз \"%s\" из данной версии приложения ?"),
                  QStringLiteral("P_DELAPPBUILD"), false, tr_(u"Релиз успешно удален!"));
}

void TfmSelectBuild_Delete::acDeleteBuildFromAllVersionsExecute()
{
    deleteCurrent(tr_(u"Вы уверены, что хотите удалить релиз \"%s\" из всех версий приложения ?"),
                  QStringLiteral("P_DELAPPBUILDFROMALLVERSIONS"), true, tr_(u"Релиз успешно удален из всех версий!"));
}

namespace {

// Mode and Param must be set before exec, because FormShow reads them. The form has no owner
// widget, so the unique_ptr frees it once the dialog closes.
void runViewList(const QVariantList &Version, db::Session *Session, const QString &Schema,
                 const std::function<void(TfmSelectBuild_Delete &)> &prepare)
{
    std::unique_ptr<TfmSelectBuild_Delete> form(CreateForm<TfmSelectBuild_Delete>(nullptr, Schema, Session));
    form->Mode = TfmSelectBuild_Delete::ModeView;
    form->Param = Version;
    prepare(*form);
    win::Dialogs::instance().exec(form.get());
}

} // namespace

// Version uses the layout FormShow reads: build id, version id, application name, version name,
// terminal type. Trailing items may be left out.
void ShowBuildList(const QVariantList &Version, db::Session *Session, const QString &Schema)
{
    runViewList(Version, Session, Schema, [](TfmSelectBuild_Delete &form) {
        form.acDeleteBuild->setVisible(false);
        form.acDeleteBuildFromAllVersions->setVisible(false);
    });
}

// A missing right greys out its delete action rather than hiding it, and updateOk does not enable
// it again.
void ShowBuildDeleteList(const QVariantList &Version, db::Session *Session, const QString &Schema,
                         bool CanDeleteAllVersions, bool CanDeleteBuild)
{
    runViewList(Version, Session, Schema, [&](TfmSelectBuild_Delete &form) {
        form.acViewBuildBody->setVisible(false);
        form.acDeleteBuild->setEnabled(CanDeleteBuild);
        form.acDeleteBuildFromAllVersions->setEnabled(CanDeleteAllVersions);
    });
}
