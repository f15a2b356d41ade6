/*
 * Issues, revokes and checks agent credentials of the form id.secret, of which the database stores
 * only the secret's hash. The static-looking answers of owner come from m_byId, a copy in memory
 * guarded by m_mutex. issue and revoke change only the database; reload replaces the whole copy,
 * and lookUp adds a single missing entry. A new credential can therefore work before the next
 * reload, while a revoked one stays in the copy until that reload.
 */
#include "agentcredentials.h"

#include "loadservererror.h"
#include "session.h"

#include <QtCore/QDateTime>

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QVariantMap>

#include <optional>

namespace {

// Gives 64 lower-case hex characters, the form stored in SECRETHASH and compared by sameDigest.
QByteArray digestOf(QByteArrayView secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex();
}

// The buffer is filled in 32-bit words, so bytes must be a multiple of 4. The result has two
// characters for each byte: 8 bytes give 16 characters.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(raw.data()),
                                         reinterpret_cast<quint32 *>(raw.data() + raw.size()));
    return raw.toHex();
}

bool sameDigest(const QByteArray &a, const QByteArray &b)
{
    // Compares in time independent of where the digests differ.
    unsigned diff = unsigned(a.size() ^ b.size());
    // There is no early exit at the first difference, as that would make the time depend on its
    // place. Unequal lengths already make diff nonzero above.
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
        diff |= unsigned(uchar(a.at(i)) ^ uchar(b.at(i)));
    return diff == 0;
}

} // namespace

// The returned text is 16 + 1 + 64 = 81 characters long and is the only place where the secret
// appears, so a lost one cannot be read back from the table. An unknown terminal throws before
// anything is inserted.
QString AgentCredentials::issue(db::Session &session, qint64 terminalId)
{
    const QVariant known = session.singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.LS_TERMINAL WHERE TERMINALID = :TERMINAL"),
                                               {{QStringLiteral("TERMINAL"), terminalId}});
    if (known.toLongLong() == 0)
        throw LoadServerError(QStringLiteral("AgentCredentials::issue: %1 is no terminal's RegID").arg(terminalId));
    const QByteArray id = randomHex(8);
    const QByteArray secret = randomHex(32);
    session.execute(QStringLiteral("INSERT INTO &schema.AGENTCREDENTIAL (CREDENTIALID, TERMINALID, SECRETHASH, DATEISSUED) "
                                   "VALUES (:ID, :TERMINAL, :HASH, CURRENT_TIMESTAMP)"),
                    {{QStringLiteral("ID"), QString::fromLatin1(id)},
                     {QStringLiteral("TERMINAL"), terminalId},
                     {QStringLiteral("HASH"), QString::fromLatin1(digestOf(secret))}});
    session.commit();
    return QString::fromLatin1(id + '.' + secret);
}

// Touches only rows still in force, so earlier revocation dates are kept. Returns the number of
// credentials revoked, 0 when the terminal had none in force.
int AgentCredentials::revoke(db::Session &session, qint64 terminalId)
{
    const int n = session.execute(QStringLiteral("UPDATE &schema.AGENTCREDENTIAL SET DATEREVOKED = CURRENT_TIMESTAMP "
                                                 "WHERE TERMINALID = :TERMINAL AND DATEREVOKED IS NULL"),
                                  {{QStringLiteral("TERMINAL"), terminalId}});
    session.commit();
    return n;
}

void AgentCredentials::reload(db::Session &session)
{
    // Filled without the lock, so owner is not held up by the query, and a query that throws
    // leaves the old copy in place.
    QHash<QByteArray, Entry> fresh;
    session.forEachRow(QStringLiteral("SELECT CREDENTIALID, SECRETHASH, TERMINALID FROM &schema.AGENTCREDENTIAL "
                                      "WHERE DATEREVOKED IS NULL"),
                       {}, [&fresh](const QVariantList &row) {
                           fresh.insert(row.at(0).toString().toLatin1(),
                                        {row.at(1).toString().toLatin1(), QString::number(row.at(2).toLongLong())});
                       });
    // Ends the read's transaction, so the next reload sees what was committed since.
    session.rollback();
    std::lock_guard lock(m_mutex);
    m_byId.swap(fresh);
}

// Returns the terminal's number as text, or an empty string for a malformed, unknown or wrong
// credential alike.
QString AgentCredentials::owner(const QByteArray &credential) const
{
    const qsizetype dot = credential.indexOf('.');
    // Covers both a missing dot (-1) and an empty id (0). A dot at the end passes and gives the
    // digest of an empty secret.
    if (dot <= 0)
        return {};
    const QByteArray id = credential.left(dot);
    const QByteArray digest = digestOf(QByteArrayView(credential).sliced(dot + 1));
    std::unique_lock lock(m_mutex);
    auto it = m_byId.constFind(id);
    if (it == m_byId.constEnd()) {
        // lookUp takes the same mutex itself and waits for the database, so the lock is given up
        // first.
        lock.unlock();
        if (!lookUp(id))
            return {};
        lock.lock();
        // Searched again because the copy may have changed while unlocked: the old iterator is no
        // longer usable, and a reload may have removed the entry.
        it = m_byId.constFind(id);
        if (it == m_byId.constEnd())
            return {};
    }
    if (!sameDigest(it->digest, digest))
        return {};
    return it->terminal;
}

// Call this before other threads use owner, since m_lend is not guarded by the mutex.
void AgentCredentials::setLookup(Lend lend)
{
    m_lend = std::move(lend);
}

// Reads one credential in force into the copy; false when there is none or no lookup is
// allowed now.
bool AgentCredentials::lookUp(const QByteArray &id) const
{
    // issue makes ids of 16 characters, so another length is turned away without a query.
    if (!m_lend || id.size() != 16)
        return false;
    {
        std::lock_guard lock(m_mutex);
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        if (second != m_lookupSecond) {
            m_lookupSecond = second;
            m_lookups = 0;
        }
        // Counts attempts within one clock second, including those that find nothing. With a limit
        // of 5, the sixth is refused until the second changes. The block ends here so that the
        // mutex is free during the query.
        if (++m_lookups > LookupsPerSecond)
            return false;
    }
    std::optional<Entry> found;
    try {
        // The callback fills found by reference, so the function behind m_lend must run it before
        // returning.
        m_lend([&](db::Session &session) {
            session.forEachRow(QStringLiteral("SELECT SECRETHASH, TERMINALID FROM &schema.AGENTCREDENTIAL "
                                              "WHERE CREDENTIALID = :ID AND DATEREVOKED IS NULL"),
                               {{QStringLiteral("ID"), QString::fromLatin1(id)}}, [&found](const QVariantList &row) {
                                   found = Entry{row.at(0).toString().toLatin1(), QString::number(row.at(1).toLongLong())};
                               });
        });
    } catch (const std::exception &) {
        // The database is away: the copy in force answers alone until it is back.
        return false;
    }
    if (!found)
        return false;
    std::lock_guard lock(m_mutex);
    m_byId.insert(id, *found);
    return true;
}

// Counts the entries of the copy in memory, not the rows of the table.
int AgentCredentials::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_byId.size());
}
