#pragma once

// A throw-away server with one schema holding the parameter model, for the
// import's database tests. The "postgres" rows need KIV_TEST_PG (exported by
// scripts/test.sh); without it they fail with the reason.

#include "session.h"

#include <QtCore/QString>

#include <memory>

class ParamDbServer
{
public:
    explicit ParamDbServer(const QString &engine);
    ~ParamDbServer();

    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    db::Session &session() { return *m_session; }
    // Runs a file of database/ (demo data) on the schema and commits.
    void runFile(const QString &relativePath);
    // A second session on the same schema, to see what was committed.
    std::unique_ptr<db::Session> connectOther() const;

private:
    void install();

    QString m_server;
    QString m_schema = QStringLiteral("KIVP");
    QString m_tag;
    QString m_failure;
    bool m_created = false;
    std::unique_ptr<db::Session> m_session;
};
