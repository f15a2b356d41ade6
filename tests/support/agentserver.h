#pragma once

// The load server's task objects for a test server, over HTTP on a free local port:
// the registry's database options point at the test server and every new object is a
// KivTask working in exeFolder. Header-only, so only the tests that serve agents link
// the load server. Set the registry's store folder before constructing one.

#include "agentcredentials.h"
#include "kivtask.h"
#include "objectserver.h"
#include "registry.h"
#include "registrykey.h"
#include "session.h"
#include "sessionpool.h"
#include "testserver.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QUrl>

namespace kivtest {

inline KivTaskEnvironment taskEnvironment(const TestServer &server, const QString &exeFolder, int sessions = 8)
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    win::RegistryKey db = registry.openKey(KivDCOM::RegKeyDBServer, true);
    db.writeString(QStringLiteral("ServerName"), server.server());
    db.writeString(QStringLiteral("Shema"), server.schema());
    KivTaskEnvironment env;
    env.exeFolder = exeFolder + QLatin1Char('/');
    // The load server's own login, which can do only what the load server does.
    env.dbUser = server.loadServerUser();
    env.dbPassword = server.loadServerPassword();
    env.sessions = std::make_shared<SessionPool>(sessions);
    env.bodies = std::make_shared<BodyCache>();
    return env;
}

// Agents authenticate with credentials issued in the test server's database, each bound
// to its terminal, as the program's agents do. The objects share a pool of `sessions`
// database sessions.
class AgentServer
{
public:
    AgentServer(const TestServer &server, const QString &exeFolder, com::ObjectServerSettings settings = {},
                int sessions = 8)
        : m_admin(server.connectAdmin()),
          m_objects([env = taskEnvironment(server, exeFolder, sessions)](const QString &owner, std::function<void()> release) {
              auto task = std::make_unique<KivTask>(env, owner);
              task->setOnEnded(std::move(release));
              return task;
          })
    {
        settings.authenticate = [this](const QByteArray &credential) { return m_credentials.owner(credential); };
        m_objects.listen(settings);
    }

    // A new credential for the terminal's agent, in force at once.
    QString issue(qint64 terminalId)
    {
        const QString credential = AgentCredentials::issue(*m_admin, terminalId);
        m_credentials.reload(*m_admin);
        return credential;
    }
    void revoke(qint64 terminalId)
    {
        AgentCredentials::revoke(*m_admin, terminalId);
        m_credentials.reload(*m_admin);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_objects.port())); }
    com::ObjectServer &objects() { return m_objects; }

private:
    std::unique_ptr<db::Session> m_admin;
    AgentCredentials m_credentials;
    com::ObjectServer m_objects;
};

} // namespace kivtest
