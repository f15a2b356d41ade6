#pragma once

// Record counter of a form: one watcher per data set that the form's grids show; the
// watcher of the form's current data set reports every open and scroll, so the form
// can refresh its check-state and record-count display.

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TChkStateList;

namespace db {
class DataSet;
}

class TChkState
{
public:
    using TUpdateEvent = std::function<void(TChkState *state)>;

    // Chains the data set's AfterOpen and AfterScroll: the previous handler runs first.
    TChkState(db::DataSet *DataSet, TUpdateEvent UpdEv);
    db::DataSet *DataSet() const { return m_dataSet; }
    int ChangeCount() const { return m_changeCount; }

private:
    void report();

    TUpdateEvent m_updEv;
    int m_changeCount = 0;
    db::DataSet *m_dataSet;
};

class TChkStateList
{
public:
    using TGridOfDataSet = std::function<QWidget *(db::DataSet *dataSet)>;
    using TOnUpdate = std::function<void(db::DataSet *dataSet, int count)>;

    explicit TChkStateList(TGridOfDataSet GridOfDataSet);
    ~TChkStateList();

    void AddDataSet(db::DataSet *DataSet);
    int IndexOfDataSet(const db::DataSet *DataSet) const;
    TChkState *FindState(const db::DataSet *DataSet) const;
    TChkState *GetState(int Index) const { return m_items[size_t(Index)].get(); }
    int Count() const { return int(m_items.size()); }
    void Activate(db::DataSet *DataSet);
    TChkState *ActiveItem() const { return m_activeItem; }
    void SetOnUpdate(TOnUpdate Hook) { m_onUpdate = std::move(Hook); }
    void UpdateState();
    void StateChanged(TChkState *State);

    // The control that shows the count (its text) and the grids' hints (its hint).
    QWidget *StatusControl = nullptr;
    QString SingleFormat;       // one %d: the record count
    QString MasterDetailFormat; // two %d: master count, detail count

private:
    void showCounts(db::DataSet *active);

    std::vector<std::unique_ptr<TChkState>> m_items;
    TChkState *m_activeItem = nullptr;
    TOnUpdate m_onUpdate;
    TGridOfDataSet m_gridOfDataSet;
};
