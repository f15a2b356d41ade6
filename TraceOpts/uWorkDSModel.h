#pragma once

#include <QtCore/QAbstractTableModel>

namespace db {
class DataSet;
}

// The rows of the monitor's work copy that it has fetched so far: a record-number
// column, then one column per field. Values are read without moving the copy; NULL
// shows "<NULL>" in silver.
class TWorkDSModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TWorkDSModel(QObject *parent = nullptr);

    // The copy shown (not owned); null shows nothing.
    void SetDataSet(db::DataSet *dataSet);
    db::DataSet *DataSet() const { return m_dataSet; }
    // Grows the rows to the copy's record number and the look-ahead rows after it (a
    // page of the grid), fetching no further than that.
    void SyncRows();
    void SetLookAhead(int rows) { m_lookAhead = rows; }
    int KnownRows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    db::DataSet *m_dataSet = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    int m_lookAhead = 0;
};
