#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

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
    ~BodyCache();
    BodyCache(const BodyCache &) = delete;
    BodyCache &operator=(const BodyCache &) = delete;

    qint64 capacity() const { return m_capacity; }
    // The body stored under key with that size and CRC-32 text; null when not held.
    QByteArray find(const QString &key, qint64 size, const QString &crc);
    // Keeps body under key at once; a body larger than a quarter of the capacity is not
    // kept. The cache does not hold on to the caller's bytes: it makes a copy of its own on
    // a thread of its own, so that the caller's memory is let go with the caller's last use
    // (its answer) and the next body read can reuse it, new memory being slow to fill.
    void insert(const QString &key, const QString &crc, const QByteArray &body);
    // Waits for the copies under way.
    void waitForCopies();

private:
    struct Entry
    {
        QByteArray body;
        QString crc;
        quint64 lastUse = 0;
    };

    void keepOwnCopy(const QString &key, const QByteArray &shared);

    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_capacity;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
    QThreadPool m_copier;
};
