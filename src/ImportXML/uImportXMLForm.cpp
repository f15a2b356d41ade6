#include "uImportXMLForm.h"

#include "uDictionaryTags.h"
#include "uImportDbRoutines.h"
#include "uImportDialogs.h"
#include "uImportXML.h"

#include "uComFunctions.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "systemfolders.h"
#include "storedproc.h"

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <iterator>

namespace {

QLabel *labelAt(QWidget *parent, const char *name, const char *text, int x, int y)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit *readOnlyEdit(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setGeometry(geometry);
    return edit;
}

// The window's pictures, by their place in its image list: the software file, the
// parameter file, save and undo.
QIcon formImage(int index)
{
    constexpr int first = 16;
    constexpr QStyle::StandardPixmap pictures[] = {QStyle::SP_DriveFDIcon, QStyle::SP_DialogOpenButton,
                                                   QStyle::SP_DialogSaveButton, QStyle::SP_ArrowBack};
    if (index < first || index >= first + int(std::size(pictures)))
        return {};
    return QApplication::style()->standardIcon(pictures[index - first]);
}

// The version list's own width, beside the counters.
constexpr int s_versionsWidth = 190;

bool isLabelledControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QComboBox *>(w);
}

} // namespace

TfmImportXML::TfmImportXML(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmImportXML"));
    m_db = std::make_unique<TImportDbRoutines>(*Session);
    m_operator = std::make_unique<TImportDialogs>(*Session, Schema, this);
    m_engine = std::make_unique<TImportXML>(*m_db, *m_operator);
    buildForm();
    createActions();
    // OK and Cancel first do their own part, then close as the dialog's buttons do.
    disconnect(OkBtn, &QPushButton::clicked, nullptr, nullptr);
    disconnect(CancelBtn, &QPushButton::clicked, nullptr, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        guarded([this] { OkBtnClick(); });
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        guarded([this] { CancelBtnClick(); });
        reject();
    });
}

// The file dialogs may have changed the current folder; the host loads its modules by
// paths relative to the program's folder.
TfmImportXML::~TfmImportXML()
{
    QDir::setCurrent(win::programFolder());
}

void TfmImportXML::buildForm()
{
    resize(430, 330);
    auto *box = static_cast<QVBoxLayout *>(layout());
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Pictures only; each command's hint is its button's hint.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    paResult = new QWidget(this);
    paResult->setObjectName(QStringLiteral("paResult"));
    paResult->setMinimumSize(414, 230);
    paResult->setEnabled(false);
    laAppName = labelAt(paResult, "laAppName", "Prilozhenie:", 8, 12);
    edAppName = readOnlyEdit(paResult, "edAppName", QRect(96, 8, 310, 22));
    pgboxQntElement = new QGroupBox(QStringLiteral("Kolichestvo obrabotannykh elementov"), paResult);
    pgboxQntElement->setObjectName(QStringLiteral("pgboxQntElement"));
    pgboxQntElement->setGeometry(8, 40, 200, 182);
    buildCounters();
    laVersions = labelAt(paResult, "laVersions", "Versii:", 216, 40);
    lboxVersion = new QListWidget(paResult);
    lboxVersion->setObjectName(QStringLiteral("lboxVersion"));
    lboxVersion->setGeometry(216, 58, s_versionsWidth, 164);
    lboxVersion->setUniformItemSizes(true);
    box->insertWidget(0, ToolBar1);
    box->insertWidget(1, paResult, 1);
}

void TfmImportXML::buildCounters()
{
    const struct
    {
        const char *label, *caption, *edit;
        QLineEdit *TfmImportXML::*field;
    } rows[] = {
        {"laQntModule", "Moduli:", "edQntModule", &TfmImportXML::edQntModule},
        {"laQntSection", "Sektsii:", "edQntSection", &TfmImportXML::edQntSection},
        {"laQntParam", "Parametry:", "edQntParam", &TfmImportXML::edQntParam},
        {"laQntArray", "Massivy:", "edQntArray", &TfmImportXML::edQntArray},
        {"laQntTable", "Tablitsy:", "edQntTable", &TfmImportXML::edQntTable},
    };
    int y = 24;
    for (const auto &row : rows) {
        labelAt(pgboxQntElement, row.label, row.caption, 10, y + 3);
        this->*row.field = readOnlyEdit(pgboxQntElement, row.edit, QRect(100, y, 90, 22));
        y += 30;
    }
}

