#include "SelSrvIMPL.h"

#include "dataset.h"
#include "dialogs.h"
#include "query.h"
#include "uCheckActions.h"
#include "uHostBeep.h"
#include "uHostGlyphs.h"
#include "uHostHelp.h"
#include "uHostPlacement.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <tuple>

TSelSrv::TSelSrv(db::Session *Session, db::DataSet *Services, std::function<bool(int)> Filter, QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelSrv"));
    setWindowTitle(HostText("Выбор сервиса для пункта меню"));
    DBGrid1 = new QTableWidget(0, 3, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({HostText("Выбор"), HostText("Сервис"), HostText("Файл")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->installEventFilter(this);
    WheelMovesCurrentRow(DBGrid1);
    RightList = new QListWidget(this);
    RightList->setObjectName(QStringLiteral("RightList"));
    laRights = new QLabel(HostText("Права доступа"), this);
    laRights->setAutoFillBackground(true);
    chRightsAll = new QCheckBox(HostText("Синхронизировать выделение прав"), this);
    btnOk = new QPushButton(HostText("Применить"), this);
    btnCancel = new QPushButton(HostText("Отменить"), this);
    SetHostGlyph(btnOk, hgOk);
    SetHostGlyph(btnCancel, hgCancel);
    const TCheckActions services = CreateCheckActions(this, [this](TCheckOp op) { SelectServices(int(op)); });
    acSinhr = new QAction(chRightsAll->text(), this);
    acSinhr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft));
    addAction(acSinhr);
    connect(acSinhr, &QAction::triggered, chRightsAll, &QCheckBox::toggle);

    auto *serviceTools = new QToolBar(this);
    serviceTools->addActions({services.SelectAll, services.Unselect, services.Invert, acSinhr});
    auto *rightTools = new QToolBar(this);
    rightTools->setObjectName(QStringLiteral("RightTools"));
    // The rights tool bar's images come from the resource module when it is loaded.
    for (auto [text, op, image] : {std::tuple{"Выделить все", TCheckOp::All, 306}, std::tuple{"Снять выделение", TCheckOp::None, 12},
                                   std::tuple{"Обратить выделение", TCheckOp::Invert, 11}}) {
        QAction *a = rightTools->addAction(HostText(text));
        a->setToolTip(a->text());
        SetHostImage(a, image);
        connect(a, &QAction::triggered, this, [this, op = op] { CheckRights(int(op)); });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chRightsAll);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(serviceTools);
    layout->addWidget(DBGrid1, 2);
    layout->addWidget(laRights);
    layout->addWidget(rightTools);
    layout->addWidget(RightList, 1);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            ToggleService(row);
    });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { FillRights(); });
    connect(RightList, &QListWidget::itemChanged, this, [this](QListWidgetItem *entry) { RightChanged(RightList->row(entry)); });

    ReadRights(Session);
    ReadServices(Services, Filter);
    if (!m_offered.empty())
        DBGrid1->setCurrentCell(0, 1);
    FillRights();
    SetFormHelp(this);
    KeepBelowMainForm(this);
}

// Every right of every service, unchecked, in ITEMID and SORT_ORDER order.
void TSelSrv::ReadRights(db::Session *Session)
{
    db::Query all(Session);
    all.setSql(QStringLiteral("SELECT * FROM &shema.v_srvitems_mode"));
    all.open();
    for (all.first(); !all.isEof(); all.next())
        m_rights.push_back({all.value(QStringLiteral("ITEMID")).toInt(), all.value(QStringLiteral("SORT_ORDER")).toInt(),
                            TranslateHostText(all.value(QStringLiteral("NAME")).toString()), 0});
    std::stable_sort(m_rights.begin(), m_rights.end(), [](const TRight &a, const TRight &b) {
        return a.ITEMID != b.ITEMID ? a.ITEMID < b.ITEMID : a.SORT_ORDER < b.SORT_ORDER;
    });
}

void TSelSrv::ReadServices(db::DataSet *Services, const std::function<bool(int)> &Filter)
{
    if (!Services)
        throw std::logic_error("DataSource1.DataSet = nil");
    for (Services->first(); !Services->isEof(); Services->next()) {
        const int itemId = Services->value(QStringLiteral("ITEMID")).toInt();
        if (Filter && !Filter(itemId))
            continue;
        m_offered.push_back({0, TranslateHostText(Services->value(QStringLiteral("SRVNAME")).toString()),
                             Services->value(QStringLiteral("DLLNAME")).toString(), itemId,
                             Services->value(QStringLiteral("CREATEBTN")).toInt(), Services->value(QStringLiteral("GUID")).toString()});
        DBGrid1->insertRow(DBGrid1->rowCount());
        ShowService(DBGrid1->rowCount() - 1);
    }
}

