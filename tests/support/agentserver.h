#pragma once

// The load server's task objects for a test server, over HTTP on a free local port:
// the registry's database options point at the test server and every new object is a
// KivTask working in exeFolder. Header-only, so only the tests that serve agents link
// the load server. Set the registry's store folder before constructing one.

#include "kivtask.h"
#include "objectserver.h"
#include "registry.h"
#include "registrykey.h"
#include "testserver.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QUrl>

namespace kivtest {

inline KivTaskEnvironment taskEnvironment(const TestServer &server, const QString &exeFolder)
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    win::RegistryKey db = registry.openKey(KivDCOM::RegKeyDBServer, true);
    db.writeString(QStringLiteral("ServerName"), server.server());
    db.writeString(QStringLiteral("Shema"), server.schema());
    KivTaskEnvironment env;
    env.exeFolder = exeFolder + QLatin1Char('/');
    env.dbUser = server.adminUser();
    env.dbPassword = server.adminPassword();
    return env;
}

class AgentServer
{
public:
    AgentServer(const TestServer &server, const QString &exeFolder, const QString &agentKey)
        : m_objects([env = taskEnvironment(server, exeFolder)](std::function<void()> release) {
              auto task = std::make_unique<KivTask>(env);
              task->setOnEnded(std::move(release));
              return task;
          })
    {
        com::ObjectServerSettings settings;
        settings.agentKey = agentKey;
        m_objects.listen(settings);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_objects.port())); }

private:
    com::ObjectServer m_objects;
};

} // namespace kivtest
