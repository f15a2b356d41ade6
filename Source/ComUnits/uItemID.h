#pragma once

// Record identities with which forms and modules pass chosen records to one another:
// TDBItem holds the key values of one record with its name and caption; TDBItemList
// is an owned list of them with the all-records flag, the key field names and loaders
// that build items from a data set.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSet;
}

class TDBItemList;

using TIntArray = QList<int>;

class TDBItem
{
public:
    // No record: keys [-1], numeric and empty.
    TDBItem();
    TDBItem(double id, const QString &name);
    // Keys is normally a list of the record's key values; any other value is kept
    // after a message saying it is no list.
    explicit TDBItem(const QVariant &keys, const QString &name = {}, const QString &caption = {},
                     const QString &findText = {});
    // A copy of Item's keys and name.
    explicit TDBItem(const TDBItem *item);
    virtual ~TDBItem();
    TDBItem(const TDBItem &) = delete;
    TDBItem &operator=(const TDBItem &) = delete;

    virtual QString GetCaptionStr() const;
    virtual QString GetCaption() const;

    void Assign(const TDBItem *item);
    double GetID() const;
    QString GetFieldForFind() const { return m_findText; }
    int GetIndexOfName(const QString &name) const;
    void ShowObject() const;

    QVariant keys() const { return m_keys; }
    QString name() const { return m_name; }
    bool isNumeric() const { return m_numeric; }
    bool isEmpty() const { return m_empty; }
    TDBItemList *list() const { return FDBItemList; }

private:
    friend class TDBItemList;
    TDBItemList *FDBItemList = nullptr;
    bool m_numeric = false;
    QString m_caption;
    QString m_findText;
    bool m_empty = false;
    QVariant m_keys;
    QString m_name;
};

// Makes an item from the current record of a data set.
using TDBItemCreation = std::function<std::unique_ptr<TDBItem>(const db::DataSet &fields)>;

class TDBItemList
{
public:
    TDBItemList();
    // "Все" (translated, any case) gives an empty list standing for all records;
    // otherwise S is a comma text of integer identifiers.
    explicit TDBItemList(const QString &s);
    virtual ~TDBItemList();
    TDBItemList(const TDBItemList &) = delete;
    TDBItemList &operator=(const TDBItemList &) = delete;

    // Takes the item unless an equal one is listed; then returns -1 and the caller
    // keeps it. Otherwise returns its index.
    int Add(TDBItem *item);
    virtual bool ItemExists(const TDBItem *item) const;
    void Clear();
    int GetCount() const { return int(m_items.size()); }
    TDBItem *GetItems(int index) const;
    QString GetItemsStr() const;
    void ShowItemList() const;
    QString GetAllStr() const;
    QString GetsIDList() const;
    QString GetsParamList(int index) const;
    QString GetsParamList(const TIntArray &indexes) const;
    QVariant GetVarIDList() const;
    void Assign(const QVariant &ids);
    void Assign(const TDBItemList &list);
    void DBItemOfCurrentRecord(const db::DataSet &fields, const TDBItemCreation &creation);
    void DBItemsOfDataSet(db::DataSet *dataSet, const TDBItemCreation &creation);
    void DBItemsOfDataSet(db::DataSet *dataSet, const TDBItemCreation &creation, const QString &uniqueFields);
    void DBItemsOfGroup(db::DataSet *masterDataSet, db::DataSet *detailDataSet, const TDBItemCreation &creation,
                        const QString &uniqueFields);

    QStringList &names() { return m_names; }
    const QStringList &names() const { return m_names; }
    TDBItem *currentItem() const { return m_current.get(); }
    bool isAll() const { return m_all; }
    void setAll(bool all) { m_all = all; }
    QString keyFieldName() const { return m_keyFieldName; }
    void setKeyFieldName(const QString &name) { m_keyFieldName = name; }
    // Which element of the items' keys is the key (RcheckAssign); 0 after construction.
    int keyElement() const { return m_keyElement; }
    void setKeyElement(int element) { m_keyElement = element; }

private:
    void append(std::unique_ptr<TDBItem> item);

    QStringList m_names;
    std::vector<std::unique_ptr<TDBItem>> m_items;
    std::unique_ptr<TDBItem> m_current;
    bool m_all = false;
    QString m_keyFieldName = QStringLiteral("ID");
    int m_keyElement = 0;
};
