/*
 * Keeps file bodies in a hash under one mutex, with a byte total and a use counter that decide
 * what is dropped. An insert stores the caller's shared buffer, so find can serve it at once. A
 * job on the copier thread then swaps in a private copy if the entry still holds that buffer.
 */
#include "bodycache.h"

BodyCache::BodyCache(qint64 capacityBytes) : m_capacity(capacityBytes)
{
    m_copier.setMaxThreadCount(1);
    m_copier.setObjectName(QStringLiteral("BodyCacheCopier"));
}

// Queued jobs use the map and the mutex, so they must end first.
BodyCache::~BodyCache() { m_copier.waitForDone(); }

void BodyCache::waitForCopies() { m_copier.waitForDone(); }

QByteArray BodyCache::find(const QString &key, qint64 size, const QString &crc)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->body.size() != size || it->crc.compare(crc, Qt::CaseInsensitive) != 0)
        return {};
    it->lastUse = ++m_clock;
    return it->body;
}

void BodyCache::insert(const QString &key, const QString &crc, const QByteArray &body)
{
    if (body.isEmpty() || body.size() > m_capacity / 4)
        return;
    std::lock_guard lock(m_mutex);
    if (const auto old = m_entries.constFind(key); old != m_entries.cend()) {
        m_bytes -= old->body.size();
        m_entries.erase(old);
    }
    while (m_bytes + body.size() > m_capacity && !m_entries.isEmpty()) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_bytes -= oldest->body.size();
        m_entries.erase(oldest);
    }
    m_entries.insert(key, {body, crc, ++m_clock});
    m_bytes += body.size();
    m_copier.start([this, key, body] { keepOwnCopy(key, body); });
}

void BodyCache::keepOwnCopy(const QString &key, const QByteArray &shared)
{
    const auto holds = [&] {
        const auto it = m_entries.constFind(key);
        // The job's own reference keeps this address from being reused, so equal pointers mean the
        // same buffer.
        return it != m_entries.cend() && it->body.constData() == shared.constData();
    };
    {
        // A body pushed out meanwhile needs no copy.
        std::lock_guard lock(m_mutex);
        if (!holds())
            return;
    }
    // Copied outside the lock, so lookups need not wait.
    const QByteArray own(shared.constData(), shared.size());
    std::lock_guard lock(m_mutex);
    // Checked again, since operator[] would add an uncounted entry for a key dropped meanwhile.
    if (holds())
        m_entries[key].body = own;
}