void TSelSrv::ShowService(int Row)
{
    const TOffered &o = m_offered.at(size_t(Row));
    auto *check = new QTableWidgetItem;
    check->setCheckState(o.F_SEL == 1 ? Qt::Checked : Qt::Unchecked);
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    DBGrid1->setItem(Row, 0, check);
    DBGrid1->setItem(Row, 1, new QTableWidgetItem(o.SrvName));
    DBGrid1->setItem(Row, 2, new QTableWidgetItem(o.DLLName));
}

int TSelSrv::CurrentItemId() const
{
    const int row = DBGrid1->currentRow();
    return row >= 0 && row < int(m_offered.size()) ? m_offered.at(size_t(row)).ITEMID : 0;
}

void TSelSrv::FillRights()
{
    m_filling = true;
    RightList->clear();
    m_shownRights.clear();
    const int itemId = CurrentItemId();
    for (size_t i = 0; itemId != 0 && i < m_rights.size(); ++i) {
        if (m_rights[i].ITEMID != itemId)
            continue;
        auto *entry = new QListWidgetItem(TranslateHostText(m_rights[i].NAME), RightList);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(m_rights[i].F_CHECK == 1 ? Qt::Checked : Qt::Unchecked);
        m_shownRights.push_back(i);
    }
    m_filling = false;
}

void TSelSrv::RightChanged(int Entry)
{
    if (m_filling || Entry < 0 || Entry >= int(m_shownRights.size()))
        return;
    m_rights[m_shownRights[size_t(Entry)]].F_CHECK = RightList->item(Entry)->checkState() == Qt::Checked ? 1 : 0;
}

void TSelSrv::CheckRights(int Op)
{
    for (int i = 0; i < RightList->count(); ++i) {
        QListWidgetItem *entry = RightList->item(i);
        const int now = ApplyCheckOp(TCheckOp(Op), entry->checkState() == Qt::Checked ? 1 : 0);
        entry->setCheckState(now == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

void TSelSrv::Sync(int ItemId, int Value)
{
    if (!chRightsAll->isChecked())
        return;
    for (TRight &r : m_rights)
        if (r.ITEMID == ItemId)
            r.F_CHECK = Value;
    FillRights();
}

void TSelSrv::ToggleService(int Row)
{
    TOffered &o = m_offered.at(size_t(Row));
    o.F_SEL = std::abs(o.F_SEL - 1);
    ShowService(Row);
    Sync(o.ITEMID, o.F_SEL);
}

void TSelSrv::SelectServices(int Op)
{
    for (size_t row = 0; row < m_offered.size(); ++row) {
        TOffered &o = m_offered[row];
        o.F_SEL = ApplyCheckOp(TCheckOp(Op), o.F_SEL);
        ShowService(int(row));
        Sync(o.ITEMID, o.F_SEL);
    }
}

std::vector<TSrvItem> TSelSrv::ChosenItems() const
{
    std::vector<TSrvItem> items;
    for (const TOffered &o : m_offered)
        if (o.F_SEL == 1)
            items.push_back({o.ITEMID, o.CREATEBTN == 1, o.GUID, o.DLLName, o.SrvName});
    return items;
}

QStringList TSelSrv::ChosenModes() const
{
    QStringList modes;
    for (const TOffered &o : m_offered) {
        if (o.F_SEL != 1)
            continue;
        QString mode = QStringLiteral("1");
        for (const TRight &r : m_rights)
            if (r.ITEMID == o.ITEMID)
                mode += r.F_CHECK == 1 ? u'1' : u'0';
        modes.append(mode);
    }
    return modes;
}

void TSelSrv::done(int Result)
{
    if (Result == QDialog::Accepted && m_offered.empty()) {
        HostBeep(TBeepKind::Warning);
        return;
    }
    QDialog::done(Result);
}

bool TSelSrv::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == DBGrid1 && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space
        && DBGrid1->currentRow() >= 0) {
        ToggleService(DBGrid1->currentRow());
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

bool ChooseServices(std::vector<TSrvItem> &Items, QStringList &Modes, const std::function<bool(int)> &Filter,
                    db::DataSet *Services, db::Session *Session)
{
    TSelSrv dialog(Session, Services, Filter);
    if (dialog.OfferedCount() == 0) {
        MsgBox(TranslateHostText(QStringLiteral("Нет свободных сервисов")), TranslateHostText(QStringLiteral("Регистрация сервиса")),
               win::MessageBoxFlag::IconInformation);
        return false;
    }
    if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    Items = dialog.ChosenItems();
    Modes = dialog.ChosenModes();
    return true;
}
