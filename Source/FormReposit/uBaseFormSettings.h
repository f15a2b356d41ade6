#pragma once

// The SQL-filter indicator of a data grid: while the query the grid shows is open with a
// server-side filter, a small button sits in the grid's bottom-right corner and runs the
// form's filter command. A form keeps one per grid over a plain query and frees them
// before its grids and queries.

#include "DBGridInterface.h"
#include "dataset.h"

#include <QtCore/QPointer>

#include <memory>

class QToolButton;
class QWidget;
class TBaseForm;

class TDBGridOfQuery
{
public:
    // Owner supplies the pFilter command; neither Owner nor Grid may be nullptr.
    TDBGridOfQuery(TBaseForm *AOwner, IDBGrid *Grid);
    ~TDBGridOfQuery();
    TDBGridOfQuery(const TDBGridOfQuery &) = delete;
    TDBGridOfQuery &operator=(const TDBGridOfQuery &) = delete;

    // The grid's change-data-set handler while the indicator is attached: the watch
    // moves to NewDataset, and the old data set gets its own open and close handlers back.
    void ChangeDataSet(IDBGrid *Sender, db::DataSet *NewDataset);

    db::DataSet *WatchedDataSet() const { return m_watched; }
    QWidget *Grid() const { return m_gridWidget; }
    // The indicator button; on the grid only while it is shown.
    QToolButton *Button() const;
    bool IsButtonShown() const;

private:
    void unwatch();
    void QueryAfterOpen(db::DataSet &DataSet);
    void QueryAfterClose(db::DataSet &DataSet);
    void UpdateButton();
    void ShowButton();
    void HideButton();
    void ButtonClick();

    std::unique_ptr<QWidget> m_holder;
    QPointer<QToolButton> m_button;
    QPointer<TBaseForm> m_form;
    IDBGrid *m_grid;
    QPointer<QWidget> m_gridWidget;
    db::DataSet *m_watched = nullptr;
    QPointer<QObject> m_watchedObject;
    bool m_watchedIsObject = false;
    QMetaObject::Connection m_click;
    db::DataSet::Handler m_prevAfterOpen;
    db::DataSet::Handler m_prevAfterClose;
    TChangeDataSetEvent m_prevChangeDataSet;
};
