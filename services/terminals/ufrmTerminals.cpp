#include "ufrmTerminals.h"

#include "ufmTerminalInsUpd.h"
#include "ufrmFilesList.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uKivDataModule.h"
#include "uServiceFormTexts.h"
#include "uServiceCommandImages.h"
#include "uServiceStateColumn.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

constexpr int StateColumn = 3;

} // namespace

TfrmTerminals::TfrmTerminals(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                             TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    buildForm();
}

TfrmTerminals::TfrmTerminals(QWidget *AOwner, const QString &Schema, db::Session *Session,
                             const TTerminalPickerFilter &Filter)
    : TKivMainBaseForm(AOwner, Schema, Session)
    , m_picker(true)
    , m_filter(Filter)
{
    buildForm();
    createPickerButtons();
}

void TfrmTerminals::buildForm()
{
    setObjectName(QStringLiteral("frmTerminals"));
    qTerminals = new TOraQuery(this, QStringLiteral("qTerminals"));
    qTerminals->setSql(QStringLiteral("SELECT * FROM &shema.V_TERMINAL WHERE ISACTIVE >= :p_IsActive &ORDER &FIELD"));
    qTerminals->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qTerminals->setMacro(QStringLiteral("FIELD"), QStringLiteral("SERIALNUMBER"));
    qTerminals->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(qTerminals);

    auto *box = static_cast<QVBoxLayout *>(layout());
    barTerminals = new QToolBar(this);
    barTerminals->setObjectName(QStringLiteral("barTerminals"));
    // Stored in transliteration and translated as an English-source text when created.
    barTerminals->setWindowTitle(QStringLiteral("Terminaly"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    grdTerminals = new TPlusDBGrid(m_splitter);
    m_gridGuard.grid = grdTerminals;
    grdTerminals->setObjectName(QStringLiteral("grdTerminals"));
    grdTerminals->Mark()->setPrimaryField(QStringLiteral("TERMINALID"));
    grdTerminals->setDataSource(m_source.get());
    const std::pair<const char *, const char16_t *> columns[] = {
        {"TERMINALID", u"Номер"}, {"SERIALNUMBER", u"Серийный номер"},
        {"SERIALNUMBERPINPAD", u"Серийный номер PIN-пада"}, {"ISACTIVE", u"Состояние"},
        {"TERMINALTYPENAME", u"Модель"}, {"TRADEMARKNAME", u"Точка обслуживания"}};
    for (const auto &[field, title] : columns)
        grdTerminals->addColumn(QString::fromLatin1(field))->setCaption(tr_(title));
    lblDesc = new QLabel(m_splitter);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setMinimumHeight(31);
    lblDesc->setWordWrap(true);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setCollapsible(1, false);
    lblLegend = new QLabel(this);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    box->insertWidget(0, barTerminals);
    box->insertWidget(1, m_splitter, 1);
    box->insertWidget(2, lblLegend);
    m_state = std::make_unique<TServiceStateColumn>(grdTerminals, StateColumn, lblLegend);

    createActions();
    m_descTimer = new QTimer(this);
    m_descTimer->setSingleShot(true);
    m_descTimer->setInterval(400);
    connect(m_descTimer, &QTimer::timeout, this, [this] { guarded([this] { ShowDescription(); }); });
    // The description follows the current record once it has stayed put for a moment.
    const auto recordChanged = [this](db::DataSet &) {
        UpdateActions();
        if (actShowAdditionalInfo->isChecked())
            m_descTimer->start();
    };
    qTerminals->setAfterScroll(recordChanged);
    qTerminals->setAfterOpen(recordChanged);
    grdTerminals->Mark()->OnAfterMark = [this](QObject *) { UpdateActions(); };
    connect(grdTerminals, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { gridDoubleClick(); }); });
    createToolBar();
}

TfrmTerminals::~TfrmTerminals() = default;

int TfrmTerminals::SelectResult()
{
    return int(win::DialogAnswer::Yes);
}

