#include "uOraQuery.h"

#include "datasource.h"

TOraQuery::TOraQuery(QObject *owner, const QString &name)
    : QObject(owner)
{
    setObjectName(name);
    setName(name);
}

TOraQuery::~TOraQuery() = default;

db::DataSet *TOraQuery::MasterDataSet() const
{
    db::DataSource *master = masterSource();
    return master ? master->dataSet() : nullptr;
}
