/*
 * Presents a data set as a table that grows as the set is walked: SetDataSet resets the model,
 * SyncRows adds the rows reached since, and data reads single values on demand. Model indexes
 * start at 0 and records at 1, with the record number in column 0, so row 4, column 2 reads record
 * 5, field 1. The model does not watch the data set, so SyncRows has to be called after it moves.
 */
#include "uWorkDSModel.h"

#include "dataset.h"
#include "field.h"

#include <QtGui/QColor>

TWorkDSModel::TWorkDSModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TWorkDSModel::SetDataSet(db::DataSet *dataSet)
{
    beginResetModel();
    m_dataSet = dataSet;
    m_rows = 0;
    // The columns are fixed here, so a data set opened later needs another SetDataSet; SyncRows
    // adds rows only.
    m_columns = dataSet && dataSet->isActive() ? dataSet->fieldCount() + 1 : 0;
    endResetModel();
    // Follows the end of the reset, because row insertions must not be nested inside one.
    SyncRows();
}

void TWorkDSModel::SyncRows()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    const int target = m_dataSet->recNo() + m_lookAhead;
    if (!m_dataSet->isAllFetched())
        m_dataSet->valueAt(target, 0); // fetches up to the target, or to the end before it
    // At record 30 with a look-ahead of 20 the target is 50; if the data ended at record 42, 42
    // rows are shown.
    const int reached = m_dataSet->isAllFetched() ? qMin(target, m_dataSet->recordCount()) : target;
    // Moving the copy back removes no rows. The last index passed below is inclusive, hence
    // reached - 1.
    if (reached > m_rows) {
        beginInsertRows({}, m_rows, reached - 1);
        m_rows = reached;
        endInsertRows();
    }
}

int TWorkDSModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int TWorkDSModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TWorkDSModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid())
        return {};
    if (index.column() == 0) {
        // The record number, drawn as a fixed column.
        switch (role) {
        case Qt::DisplayRole: return index.row() + 1;
        case Qt::BackgroundRole: return QColor(Qt::gray);
        case Qt::ForegroundRole: return QColor(Qt::white);
        default: return {};
        }
    }
    const QVariant value = m_dataSet->valueAt(index.row() + 1, index.column() - 1);
    switch (role) {
    case Qt::DisplayRole:
        return value.isNull() ? QVariant(QStringLiteral("<NULL>")) : QVariant(value.toString());
    case Qt::ForegroundRole:
        return value.isNull() ? QVariant(QColor(192, 192, 192)) : QVariant();
    default:
        return {};
    }
}

QVariant TWorkDSModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section 0, the record-number column, has no heading, and section 1 belongs to field 0.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_dataSet || section <= 0)
        return {};
    const db::Field *field = m_dataSet->field(section - 1);
    return field ? QVariant(field->fieldName()) : QVariant();
}
