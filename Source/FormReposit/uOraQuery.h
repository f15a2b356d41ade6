#pragma once

// A query placed on a form or data module: a named object in the form's object tree,
// so that the form finds it when it binds its data sets to the host's session and
// schema. The form owns it as its child.

#include "query.h"

#include <QtCore/QObject>

class TOraQuery : public QObject, public db::Query
{
    Q_OBJECT
public:
    explicit TOraQuery(QObject *owner = nullptr, const QString &name = {});
    ~TOraQuery() override;

    // The master's data source, when this query is the detail of another data set.
    db::DataSet *MasterDataSet() const;
};
