#pragma once

// The sort dialog: the operator composes the order of a list query from its fields.
// The query carries the macros ORDER ("ORDER BY") and FIELD (the order list); Apply
// writes FIELD, switches both macros on for a non-empty list, off for an empty one,
// and reopens the query.

#include "uGridDialogForm.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace db {
class DataSet;
class Field;
class Query;
}

class TSortForm : public TGridDialogForm
{
    Q_OBJECT
public:
    // Tagged: fields whose tag allows sorting; otherwise every data field tagged exactly
    // 249, 250 or 252 (invisible ones only with a national display name).
    TSortForm(db::Query *AQuery, bool ATagged, const gd::DialogTexts &ATexts, QWidget *AParent = nullptr);

    static gd::TextDefaults Defaults();

    QListWidget *Available() const { return lbAvailable; }
    QListWidget *Order() const { return lbOrder; }
    // Moves the entry of that display text; false when there is none.
    bool AddField(const QString &ADisplayName, bool ADescending = false);
    bool RemoveField(const QString &ADisplayName);
    void AddAll();
    void RemoveAll();
    // The order list as written into FIELD ("NAME,DT DESC"); entries that name no field
    // of the query are left out.
    QString BuildOrder() const;
    // Writes FIELD and ORDER and reopens the query; errors of the query pass on.
    void ApplyOrder();

private:
    bool Offered(const db::Field *field) const;
    void ReadCurrentOrder();
    void AddOrderEntry(const QString &text, const QString &fieldName, bool descending);
    void SortAvailable();

    db::Query *m_query;
    bool m_tagged;
    QListWidget *lbAvailable = nullptr;
    QListWidget *lbOrder = nullptr;
};

// The dialog as the sort exports open it.
void RunSortDialog(db::DataSet *ADataSet, const QString &ACaption, bool ATagged, bool UseIni, int LangID);
