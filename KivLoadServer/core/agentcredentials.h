#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>

namespace db {
class Session;
}

// The download agents' credentials. Each belongs to one terminal: its agent reaches only
// that terminal's tasks, documents and bodies. An administrator issues and revokes them
// in the database (AGENTCREDENTIAL); the server checks the credentials agents present
// against a copy of those in force, which it reloads every few seconds, so a revocation
// takes effect without a restart.
//
// A credential reads "<id>.<secret>": the id finds its row, the secret is checked against
// the row's SHA-256 digest. The secret is random and never stored.
class AgentCredentials
{
public:
    // Issues a new credential for the terminal, commits, and returns its text; it cannot
    // be shown again. The terminal's earlier credentials stay valid until revoked.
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

private:
    struct Entry
    {
        QByteArray digest;
        QString terminal;
    };
    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_byId;
};
