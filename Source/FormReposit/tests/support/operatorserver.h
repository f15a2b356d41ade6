#pragma once

// A server of one engine and the administrator's session, with the operator working in
// a chosen language: what the tests of the service modules start with.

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
};

struct OperatorServer
{
    explicit OperatorServer(const QString &engine, const ServiceEnvOptions &options = {})
        : programFolder(options.ownProgramFolder ? std::make_unique<TemporaryProgramFolder>() : nullptr)
        , server(engine, options.setup)
    {
        if (!server.isReady())
            return;
        session = server.connectAdmin();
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

