#include "uSrvItemsPage.h"

#include "columnfit.h"

#include "DLLLoaderIMPL.h"
#include "ShowMenuCfgIMPL.h"
#include "QRBy.h"
#include "field.h"
#include "dialogs.h"
#include "session.h"
#include "storedproc.h"
#include "uBaseService.h"
#include "uCheckActions.h"
#include "uHostGlyphs.h"
#include "uLanguagesDM.h"
#include "uMenu.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QVariant callPack(db::Session *session, const char *routine, const QVariantList &arguments, const char *out = nullptr)
{
    return CallMenuPack(session, QString::fromLatin1(routine), arguments, out ? QString::fromLatin1(out) : QString());
}

enum Column { ColName, ColFile, ColButton };

} // namespace

TSrvItemsPage::TSrvItemsPage(TMenuConfig *Editor)
    : QWidget(Editor)
    , m_editor(Editor)
{
    setObjectName(QStringLiteral("tsServices"));
    dbgServices = new QTableWidget(0, 3, this);
    dbgServices->setObjectName(QStringLiteral("dbgServices"));
    dbgServices->setHorizontalHeaderLabels({HostText("Сервис"), HostText("Файл"), HostText("Кнопка")});
    dbgServices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgServices->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgServices->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgServices->horizontalHeader()->setStretchLastSection(true);
    dbgServices->installEventFilter(this);
    acAddSrv = MakeAction("Добавить", QKeySequence(Qt::CTRL | Qt::Key_A), &TSrvItemsPage::AddServices);
    acDelSrv = MakeAction("Удалить", QKeySequence(Qt::CTRL | Qt::Key_D), &TSrvItemsPage::DeleteService);
    acRefreshSrv = MakeAction("Обновить", QKeySequence(), &TSrvItemsPage::Refresh);
    acDelEntires = MakeAction("Удалить все вхождения сервиса из меню", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                              &TSrvItemsPage::DeleteEntries);
    acPrint = MakeAction("Печать", QKeySequence(Qt::CTRL | Qt::Key_V), &TSrvItemsPage::Print);
    const TCheckActions checks = CreateCheckActions(this, [this](TCheckOp op) {
        RunShowingErrors([this, op] { SetButtons(op == TCheckOp::Invert ? -1 : ApplyCheckOp(op, 0)); });
    });
    acSellAll = checks.SelectAll;
    acDeSellAll = checks.Unselect;
    acInvSellAll = checks.Invert;
    for (auto [action, image] : {std::pair{acAddSrv, TNavigatorImage::Insert}, std::pair{acDelSrv, TNavigatorImage::Delete},
                                 std::pair{acRefreshSrv, TNavigatorImage::Refresh}})
        SetNavigatorImage(action, image);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tbServices"));
    tools->addActions({acAddSrv, acDelSrv, acRefreshSrv, acDelEntires});
    tools->addSeparator();
    tools->addActions({acSellAll, acDeSellAll, acInvSellAll});
    auto *popup = new QMenu(this);
    popup->addAction(acDelEntires);
    dbgServices->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgServices, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(dbgServices->viewport()->mapToGlobal(at)); });
    connect(dbgServices, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == ColButton)
            ToggleButton(row);
    });
    // The query's current record follows the operator's row, so that the print keeps it;
    // the page's commands read their row from the grid all the same.
    connect(dbgServices, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_editor->SrvItemTbl.recordCount())
            m_editor->SrvItemTbl.setRecNo(row + 1);
    });
    ViewDS = new TQRByDataSet(this);
    ViewDS->Widths = {{QStringLiteral("SRVNAME"), 63}, {QStringLiteral("DLLNAME"), 30}, {QStringLiteral("CREATEBTN"), 8}};
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(dbgServices);
    m_langPack = Editor->Session && ExistsLangPack(Editor->Schema, Editor->Session);
    UpdateEnabled();
}

QAction *TSrvItemsPage::MakeAction(const char *Caption, const QKeySequence &Key, void (TSrvItemsPage::*Run)())
{
    auto *action = new QAction(HostText(Caption), this);
    action->setToolTip(action->text());
    action->setShortcut(Key);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, Run] { RunShowingErrors([this, Run] { (this->*Run)(); }); });
    return action;
}

// With the language package a name without a translation shows as "?" and the name.
QString TSrvItemsPage::TranslatedName(const QString &Name) const
{
    if (!m_langPack)
        return Name;
    const QString text = TranslateHostText(Name);
    return text.isEmpty() ? QStringLiteral("?") + Name : text;
}

