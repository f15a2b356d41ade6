#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>

#include <utility>

class TPlusDBGridCustom;

// The grid's own properties, the ones a form file stores beyond QTableView's, as they
// stood when this was made; changes() names those an editor has changed since.
class StoredProperties
{
public:
    using Values = QList<std::pair<QByteArray, QVariant>>;

    explicit StoredProperties(const TPlusDBGridCustom *grid);

    QVariant value(const QByteArray &name) const;
    // The changed properties with their new values, in declaration order.
    Values changes() const;

private:
    const TPlusDBGridCustom *m_grid;
    Values m_values;
};
