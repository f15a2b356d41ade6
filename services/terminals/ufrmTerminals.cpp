#include "ufrmTerminals.h"

#include "ufmTerminalInsUpd.h"
#include "ufrmFilesList.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "dialogs.h"
#include "field.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString enText(const QString &text)
{
    if (!TranslationModuleExists())
        return text;
    QString source = text;
    QString result;
    GetTranslationModule()->TranslateAplEnText(source, result);
    return result.isEmpty() ? text : result;
}

} // namespace

TfrmTerminals::TfrmTerminals(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                             TICallback *Callback)
    : TMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    setObjectName(QStringLiteral("frmTerminals"));
    qTerminals = new TOraQuery(this, QStringLiteral("qTerminals"));
    qTerminals->setSql(QStringLiteral("SELECT &FIELD FROM &shema.V_TERMINAL WHERE ISACTIVE >= :p_IsActive ORDER BY &ORDER"));
    qTerminals->setMacro(QStringLiteral("FIELD"), QStringLiteral("*"));
    qTerminals->setMacro(QStringLiteral("ORDER"), QStringLiteral("SERIALNUMBER"));
    qTerminals->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(qTerminals);

    auto *box = static_cast<QVBoxLayout *>(layout());
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barTerminals"));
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
    box->insertWidget(0, bar);
    box->insertWidget(1, m_splitter, 1);
    box->insertWidget(2, lblLegend);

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
    connect(grdTerminals, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { actTerminalReadOnlyExecute(); }); });
    bar->addActions({actTerminalIns, actTerminalUpd, actTerminalDel, actTerminalReadOnly, actShowAdditionalInfo});
}

TfrmTerminals::~TfrmTerminals() = default;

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
    TMainBaseForm::InitForm();
    setWindowTitle(tr_(u"Терминалы"));
    qTerminals->setParamValue(QStringLiteral("p_IsActive"), FInactive ? 0 : 1);
    qTerminals->open();
    SetCurrentQuery(qTerminals);
    if (TPlusDBColumn *state = grdTerminals->Columns(3)) {
        state->setVisible(FInactive);
        state->setCaption(FInactive ? enText(QStringLiteral("Sostojanie")) : QStringLiteral("IsActive"));
    }
    lblLegend->setText(tr_(u"Состояние: 1 - активный, 0 - неактивный"));
    lblLegend->setVisible(FInactive);
    UpdateActions();
}

void TfrmTerminals::FormClose(TCloseAction &Action)
{
    TMainBaseForm::FormClose(Action);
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
        win::Dialogs::instance().messageBox(this,
                                            tr_(u"Невозможно удалить терминал №") + QString::number(TerminalId)
                                                + QStringLiteral("\r\n")
                                                + tr_(u"Существуют конфигурации терминалов, закреплённые за ним."),
                                            tr_(u"Ошибка"), win::MessageBoxFlag::Ok);
        return false;
    }
    db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINAL.DELETE_TERMINAL"),
                         QVariantMap{{QStringLiteral("ATERMINAL"), TerminalId}});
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

void TfrmTerminals::RunFilesList(bool Export)
{
    if (FormSession()->userName().toUpper() != QLatin1String("DV_USER")) {
        win::Dialogs::instance().messageBox(this,
                                            Export ? tr_(u"Экспорт доступен только пользователю dv_user")
                                                   : tr_(u"Импорт доступен только пользователю dv_user"),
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
