#include "FrmQSearch.h"

#include "IZavDataGrid.h"

#include <QtCore/QEvent>
#include <QtWidgets/QTableView>

namespace {
// A grid: a table view, or any widget that offers a data grid's interface.
bool isGrid(QObject *obj)
{
    return qobject_cast<QTableView *>(obj) || qobject_cast<IZavDataGrid *>(obj);
}
} // namespace

TFrmQSearch::TFrmQSearch(QObject *owner)
    : QObject(owner)
    , m_link(this)
    , m_owner(qobject_cast<QWidget *>(owner))
{
    if (m_owner)
        m_owner->installEventFilter(this);
}

TFrmQSearch::~TFrmQSearch()
{
    m_link.release();
    if (m_owner)
        m_owner->removeEventFilter(this);
}

void TFrmQSearch::UpdateSource(TZavSources *)
{
    for (TQSearch *item : Items())
        item->SetSourcesReference(SourceReference());
}

QList<TQSearch *> TFrmQSearch::Items() const
{
    QList<TQSearch *> items;
    for (const QPointer<TQSearch> &item : m_items) {
        if (item)
            items.append(item.data());
    }
    return items;
}

void TFrmQSearch::SetAutoSearch(bool value)
{
    m_autoSearch = value;
    for (TQSearch *item : Items())
        item->SetSearchEnabled(value);
}

void TFrmQSearch::SetLocateOptions(TLocateOptions value)
{
    m_locateOptions = value;
    for (TQSearch *item : Items())
        item->SetLocateOptions(value);
}

void TFrmQSearch::SetUseSelectedColumn(bool value)
{
    m_useSelectedColumn = value;
    for (TQSearch *item : Items())
        item->SetUseSelectedColumn(value);
}

void TFrmQSearch::SetGrdBeforeSearch(TGrdBeforeSearch value)
{
    m_grdBeforeSearch = std::move(value);
    for (TQSearch *item : Items())
        routeItem(item);
}

void TFrmQSearch::SetGrdOnSearch(TGrdOnSearch value)
{
    m_grdOnSearch = std::move(value);
    for (TQSearch *item : Items())
        routeItem(item);
}

void TFrmQSearch::routeItem(TQSearch *item)
{
    if (m_grdOnSearch) {
        item->SetOnSearch([this, item](QObject *, const QString &field, const QString &value) {
            if (m_grdOnSearch)
                m_grdOnSearch(this, item->Grid(), field, value);
        });
    }
    if (m_grdBeforeSearch) {
        item->OnBeforeSearch = [this, item](QObject *, QString &field, bool &cancel) {
            if (m_grdBeforeSearch)
                m_grdBeforeSearch(this, item->Grid(), field, cancel);
        };
    }
}

bool TFrmQSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner.data() && event->type() == QEvent::Show)
        BrowseForGrdComponents();
    return QObject::eventFilter(watched, event);
}

void TFrmQSearch::BrowseForGrdComponents()
{
    if (m_done || !m_owner)
        return;
    m_done = true;
    if (!m_items.isEmpty())
        return;
    const QList<QWidget *> widgets = m_owner->findChildren<QWidget *>();
    for (QWidget *grid : widgets) {
        if (!isGrid(grid))
            continue;
        auto *item = new TQSearch(m_owner.data());
        item->SetSourcesReference(SourceReference());
        item->SetGrid(grid);
        routeItem(item);
        item->SetUseSelectedColumn(m_useSelectedColumn);
        item->SetLocateOptions(m_locateOptions);
        item->SetSearchEnabled(m_autoSearch);
        m_items.append(item);
    }
}
