#pragma once

// A service's test fixture: the operator's server with the host's stand-in on its
// session, its callback and scripted dialogs. A fixture derived from ServiceEnv keeps its
// forms in members of its own: they die before ServiceEnv lets go of the host, the
// module's translation module and the handshake.

#include "operatorserver.h"
#include "testhost.h"

#include "uTranslationModule.h"

#include "scripteddialogs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

struct ServiceEnv : OperatorServer
{
    explicit ServiceEnv(const QString &engine, const ServiceEnvOptions &options = {}) : OperatorServer(engine, options)
    {
        if (!server.isReady())
            return;
        host = std::make_unique<TestHost>();
        host->setConnection(server.schema(), session.get());
    }
    ~ServiceEnv()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
        ReleaseTranslationModule();
        FinalizeHostHandshake();
    }

    std::unique_ptr<TestHost> host;
    TestCallback callback;
    win::ScriptedDialogs dialogs;
};
