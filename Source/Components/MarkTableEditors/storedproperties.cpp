/*
 * Keeps the values of a grid's stored and writable properties as they were at construction, and
 * later compares them with the grid's present ones.
 */
#include "storedproperties.h"

#include "uPlusDBGridCustom.h"

#include <QtCore/QMetaProperty>

StoredProperties::StoredProperties(const TPlusDBGridCustom *grid) : m_grid(grid)
{
    const QMetaObject &meta = TPlusDBGridCustom::staticMetaObject;
    // Starting at the offset leaves out inherited properties.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.isStored() && property.isWritable())
            m_values.append({QByteArray(property.name()), property.read(grid)});
    }
}

// A name that was not recorded gives an invalid QVariant.
QVariant StoredProperties::value(const QByteArray &name) const
{
    for (const auto &[key, value] : m_values) {
        if (key == name)
            return value;
    }
    return {};
}

// Reads the live grid, which must still exist.
StoredProperties::Values StoredProperties::changes() const
{
    Values result;
    for (const auto &[name, before] : m_values) {
        const QVariant now = m_grid->property(name.constData());
        if (now != before)
            result.append({name, now});
    }
    return result;
}
