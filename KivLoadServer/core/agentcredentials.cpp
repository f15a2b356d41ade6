#include "agentcredentials.h"

#include "session.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QVariantMap>

namespace {

QByteArray digestOf(QByteArrayView secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex();
}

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
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i)
        diff |= unsigned(uchar(a.at(i)) ^ uchar(b.at(i)));
    return diff == 0;
}

} // namespace

QString AgentCredentials::issue(db::Session &session, qint64 terminalId)
{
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

QString AgentCredentials::owner(const QByteArray &credential) const
{
    const qsizetype dot = credential.indexOf('.');
    if (dot <= 0)
        return {};
    const QByteArray digest = digestOf(QByteArrayView(credential).sliced(dot + 1));
    std::lock_guard lock(m_mutex);
    const auto it = m_byId.constFind(credential.left(dot));
    if (it == m_byId.constEnd() || !sameDigest(it->digest, digest))
        return {};
    return it->terminal;
}

int AgentCredentials::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_byId.size());
}
