#pragma once

// A server of one engine and an operator's session in a chosen language: what the tests
// of the service modules start with. The operator's login has the rights an operator's
// login has in the database, so a service that needs more fails here as it would at a
// customer's; the services of administrators ask for the administrator's session.

#include "programfolder.h"
#include "testserver.h"

#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <memory>

// The language of the texts' sources.
constexpr int RussianLanguage = 25;

struct ServiceEnvOptions
{
    kivtest::TestServer::Setup setup = kivtest::TestServer::InstallDemo;
    int language = RussianLanguage;
    // Forms keep the operator's layout beside the program: a folder of the fixture's own
    // for as long as it lives.
    bool ownProgramFolder = false;
    // The administrator's session instead of an operator's (logins, rights and menus).
    bool administrator = false;
};

struct OperatorServer
{
    explicit OperatorServer(const QString &engine, const ServiceEnvOptions &options = {})
        : programFolder(options.ownProgramFolder ? std::make_unique<TemporaryProgramFolder>() : nullptr)
        , server(engine, options.setup)
    {
        if (!server.isReady())
            return;
        const bool installed = options.setup == kivtest::TestServer::Install || options.setup == kivtest::TestServer::InstallDemo;
        session = options.administrator || !installed ? server.connectAdmin() : server.connectOperator();
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"),
                             QVariantMap{{QStringLiteral("P_LANG_ID"), options.language}, {QStringLiteral("P_SUB_ID"), 0}});
        session->commit();
    }
    OperatorServer(const OperatorServer &) = delete;
    OperatorServer &operator=(const OperatorServer &) = delete;

    // The first column of the first row of Sql, whose &schema is the server's schema.
    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParamValue(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0)->value();
    }

    // First, so that the program folder is back only when everything else is gone.
    std::unique_ptr<TemporaryProgramFolder> programFolder;
    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
};

