#pragma once

// The forms of a service library tested without its module: the operator's server, by
// default with the schema alone and a program folder of the fixture's own for the layouts
// the forms keep, and the forms' translation module on the operator's session, released
// when the fixture goes. A fixture derived from it keeps its forms in members of its own,
// so that they die before the translation module does.

#include "operatorserver.h"

#include "uTranslationModule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

struct FormsEnv : OperatorServer
{
    explicit FormsEnv(const QString &engine,
                      const ServiceEnvOptions &options = {.setup = kivtest::TestServer::Install, .ownProgramFolder = true})
        : OperatorServer(engine, options)
    {
        if (server.isReady())
            CreateComLanguages(server.schema(), session.get());
    }
    ~FormsEnv()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseTranslationModule();
    }
};
