#include "datasource.h"

#include "dataset.h"

#include <QtCore/QMap>

namespace db {

struct DataSource::Data
{
    DataSet *dataSet = nullptr;
    bool enabled = true;
    QMap<int, Link> links;
    int nextId = 1;
    std::function<void(DataSource &, Field *)> onDataChange;
    std::function<void(DataSource &)> onStateChange;
};

DataSource::DataSource(DataSet *dataSet) : d(std::make_unique<Data>()) { setDataSet(dataSet); }

DataSource::~DataSource()
{
    if (d->dataSet)
        d->dataSet->detachDataSource(this);
}

DataSet *DataSource::dataSet() const { return d->dataSet; }

void DataSource::setDataSet(DataSet *dataSet)
{
    if (d->dataSet == dataSet)
        return;
    if (d->dataSet)
        d->dataSet->detachDataSource(this);
    d->dataSet = dataSet;
    if (dataSet)
        dataSet->attachDataSource(this);
    notifyActiveChanged();
}

bool DataSource::isEnabled() const { return d->enabled; }
void DataSource::setEnabled(bool enabled) { d->enabled = enabled; }

int DataSource::addLink(Link link)
{
    const int id = d->nextId++;
    d->links.insert(id, std::move(link));
    return id;
}

void DataSource::removeLink(int id) { d->links.remove(id); }

void DataSource::setOnDataChange(std::function<void(DataSource &, Field *)> handler) { d->onDataChange = std::move(handler); }
void DataSource::setOnStateChange(std::function<void(DataSource &)> handler) { d->onStateChange = std::move(handler); }

// A link may remove itself or others while it runs, so each call works on a copy.
void DataSource::notifyActiveChanged()
{
    if (!d->enabled)
        return;
    const auto links = d->links;
    for (const Link &l : links)
        if (l.activeChanged) l.activeChanged();
}

void DataSource::notifyRecordChanged()
{
    if (!d->enabled)
        return;
    const auto links = d->links;
    for (const Link &l : links)
        if (l.recordChanged) l.recordChanged();
    if (d->onDataChange)
        d->onDataChange(*this, nullptr);
}

void DataSource::notifyDataChanged(Field *field)
{
    if (!d->enabled)
        return;
    const auto links = d->links;
    for (const Link &l : links)
        if (l.dataChanged) l.dataChanged(field);
    if (d->onDataChange)
        d->onDataChange(*this, field);
}

void DataSource::notifyStateChanged()
{
    if (!d->enabled)
        return;
    const auto links = d->links;
    for (const Link &l : links)
        if (l.stateChanged) l.stateChanged();
    if (d->onStateChange)
        d->onStateChange(*this);
}

} // namespace db
