#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// A sorted list of texts without duplicates, read and written as comma text.
class TSDF
{
public:
    explicit TSDF(const QString &s = {});
    // Adds a non-empty text that is not in the list yet.
    void Add(const QString &s);
    QString GetSDFStr() const;
    const QStringList &items() const { return m_items; }

private:
    QStringList m_items;
};
