#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <mutex>

namespace db {
class Session;
}

// The download agents' credentials. Each belongs to one terminal: its agent reaches only
// that terminal's tasks, documents and bodies. An administrator issues and revokes them
// in the database (AGENTCREDENTIAL); the server checks the credentials agents present
// against a copy of those in force, which it reloads every few seconds, so a revocation
// takes effect without a restart. A credential issued since the last reload is looked up
// in the database when it is first presented, so it serves at once.
//
// A credential reads "<id>.<secret>": the id finds its row, the secret is checked against
// the row's SHA-256 digest. The secret is random and never stored.
class AgentCredentials
{
public:
    // Issues a new credential for the terminal, commits, and returns its text; it cannot
    // be shown again. The terminal's earlier credentials stay valid until revoked. Throws
    // LoadServerError when the number is no terminal's.
    static QString issue(db::Session &session, qint64 terminalId);
    // Revokes every credential of the terminal, commits, and returns how many there were.
    static int revoke(db::Session &session, qint64 terminalId);

    // Reads the credentials in force. On failure the copy held so far stays and the
    // database's error is thrown.
    void reload(db::Session &session);
    // The terminal (its RegID as text) the credential belongs to; empty when the
    // credential is not valid. Safe to call from any thread.
    QString owner(const QByteArray &credential) const;
    int count() const;

    // Runs a read of the database for owner(), on a session the caller lends; without
    // one, credentials are only those of the last reload. Set before the first owner().
    using Lend = std::function<void(const std::function<void(db::Session &)> &)>;
    void setLookup(Lend lend);

    // Lookups of ids not in force allowed in one second: made-up credentials cannot keep
    // the database busy.
    static constexpr int LookupsPerSecond = 20;

private:
    struct Entry
    {
        QByteArray digest;
        QString terminal;
    };
    bool lookUp(const QByteArray &id) const;

    mutable std::mutex m_mutex;
    mutable QHash<QByteArray, Entry> m_byId;
    Lend m_lend;
    mutable qint64 m_lookupSecond = 0;
    mutable int m_lookups = 0;
};