// The exit button gives way to Select (the default button) and Cancel.
void TfrmTerminals::createPickerButtons()
{
    OkBtn->hide();
    auto *buttons = static_cast<QHBoxLayout *>(Panel1->layout());
    btnSelect = new QPushButton(tr_(u"Выбрать"), Panel1);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(tr_(u"Отмена"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    ExcludeFromTranslation(btnSelect);
    ExcludeFromTranslation(btnCancel);
    connect(btnSelect, &QPushButton::clicked, this, [this] { done(SelectResult()); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmTerminals::gridDoubleClick()
{
    if (m_picker)
        done(SelectResult());
    else
        actTerminalReadOnlyExecute();
}

QList<int> TfrmTerminals::ParseExcludedIds(const QString &Text)
{
    QList<int> ids;
    if (Text.trimmed().isEmpty())
        return ids;
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    for (const QString &item : Text.split(QLatin1Char(','))) {
        const QString number = item.trimmed();
        bool ok = false;
        const int id = wholeNumber.match(number).hasMatch() ? number.toInt(&ok) : 0;
        if (!ok)
            throw EMyException(QStringLiteral("TfrmTerminals.ParseExcludedIds: ")
                               + tr_(u"Список исключаемых терминалов должен состоять из целых чисел через запятую")
                               + QStringLiteral(": \"%1\"").arg(Text));
        ids << id;
    }
    return ids;
}

bool TfrmTerminals::PickTerminal(db::Session *Session, const QString &Schema, const QString &ExcludedIds, int AppVerId,
                                 int BuildId, int &TerminalId)
{
    TTerminalPickerFilter filter;
    filter.ExcludedIds = ParseExcludedIds(ExcludedIds);
    filter.AppVerId = AppVerId;
    filter.BuildId = BuildId;
    std::unique_ptr<TfrmTerminals> form(CreateForm<TfrmTerminals>(nullptr, Schema, Session, filter));
    if (win::Dialogs::instance().exec(form.get()) != SelectResult())
        return false;
    TerminalId = form->CurrentTerminalId();
    return true;
}

// The excluded numbers are bound one parameter each; the names are ours, never the caller's text.
void TfrmTerminals::setPickerQuery()
{
    QString sql = QStringLiteral("SELECT * FROM &shema.V_TERMINAL WHERE ISACTIVE >= :p_IsActive");
    QStringList excluded;
    for (int i = 0; i < m_filter.ExcludedIds.size(); ++i)
        excluded << QStringLiteral(":Excluded%1").arg(i);
    if (!excluded.isEmpty())
        sql += QStringLiteral(" AND TERMINALID NOT IN (%1)").arg(excluded.join(QStringLiteral(", ")));
    sql += QStringLiteral(" AND TERMINALTYPEID IN (SELECT TTID FROM &shema.V_VERSION_TERMINALTYPE WHERE APPVERID = :AppVerId)");
    if (m_filter.BuildId != 0)
        sql += QStringLiteral(" AND TERMINALTYPEID IN (SELECT TERMINALTYPEID FROM &shema.V_APPBUILD_TERMINALTYPE"
                              " WHERE APPLICATIONVERSIONID = :AppVerId AND APPBUILDID = :BuildId)");
    sql += QStringLiteral(" &ORDER &FIELD");
    qTerminals->setSql(sql);
    for (int i = 0; i < m_filter.ExcludedIds.size(); ++i)
        qTerminals->setParamValue(QStringLiteral("Excluded%1").arg(i), m_filter.ExcludedIds.at(i));
    qTerminals->setParamValue(QStringLiteral("AppVerId"), m_filter.AppVerId);
    if (m_filter.BuildId != 0)
        qTerminals->setParamValue(QStringLiteral("BuildId"), m_filter.BuildId);
}

TfrmTerminals::GridGuard::~GridGuard()
{
    delete grid;
}

void TfrmTerminals::createActions()
{
    const auto make = [this](const char *name, const QString &text, const QKeySequence &key, void (TfrmTerminals::*run)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    actTerminalIns = make("actTerminalIns", tr_(u"Добавить"), QKeySequence(Qt::Key_Insert), &TfrmTerminals::actTerminalInsExecute);
    actTerminalUpd = make("actTerminalUpd", tr_(u"Изменить"), QKeySequence(Qt::Key_F4), &TfrmTerminals::actTerminalUpdExecute);
    actTerminalDel = make("actTerminalDel", tr_(u"Удалить"), QKeySequence(Qt::Key_Delete), &TfrmTerminals::actTerminalDelExecute);
    actTerminalReadOnly = make("actTerminalReadOnly", tr_(u"Просмотр"), QKeySequence(Qt::Key_F3),
                               &TfrmTerminals::actTerminalReadOnlyExecute);
    actShowAdditionalInfo = new QAction(tr_(u"Дополнительная информация"), this);
    actShowAdditionalInfo->setObjectName(QStringLiteral("actShowAdditionalInfo"));
    actShowAdditionalInfo->setCheckable(true);
    actShowAdditionalInfo->setChecked(true);
    connect(actShowAdditionalInfo, &QAction::toggled, this, [this](bool on) {
        lblDesc->setVisible(on);
        if (!on)
            m_descTimer->stop();
    });
    acExportW = make("acExportW", tr_(u"Экспорт справочников"), {}, &TfrmTerminals::acExportWExecute);
    acImportW = make("acImportW", tr_(u"Импорт справочников"), {}, &TfrmTerminals::acImportWExecute);
    grdTerminals->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdTerminals->addActions({acExportW, acImportW});
    setCommandImages();
}

void TfrmTerminals::setCommandImages()
{
    SetServiceCommandImages({{actTerminalIns, TServiceCommand::Add},
                             {actTerminalUpd, TServiceCommand::Edit},
                             {actTerminalDel, TServiceCommand::Delete},
                             {actTerminalReadOnly, TServiceCommand::View},
                             {actShowAdditionalInfo, TServiceCommand::Info}});
}

// Navigation first, then the terminal commands, as the operator knows the bar.
void TfrmTerminals::createToolBar()
{
    // Pictures only: a button's caption is its hint, as on the host's tool bar.
    ShowBarPictures(barTerminals);
    barTerminals->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barTerminals->addSeparator();
    barTerminals->addActions({actTerminalIns, actTerminalUpd, actTerminalDel, actTerminalReadOnly, actShowAdditionalInfo});
}

void TfrmTerminals::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetupServiceGrid(grdTerminals, actEventKeyDownEsc);
}

void TfrmTerminals::InitAccessList()
{
    FuncAccessList()->Add([this](bool on) { FEdit = on; });
    FuncAccessList()->Add([this](bool on) { FAdd = on; });
    FuncAccessList()->Add([this](bool on) { FDelete = on; });
    FuncAccessList()->Add([this](bool on) { FInactive = on; });
}

void TfrmTerminals::InitForm()
{
    TKivMainBaseForm::InitForm();
    setWindowTitle(tr_(u"Терминалы"));
    if (m_picker)
        setPickerQuery();
    qTerminals->setParamValue(QStringLiteral("p_IsActive"), FInactive ? 0 : 1);
    qTerminals->open();
    SetCurrentQuery(qTerminals);
    m_state->Apply(FInactive, FInactive ? TranslateEnText(QStringLiteral("Sostojanie")) : QStringLiteral("IsActive"),
                   tr_(u"Состояние:"), tr_(u"активный"), tr_(u"неактивный"));
    UpdateActions();
}

// The operator's saved layout shows every column it knew; the state column stays hidden
// without the right to work with inactive terminals.
void TfrmTerminals::FormShow()
{
    TKivMainBaseForm::FormShow();
    m_state->KeepHidden();
}

void TfrmTerminals::FormClose(TCloseAction &Action)
{
    TKivMainBaseForm::FormClose(Action);
    // The picker's caller reads the chosen terminal after the form has closed.
    if (!m_picker)
        qTerminals->close();
}

void TfrmTerminals::UpdateActions()
{
    const bool hasRecords = qTerminals->isActive() && !qTerminals->isEmpty();
    const int marks = grdTerminals->GetCount();
    actTerminalIns->setEnabled(FAdd);
    actTerminalUpd->setEnabled(FEdit && hasRecords && marks < 2);
    actTerminalDel->setEnabled(FDelete && hasRecords);
    actTerminalReadOnly->setEnabled(hasRecords && marks < 2);
}

int TfrmTerminals::CurrentTerminalId() const
{
    return qTerminals->value(QStringLiteral("TERMINALID")).toInt();
}

void TfrmTerminals::ShowDescription()
{
    if (!qTerminals->isActive() || qTerminals->isEmpty()) {
        lblDesc->clear();
        return;
    }
    db::Query query(FormSession());
    query.setSql(QStringLiteral("SELECT TerminalDesc FROM &Shema.v_Terminal WHERE TerminalID = :TermID"));
    query.setMacro(QStringLiteral("Shema"), FormShema());
    query.setParamValue(QStringLiteral("TermID"), CurrentTerminalId());
    query.open();
    lblDesc->setText(query.isEmpty() ? QString() : query.field(0)->value().toString());
}

bool TfrmTerminals::RunEditor(int Mode, int &TerminalId)
{
    std::unique_ptr<TfmTerminalInsUpd> editor(
        CreateForm<TfmTerminalInsUpd>(this, FormShema(), FormSession(), Mode, qTerminals, FInactive));
    QString caption;
    switch (Mode) {
    case TfmTerminalInsUpd::ModeAdd:
        caption = tr_(u"Создание терминала");
        break;
    case TfmTerminalInsUpd::ModeEdit:
        caption = tr_(u"Изменение терминала №%d").replace(QStringLiteral("%d"), QString::number(TerminalId));
        break;
    default:
        caption = tr_(u"Просмотр терминала №%d").replace(QStringLiteral("%d"), QString::number(TerminalId));
        break;
    }
    editor->setWindowTitle(caption);
    const bool accepted = win::Dialogs::instance().exec(editor.get()) == QDialog::Accepted;
    TerminalId = editor->TerminalId();
    return accepted;
}

void TfrmTerminals::RefreshAt(int TerminalId)
{
    qTerminals->refresh();
    qTerminals->locate(QStringLiteral("TERMINALID"), TerminalId);
    RefreshLayout();
}

void TfrmTerminals::actTerminalInsExecute()
{
    int id = 0;
    if (RunEditor(TfmTerminalInsUpd::ModeAdd, id))
        RefreshAt(id);
}

void TfrmTerminals::actTerminalUpdExecute()
{
    if (grdTerminals->GetCount() > 0)
        grdTerminals->GoToMark(0);
    int id = CurrentTerminalId();
    if (RunEditor(TfmTerminalInsUpd::ModeEdit, id))
        RefreshAt(id);
}

void TfrmTerminals::actTerminalReadOnlyExecute()
{
    if (!qTerminals->isActive() || qTerminals->isEmpty())
        return;
    if (grdTerminals->GetCount() > 0)
        grdTerminals->GoToMark(0);
    int id = CurrentTerminalId();
    RunEditor(TfmTerminalInsUpd::ModeView, id);
}

int TfrmTerminals::GroupCount(int TerminalId)
{
    db::Query query(FormSession());
    query.setSql(QStringLiteral("SELECT COUNT(*) AS Record_Count FROM &shema.v_TerminalGroup WHERE TerminalID = :p_Terminal_ID"));
    query.setMacro(QStringLiteral("shema"), FormShema());
    query.setParamValue(QStringLiteral("p_Terminal_ID"), TerminalId);
    query.open();
    return query.field(0)->value().toInt();
}

// False when the terminal belongs to configuration groups and was kept.
bool TfrmTerminals::DeleteOne(int TerminalId)
{
    if (GroupCount(TerminalId) != 0) {
        ShowNotAllowed(this,
                       tr_(u"Невозможно удалить терминал №") + QString::number(TerminalId) + QStringLiteral("\r\n")
                           + tr_(u"Существуют конфигурации терминалов, закреплённые за ним."),
                       QStringLiteral("Ошибка"));
        return false;
    }
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINAL.DELETE_TERMINAL"),
                         QVariantMap{{QStringLiteral("ATERMINAL"), TerminalId}});
    // Committed at once, as the editor's saves are: another window's undo of the shared
    // transaction must not bring the terminal back.
    FormSession()->commit();
    qTerminals->refresh();
    return true;
}

void TfrmTerminals::actTerminalDelExecute()
{
    const auto ask = [this](const char16_t *text) {
        return win::Dialogs::instance().messageBox(this, tr_(text), tr_(u"Удаление терминалов"),
                                                   win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
            == int(win::DialogAnswer::Yes);
    };
    if (grdTerminals->GetCount() == 0) {
        if (ask(u"Удалить терминал?"))
            DeleteOne(CurrentTerminalId());
    } else if (ask(u"Удалить терминалы?")) {
        for (int n = grdTerminals->GetCount() - 1; n >= 0; --n) {
            grdTerminals->GoToMark(n);
            if (DeleteOne(CurrentTerminalId()))
                grdTerminals->DeleteMark(n);
        }
    }
    RefreshLayout();
    UpdateActions();
}

// Administrators are known by the flag of their login's record, not by a name; the
// owner of the schema objects is one too.
bool TfrmTerminals::IsAdministrator()
{
    if (FormSession()->isOwner())
        return true;
    db::Query q(FormSession());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM &schema.T_SYSUSERS WHERE LOGIN = :L AND IS_ADMIN = 1"));
    q.setMacro(QStringLiteral("schema"), FormShema());
    q.setParamValue(QStringLiteral("L"), FormSession()->userName().toUpper());
    q.open();
    return q.field(0)->value().toInt() > 0;
}

void TfrmTerminals::RunFilesList(bool Export)
{
    if (!IsAdministrator()) {
        win::Dialogs::instance().messageBox(this,
                                            Export ? tr_(u"Экспорт доступен только администратору")
                                                   : tr_(u"Импорт доступен только администратору"),
                                            Export ? tr_(u"Экспорт") : tr_(u"Импорт"),
                                            win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
        return;
    }
    std::unique_ptr<TfrmFilesList> files(CreateForm<TfrmFilesList>(this, FormShema(), FormSession(),
                                                                    Export ? TfrmFilesList::ModeExport
                                                                           : TfrmFilesList::ModeImport));
    files->OkExecute();
    if (!Export)
        qTerminals->refresh();
}

void TfrmTerminals::acExportWExecute()
{
    RunFilesList(true);
}

void TfrmTerminals::acImportWExecute()
{
    RunFilesList(false);
}
