#pragma once

#include "data_global.h"
#include "datatypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace db {

class DataSetPrivate;
class DataSource;
class Field;
class RowSource;
class Session;

// A position in a data set. Valid until the data set closes; after a refresh it is
// found again by the values of the key fields (Query::setKeyFields) when it has them.
struct Bookmark
{
    qint64 rowId = -1;
    QString keyText; // canonical text of the key fields' values
    bool isNull() const { return rowId < 0; }
};

// The rows of a statement or routine result with a current record, the states
// Browse/Edit/Insert, navigation, search, bookmarks, a local filter, events and links to
// controls. Rows are fetched as they are needed; recordCount() fetches them all.
// Client-only fields (addClientField, the record mark "RCHECK") are edited and posted in
// the buffer alone.
class DATA_EXPORT DataSet
{
public:
    using Handler = std::function<void(DataSet &)>;
    using FieldHandler = std::function<void(DataSet &, Field *)>;

    explicit DataSet(Session *session = nullptr);
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    QString name() const;
    void setName(const QString &name);
    Session *session() const;
    virtual void setSession(Session *session);

    void open();
    void close();
    bool isActive() const;
    void setActive(bool active);
    // Re-runs the statement and keeps the current record when its key is still there.
    void refresh();

    // Fields.
    int fieldCount() const;
    Field *field(int index) const;
    Field *findField(const QString &name) const; // nullptr when absent; case-insensitive
    Field *fieldByName(const QString &name) const; // throws 904 when absent
    QStringList fieldNames() const;
    // A field kept only in this data set's buffer; survives reopening.
    Field *addClientField(const QString &name, FieldType type, int size = 0);
    QVariant value(const QString &fieldName) const;
    // The value of field fieldIndex in record recNo (counted from 1 within the filtered
    // rows, as recNo() counts) without moving the current record: no event, no control
    // told. Rows are fetched as needed. The current record in Edit or Insert answers its
    // edited value. A null QVariant when recNo or fieldIndex is out of range.
    QVariant valueAt(int recNo, int fieldIndex) const;

    // Navigation. recNo() counts from 1; 0 when empty.
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // returns how far it moved
    bool isBof() const;
    bool isEof() const;
    bool isEmpty() const;
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount() const;
    bool isAllFetched() const;
    void fetchAll();
    void setFetchRows(int rows); // rows per round trip, 200 by default
    int fetchRows() const;

    // Editing.
    DataSetState state() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    bool isModified() const;
    bool canModify() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Search. fields: names separated by ';' (or a list); values in the same order.
    bool locate(const QString &fields, const QVariant &values, LocateOptions options = {});
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    // The result fields' values (a list for several) of the first matching record; the
    // current record does not move. Null when no record matches.
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // Bookmarks.
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &bookmark);
    bool bookmarkValid(const Bookmark &bookmark) const;
    int compareBookmarks(const Bookmark &a, const Bookmark &b) const; // -1, 0, 1

    // Local filter: FIELD='x', FIELD= 1, <, <=, >, >=, <>, LIKE, IS [NOT] NULL, AND, OR,
    // NOT and parentheses, over this data set's fields. Bad text throws 900 or 904.
    QString filter() const;
    void setFilter(const QString &expression);
    bool isFiltered() const;
    void setFiltered(bool filtered);

    // While controls are disabled, scrolling tells no control and no detail; enabling
    // the last level tells them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Events.
    void setBeforeOpen(Handler h);     const Handler &beforeOpen() const;
    void setAfterOpen(Handler h);      const Handler &afterOpen() const;
    void setBeforeClose(Handler h);    const Handler &beforeClose() const;
    void setAfterClose(Handler h);     const Handler &afterClose() const;
    void setBeforeScroll(Handler h);   const Handler &beforeScroll() const;
    void setAfterScroll(Handler h);    const Handler &afterScroll() const;
    void setBeforeInsert(Handler h);   const Handler &beforeInsert() const;
    void setAfterInsert(Handler h);    const Handler &afterInsert() const;
    void setBeforeEdit(Handler h);     const Handler &beforeEdit() const;
    void setAfterEdit(Handler h);      const Handler &afterEdit() const;
    void setBeforePost(Handler h);     const Handler &beforePost() const;
    void setAfterPost(Handler h);      const Handler &afterPost() const;
    void setBeforeCancel(Handler h);   const Handler &beforeCancel() const;
    void setAfterCancel(Handler h);    const Handler &afterCancel() const;
    void setBeforeDelete(Handler h);   const Handler &beforeDelete() const;
    void setAfterDelete(Handler h);    const Handler &afterDelete() const;
    void setBeforeRefresh(Handler h);  const Handler &beforeRefresh() const;
    void setAfterRefresh(Handler h);   const Handler &afterRefresh() const;
    void setOnNewRecord(Handler h);    const Handler &onNewRecord() const;
    void setOnStateChange(Handler h);  const Handler &onStateChange() const;
    void setOnDataChange(FieldHandler h); const FieldHandler &onDataChange() const; // field null: whole record

    // Links to controls (DataSource registers itself).
    void attachDataSource(DataSource *source);
    void detachDataSource(DataSource *source);
    QList<DataSource *> dataSources() const;

    // The field layer's access to the current record.
    QVariant fieldValue(const Field *field) const;
    QVariant fieldValue(int index, FieldType type) const; // the same, for a field's own index and type
    QVariant fieldOldValue(const Field *field) const;
    void setFieldValue(Field *field, const QVariant &value);

protected:
    // A subclass runs its statement and hands over the rows.
    virtual std::unique_ptr<RowSource> openRows() = 0;
    // Writes one posted change to the database. The base class writes nothing (for a
    // data set of client-only fields); Query and StoredProc use their update texts.
    enum class Change { Insert, Update, Delete };
    virtual void applyChange(Change change, const QVariantMap &newValues, const QVariantMap &oldValues);
    // After a posted change is written: the record's values as the database now has them
    // (by field name), or nothing to keep the posted values.
    virtual QVariantMap refreshRecord(const QVariantMap &values);
    // Called after open, before AfterOpen: subclass may adjust the new fields.
    virtual void fieldsCreated();
    // The text that the SQL monitor shows for this data set.
    virtual QString statementText() const;
    // Runs a handler, turning Abort into false.
    bool runHandler(const Handler &handler);

private:
    friend class DataSetPrivate;
    std::unique_ptr<DataSetPrivate> d;
};

} // namespace db