void TSrvItemsPage::Fill(const QVariant &ItemId)
{
    db::Query &q = m_editor->SrvItemTbl;
    const int current = dbgServices->currentRow() + 1;
    q.fetchAll();
    dbgServices->setRowCount(q.recordCount());
    int row = 0;
    for (q.first(); !q.isEof(); q.next(), ++row) {
        dbgServices->setItem(row, ColName, new QTableWidgetItem(TranslatedName(q.value(QStringLiteral("SRVNAME")).toString())));
        dbgServices->setItem(row, ColFile, new QTableWidgetItem(q.value(QStringLiteral("DLLNAME")).toString()));
        auto *button = new QTableWidgetItem;
        button->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        button->setCheckState(q.value(QStringLiteral("CREATEBTN")).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        dbgServices->setItem(row, ColButton, button);
    }
    // The names and files show whole in the operator's language, as every list's columns
    // open; the button column takes the rest.
    win::fitColumns(dbgServices);
    if (q.recordCount() > 0) {
        int shown = qBound(1, current, q.recordCount());
        if (ItemId.isValid() && q.locate(QStringLiteral("ITEMID"), ItemId))
            shown = q.recNo();
        dbgServices->setCurrentCell(shown - 1, ColName);
    }
    UpdateEnabled();
}

void TSrvItemsPage::UpdateEnabled()
{
    const bool rows = m_active && dbgServices->rowCount() > 0;
    for (QAction *a : {acDelEntires, acSellAll, acDeSellAll, acInvSellAll, acDelSrv, acPrint})
        a->setEnabled(rows);
    acAddSrv->setEnabled(m_active);
    acRefreshSrv->setEnabled(m_active);
}

void TSrvItemsPage::SetActive(bool Active)
{
    m_active = Active;
    if (Active && m_editor->SrvItemTbl.isActive())
        Refresh();
    UpdateEnabled();
}

void TSrvItemsPage::Refresh()
{
    db::Query &q = m_editor->SrvItemTbl;
    const QVariant itemId = q.isActive() ? ValueAt(dbgServices->currentRow(), "ITEMID") : QVariant();
    q.close();
    q.open();
    Fill(itemId);
}

// The page's rows are read where the grid shows them: the services query's current
// record also serves the menu page's service picker, which walks it.
QVariant TSrvItemsPage::ValueAt(int Row, const char *Field) const
{
    const db::Query &q = m_editor->SrvItemTbl;
    if (Row < 0 || Row >= q.recordCount())
        return {};
    return q.valueAt(Row + 1, q.fieldByName(QString::fromLatin1(Field))->index());
}

void TSrvItemsPage::ToggleButton(int Row)
{
    if (Row < 0 || Row >= m_editor->SrvItemTbl.recordCount())
        return;
    callPack(m_editor->Session, "UPD_SRVITEMS", {ValueAt(Row, "ITEMID"), ValueAt(Row, "CREATEBTN").toInt() == 1 ? 0 : 1});
    m_editor->Session->commit();
    Refresh();
    m_editor->Changed = true;
}

void TSrvItemsPage::SetButtons(int Value)
{
    db::Query &q = m_editor->SrvItemTbl;
    q.disableControls();
    for (q.first(); !q.isEof(); q.next()) {
        const int now = Value < 0 ? ApplyCheckOp(TCheckOp::Invert, q.value(QStringLiteral("CREATEBTN")).toInt()) : Value;
        callPack(m_editor->Session, "UPD_SRVITEMS", {q.value(QStringLiteral("ITEMID")), now});
    }
    m_editor->Session->commit();
    q.enableControls();
    Refresh();
    m_editor->Changed = true;
}

bool TSrvItemsPage::GUIDExists(const QString &GUID)
{
    try {
        const db::Query &q = m_editor->SrvItemTbl;
        for (int row = 1; row <= q.recordCount(); ++row)
            if (q.valueAt(row, q.fieldByName(QStringLiteral("GUID"))->index()).toString() == GUID)
                return true;
        return false;
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("TMenuConfig.GUIDExists: guid = ") + GUID + u'\n' + QString::fromUtf8(e.what()).trimmed(),
               HostText("Ошибка"), win::MessageBoxFlag::IconWarning | win::MessageBoxFlag::TaskModal);
        return false;
    }
}