void TfmImportXML::createActions()
{
    const auto make = [this](const char *name, const char *text, const char *hint, const QKeySequence &key, int image,
                             void (TfmImportXML::*run)()) {
        auto *action = new QAction(formImage(image), QString::fromUtf8(text), this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
        action->setShortcut(key);
        action->setProperty("category", QStringLiteral("ImportXML"));
        addAction(action);
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    acImportParam = make("acImportParam", "Zagruzit' fajl parametrov", "Zagruzit' fajl parametrov prilozhenija",
                         QKeySequence(Qt::CTRL | Qt::Key_P), 17, &TfmImportXML::acImportParamExecute);
    acImportSoft = make("acImportSoft", "Zagruzit' PO", "Zagruzit' PO", QKeySequence(Qt::CTRL | Qt::Key_L), 16,
                        &TfmImportXML::acImportSoftExecute);
    acSave = make("acSave", "Sokhranit'", "Sokhranit' izmenenija", {}, 18, &TfmImportXML::acSaveExecute);
    acUnDo = make("acUnDo", "Otmenit'", "Otmenit' izmenenija", {}, 19, &TfmImportXML::acUnDoExecute);
    acSave->setEnabled(false);
    acUnDo->setEnabled(false);
    ToolBar1->addActions({acImportParam, acImportSoft});
    ToolBar1->addSeparator();
    ToolBar1->addActions({acSave, acUnDo});
}

bool TfmImportXML::IsPending() const
{
    return acSave->isEnabled();
}

void TfmImportXML::ClearResults()
{
    for (QLineEdit *edit : {edQntModule, edQntSection, edQntParam, edQntArray, edQntTable, edAppName})
        edit->clear();
    lboxVersion->clear();
}

void TfmImportXML::SetResultState(bool Pending)
{
    acSave->setEnabled(Pending);
    acUnDo->setEnabled(Pending);
    paResult->setEnabled(Pending);
    OkBtn->setEnabled(!Pending);
    acImportParam->setEnabled(!Pending);
    acImportSoft->setEnabled(!Pending);
    // Only the run's stored state is forgotten; the window keeps showing its texts.
    if (!Pending)
        m_engine->Reset();
}

QString TfmImportXML::chooseFile(const QString &title, const QString &filter)
{
    win::FileDialogRequest request;
    request.parent = this;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = QStringLiteral("xml");
    return win::Dialogs::instance().openFileName(request);
}

// The versions, the application and, for a parameter file, the five counters.
void TfmImportXML::showRun(bool withCounters)
{
    for (const TRecSinglVerIDs &version : m_engine->Versions())
        lboxVersion->addItem(VersionDisplayText(version));
    edAppName->setText(m_engine->AppName());
    if (!withCounters)
        return;
    const TImportCounters &n = m_engine->Counters();
    const std::pair<QLineEdit *, int> counters[] = {
        {edQntModule, n.Modules}, {edQntSection, n.Sections}, {edQntParam, n.Params},
        {edQntArray, n.Arrays},   {edQntTable, n.Tables}};
    for (const auto &[edit, value] : counters)
        edit->setText(QString::number(value));
}

// The run is undone; a session that lost its connection has nothing left to undo, and
// the operator was told already why the run failed.
void TfmImportXML::rollbackQuietly()
{
    try {
        FormSession()->rollback();
    } catch (const db::Error &e) {
        writeLog(QStringLiteral("TfmImportXML.rollbackQuietly: ") + e.message());
    }
}

void TfmImportXML::acImportParamExecute()
{
    try {
        ClearResults();
        QString filter = ImportTr("Файлы XML (*.xml)|*.xml");
        if (AnyFileAllowed)
            filter += QStringLiteral("|") + ImportTr("Все файлы") + QStringLiteral(" (*.*)|*.*");
        const QString fileName = chooseFile(ImportTr("Выбор файла параметров приложения"), filter);
        if (fileName.isEmpty())
            return;
        const bool ok = m_engine->ImportParamFile(fileName, false, -1, -1);
        m_appId = ok ? m_engine->AppId() : -1;
        if (!ok) {
            rollbackQuietly();
            SetResultState(false);
            return;
        }
        SetResultState(true);
        showCounters(true);
        showRun(true);
        if (IsSingleAppVersion())
            ComputeStats();
    } catch (const std::exception &e) {
        // The import reported its own errors to the operator; what is left is logged.
        writeLog(QStringLiteral("TfmImportXML.acImportParamExecute: ") + ExceptionText(e));
        rollbackQuietly();
        m_appId = -1;
        SetResultState(false);
    }
}

void TfmImportXML::acImportSoftExecute()
{
    try {
        ClearResults();
        const QString fileName = chooseFile(ImportTr("Выбор файла ПО"), ImportTr("Файлы XML (*.xml)|*.xml"));
        SoftFileChosen = !fileName.isEmpty();
        if (!SoftFileChosen)
            return;
        if (!m_engine->ImportSoftFile(fileName)) {
            m_appId = -1;
            rollbackQuietly();
            SetResultState(false);
            return;
        }
        m_appId = m_engine->AppId();
        SetResultState(true);
        showCounters(false);
        showRun(false);
    } catch (...) {
        rollbackQuietly();
        m_appId = -1;
        SetResultState(false);
        throw;
    }
}

void TfmImportXML::acSaveExecute()
{
    SetResultState(false);
    FormSession()->commit();
    CancelBtn->setEnabled(false);
}

void TfmImportXML::acUnDoExecute()
{
    rollbackQuietly();
    ClearResults();
    SetResultState(false);
    ClearResults();
}

void TfmImportXML::CancelBtnClick()
{
    rollbackQuietly();
    ClearResults();
    SetResultState(false);
}

// OK is enabled only while nothing is pending: whatever the session still holds is not
// the import's to keep.
void TfmImportXML::OkBtnClick()
{
    rollbackQuietly();
}

void TfmImportXML::FormShow()
{
    TKivDlgBaseForm::FormShow();
    acImportParam->setVisible(ParamAllowed);
    acImportSoft->setVisible(SoftAllowed);
}

void TfmImportXML::FormHide()
{
    TKivDlgBaseForm::FormHide();
    rollbackQuietly();
}

void TfmImportXML::FormClose(TCloseAction &Action)
{
    TKivDlgBaseForm::FormClose(Action);
    if (IsPending())
        CancelBtnClick();
}

bool TfmImportXML::event(QEvent *e)
{
    const bool handled = TKivDlgBaseForm::event(e);
    if (e->type() == QEvent::WindowActivate)
        guarded([this] { AlignLabels(); });
    return handled;
}

// The translated texts have other widths than the captions the window was laid out for.
void TfmImportXML::AfterTranslate()
{
    TKivDlgBaseForm::AfterTranslate();
    AlignLabels();
    fitCounters();
}

// The counters' group is as wide as its title.
void TfmImportXML::fitCounters()
{
    pgboxQntElement->resize(qMax(pgboxQntElement->width(), pgboxQntElement->minimumSizeHint().width()),
                            pgboxQntElement->height());
    placeVersions();
}

// A software file has no counters: its versions take their place. Each run lays the
// results out for its own kind, whatever the run before it showed.
void TfmImportXML::showCounters(bool Shown)
{
    pgboxQntElement->setEnabled(Shown);
    pgboxQntElement->setVisible(Shown);
    placeVersions();
}

// The versions stand to the right of the counters, or in their place when they are
// hidden; the application's name runs above both. The results take the same room
// either way, so the window keeps its size from run to run.
void TfmImportXML::placeVersions()
{
    constexpr int gap = 8;
    const int beside = pgboxQntElement->geometry().right() + gap;
    const bool counters = !pgboxQntElement->isHidden();
    const int x = counters ? beside : pgboxQntElement->x();
    const int width = counters ? s_versionsWidth : s_versionsWidth + pgboxQntElement->width();
    laVersions->move(x, laVersions->y());
    lboxVersion->setGeometry(x, lboxVersion->y(), width, lboxVersion->height());
    edAppName->resize(beside + s_versionsWidth - edAppName->x(), edAppName->height());
    paResult->setMinimumWidth(beside + s_versionsWidth + gap);
}

bool TfmImportXML::IsSingleAppVersion()
{
    db::Query query(FormSession());
    query.setSql(QStringLiteral("SELECT COUNT(*) AS app_count FROM &schema.applicationversion"));
    query.setMacro(QStringLiteral("schema"), FormShema());
    query.open();
    return query.fieldByName(QStringLiteral("app_count"))->value().toInt() == 1;
}

void TfmImportXML::ComputeStats()
{
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".pck_helpers.p_compute_stats"), QVariantMap{});
}

void TfmImportXML::AlignLabels()
{
    for (QLabel *label : findChildren<QLabel *>()) {
        label->adjustSize();
        for (QObject *sibling : label->parent()->children()) {
            auto *control = qobject_cast<QWidget *>(sibling);
            if (!control || !isLabelledControl(control))
                continue;
            const int gap = control->x() - (label->x() + label->width());
            if ((gap >= 0 && gap <= 2) || qAbs(control->y() - label->y()) >= 16)
                continue;
            label->move(control->x() - 5 - label->width(), label->y());
        }
    }
}
