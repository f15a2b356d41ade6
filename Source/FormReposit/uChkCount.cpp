#include "uChkCount.h"

#include "uComExceptions.h"

#include "dataset.h"
#include "datasource.h"
#include "delphiformat.h"
#include "query.h"

#include <QtWidgets/QWidget>

TChkState::TChkState(db::DataSet *DataSet, TUpdateEvent UpdEv)
    : m_updEv(std::move(UpdEv)), m_dataSet(DataSet)
{
    if (!m_updEv)
        throw EAssertionFailed(QStringLiteral("TChkState.Create: pUpdEv=nil"));
    const db::DataSet::Handler previousOpen = DataSet->afterOpen();
    DataSet->setAfterOpen([this, previousOpen](db::DataSet &ds) {
        if (previousOpen)
            previousOpen(ds);
        report();
    });
    const db::DataSet::Handler previousScroll = DataSet->afterScroll();
    DataSet->setAfterScroll([this, previousScroll](db::DataSet &ds) {
        if (previousScroll)
            previousScroll(ds);
        report();
    });
}

void TChkState::report()
{
    m_changeCount = 0;
    m_updEv(this);
}

TChkStateList::TChkStateList(TGridOfDataSet GridOfDataSet)
    : m_gridOfDataSet(std::move(GridOfDataSet))
{
    if (!m_gridOfDataSet)
        throw EAssertionFailed(QStringLiteral("pEvent=nil"));
}

TChkStateList::~TChkStateList() = default;

void TChkStateList::AddDataSet(db::DataSet *DataSet)
{
    m_items.push_back(std::make_unique<TChkState>(DataSet, [this](TChkState *s) { StateChanged(s); }));
    if (m_items.size() == 1)
        Activate(DataSet);
}

int TChkStateList::IndexOfDataSet(const db::DataSet *DataSet) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->DataSet() == DataSet)
            return int(i);
    return -1;
}

TChkState *TChkStateList::FindState(const db::DataSet *DataSet) const
{
    const int i = IndexOfDataSet(DataSet);
    return i < 0 ? nullptr : GetState(i);
}

void TChkStateList::Activate(db::DataSet *DataSet)
{
    if (TChkState *state = FindState(DataSet)) {
        m_activeItem = state;
        UpdateState();
    }
}

void TChkStateList::StateChanged(TChkState *State)
{
    if (State == m_activeItem)
        UpdateState();
}

void TChkStateList::UpdateState()
{
    if (m_items.empty())
        return;
    if (!m_activeItem)
        throw EAssertionFailed(QStringLiteral("TChkStateList.UpdateState: FActiveItem=nil"));
    if (m_onUpdate)
        m_onUpdate(m_activeItem->DataSet(), m_activeItem->ChangeCount());
    if (StatusControl)
        showCounts(m_activeItem->DataSet());
}

void TChkStateList::showCounts(db::DataSet *active)
{
    db::DataSet *first = active;
    db::DataSet *second = nullptr;
    if (auto *query = dynamic_cast<db::Query *>(active)) {
        if (query->masterSource() && query->masterSource()->dataSet()) {
            first = query->masterSource()->dataSet();
            second = active;
        }
    }
    if (!first)
        throw EAssertionFailed(QStringLiteral("ds1=nil"));
    QWidget *firstGrid = m_gridOfDataSet(first);
    if (!firstGrid)
        return;
    if (second) {
        QWidget *secondGrid = m_gridOfDataSet(second);
        StatusControl->setProperty("text", rtl::format(MasterDetailFormat, {first->recordCount(),
                                                                            second->recordCount()}));
        StatusControl->setToolTip(firstGrid->toolTip() + QStringLiteral(" (")
                                  + (secondGrid ? secondGrid->toolTip() : QStringLiteral("''")) + QStringLiteral(")"));
    } else {
        StatusControl->setProperty("text", rtl::format(SingleFormat, {first->recordCount()}));
        StatusControl->setToolTip(firstGrid->toolTip());
    }
}
