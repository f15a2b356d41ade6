#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>

// File bodies the task objects of the process have sent lately, so that agents fetching
// the same bodies do not each carry them out of the database again. A stored body never
// changes under its id (a changed file is stored under a new one); each body is kept with
// the size and CRC-32 the database gives for it, and is served only to a caller that
// names the same. Holds at most capacity() bytes, dropping the least recently used.
// Thread-safe.
class BodyCache
{
public:
    explicit BodyCache(qint64 capacityBytes = 64 << 20);

    qint64 capacity() const { return m_capacity; }
    // The body stored under key with that size and CRC-32 text; null when not held.
    QByteArray find(const QString &key, qint64 size, const QString &crc);
    // Keeps body under key; a body larger than a quarter of the capacity is not kept.
    void insert(const QString &key, const QString &crc, const QByteArray &body);

private:
    struct Entry
    {
        QByteArray body;
        QString crc;
        quint64 lastUse = 0;
    };

    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_capacity;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
};