void TSrvItemsPage::RegisterOne(const TBaseService &Service)
{
    db::Session *s = m_editor->Session;
    callPack(s, "INS_SRVITEM", {0, Service.CreateBtn ? 1 : 0, Service.GUID, Service.DLLName, Service.SourceName,
                                Service.TranslateCaption() ? 1 : 0});
    for (int i = 0; i < Service.AccessList.Count(); ++i) {
        const TAccessItem *right = Service.AccessList.Items(i);
        callPack(s, "INS_SRVITEM_MODE", {Service.GUID, right->ID, right->Caption, right->IsLang ? 1 : 0});
    }
    for (size_t k = 0; k < Service.ReportList.size(); ++k) {
        const TReportItem &report = Service.ReportList[k];
        callPack(s, "INS_REPORT_ITEM", {Service.GUID, report.RGuid, report.RName, report.RDesc, int(k)});
    }
}

void TSrvItemsPage::AddServices()
{
    TBaseServiceList found;
    if (!RegisterServices(found, [this](const QString &guid) { return GUIDExists(guid); })) {
        Refresh();
        return;
    }
    try {
        for (const auto &service : found)
            RegisterOne(*service);
    } catch (...) {
        Refresh();
        throw;
    }
    m_editor->Session->commit();
    m_editor->Changed = true;
    Refresh();
}

bool TSrvItemsPage::ConfirmDeleteService(int Row)
{
    const QString name = TranslateHostText(ValueAt(Row, "SRVNAME").toString());
    const QString first = FormatS(HostText("Удалить сервис \"%s\"?"), name);
    if (MsgBox(first, HostText("Подтверждение"), win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
        != int(win::DialogAnswer::Yes))
        return false;
    const QVariant used = callPack(m_editor->Session, "SERVICEEXISTS", {ValueAt(Row, "ITEMID"), 0}, "PITEMID");
    m_editor->Session->commit();
    if (used.toInt() <= 0)
        return true;
    const QString text = QStringLiteral("1)  ") + first + QStringLiteral("\n2)  ")
        + FormatS(HostText("Удалить все вхождения сервиса \"%s\" из меню?"), name);
    if (MsgBox(text, HostText("Подтверждение"), win::MessageBoxFlag::OkCancel | win::MessageBoxFlag::IconQuestion)
        != int(win::DialogAnswer::Ok))
        return false;
    EntriesConfirmed = true;
    DeleteEntriesOf(Row);
    EntriesConfirmed = false;
    return true;
}

// The service is the row chosen when the command starts; the questions and the rebuilt
// menu tree in between leave it as it is.
void TSrvItemsPage::DeleteService()
{
    const int row = dbgServices->currentRow();
    const QVariant itemId = ValueAt(row, "ITEMID");
    if (!itemId.isValid() || !ConfirmDeleteService(row))
        return;
    callPack(m_editor->Session, "DEL_SRVITEM", {itemId});
    m_editor->Session->commit();
    Refresh();
}

void TSrvItemsPage::DeleteEntries()
{
    DeleteEntriesOf(dbgServices->currentRow());
}

void TSrvItemsPage::DeleteEntriesOf(int Row)
{
    const QVariant itemId = ValueAt(Row, "ITEMID");
    if (!itemId.isValid())
        return;
    const QVariant used = callPack(m_editor->Session, "SERVICEEXISTS", {itemId, 0}, "PITEMID");
    m_editor->Session->commit();
    if (used.toInt() <= 0)
        return;
    if (!EntriesConfirmed
        && MsgBox(FormatS(HostText("Удалить все вхождения сервиса \"%s\" из меню?"), dbgServices->item(Row, ColName)->text()),
                  HostText("Подтверждение"), win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
               != int(win::DialogAnswer::Yes))
        return;
    callPack(m_editor->Session, "DEL_SRV_FROM_ALL_MNU", {itemId});
    m_editor->Session->commit();
    m_editor->RebuildTree();
    m_editor->Changed = true;
}

// The report's title stays empty; only the name, file and button columns print.
void TSrvItemsPage::Print()
{
    db::Query &q = m_editor->SrvItemTbl;
    const std::pair<const char *, const char *> shown[] = {{"SRVNAME", "Сервис"}, {"DLLNAME", "Файл"}, {"CREATEBTN", "Кнопка"}};
    for (int i = 0; i < q.fieldCount(); ++i)
        q.field(i)->setVisible(false);
    for (const auto &[name, label] : shown) {
        if (db::Field *f = q.findField(QString::fromLatin1(name))) {
            f->setVisible(true);
            f->setDisplayLabel(HostText(label));
        }
    }
    ViewDS->DataSet = &q;
    ViewDS->Print();
}

bool TSrvItemsPage::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == dbgServices && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
        ToggleButton(dbgServices->currentRow());
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}
