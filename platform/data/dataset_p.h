#pragma once

#include "dataset.h"
#include "field.h"
#include "filterexpr_p.h"
#include "rowsource_p.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <vector>

namespace db {

class DataSetPrivate
{
public:
    struct Row
    {
        qint64 id = 0;
        QVariantList values;
    };
    struct ClientFieldSpec
    {
        QString name;
        FieldType type;
        int size;
    };

    static DataSetPrivate *get(DataSet *set) { return set->d.get(); }
    static const DataSetPrivate *get(const DataSet *set) { return set->d.get(); }

    // Rows in view order (the filter's matches when filtered).
    int viewSize() const { return filtered ? int(view.size()) : int(rows.size()); }
    int rowIndex(int viewIndex) const { return filtered ? view[viewIndex] : viewIndex; }
    Row &rowAt(int viewIndex) { return rows[rowIndex(viewIndex)]; }
    bool fetchOne();
    // Fetches until the view holds viewIndex; scrolling over fetched rows stays inline.
    bool ensure(int viewIndex)
    {
        if (viewIndex < viewSize())
            return viewIndex >= 0;
        return fetchUntil(viewIndex);
    }
    bool fetchUntil(int viewIndex);
    void fetchAllRows();
    bool passes(const Row &row) const;
    void rebuildView();
    void buildFields(const QList<ColumnInfo> &columns);
    QString keyText(const QVariantList &values) const;
    QString markKey(const QVariantList &values) const;
    int findRow(const QStringList &fields, const QVariantList &values, LocateOptions options);
    QList<int> fieldIndexes(const QStringList &names) const;
    void openSource();
    void releaseSource();

    // Called on every move: the texts of the error are built only when it is thrown.
    void checkActive(const char *where) const
    {
        if (!active)
            throwClosed(where);
    }
    [[noreturn]] void throwClosed(const char *where) const;
    // Posts or cancels a pending edit before the cursor moves.
    void checkBrowseMode()
    {
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            leaveEditing();
    }
    void leaveEditing();
    // Moves the cursor; the handlers and the linked controls hear of it only when there are any.
    Q_ALWAYS_INLINE void setCurrent(int viewIndex)
    {
        if (viewIndex == cur)
            return;
        if (!beforeScroll && !afterScroll && (disableCount > 0 || sources.isEmpty()))
            cur = viewIndex;
        else
            moveCurrent(viewIndex);
    }
    void moveCurrent(int viewIndex);
    QVariant currentValue(int index, FieldType type) const;
    void setState(DataSetState newState);
    void notifyRecord();
    void notifyData(Field *field);
    void notifyActive();
    QVariantMap dataValues(const QVariantList &values) const;

    DataSet *q = nullptr;
    QString name;
    Session *session = nullptr;
    bool active = false;
    DataSetState state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields;
    QHash<QString, int> fieldIndex;
    int dataColumns = 0;
    QList<ClientFieldSpec> clientFields;
    std::unique_ptr<RowSource> source;
    bool allFetched = true;
    std::vector<Row> rows;
    qint64 nextRowId = 1;
    std::vector<int> view;
    QString filterText;
    bool filtered = false;
    std::unique_ptr<filter::Node> filterNode;
    QList<int> filterColumns;
    QStringList filterNames;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    QVariantList editValues;
    QVariantList oldValues;
    QSet<int> modified;
    int insertPos = 0;
    int disableCount = 0;
    int fetchRows = 200;
    bool readOnly = false;
    QStringList keyFields;
    QHash<QString, QVariantList> savedMarks; // client values by row, kept over a refresh
    QList<DataSource *> sources;

    DataSet::Handler beforeOpen, afterOpen, beforeClose, afterClose, beforeScroll, afterScroll,
        beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel,
        beforeDelete, afterDelete, beforeRefresh, afterRefresh, onNewRecord, onStateChange;
    DataSet::FieldHandler onDataChange;
};

} // namespace db
