#pragma once

#include "uImportDatabase.h"

namespace db {
class Session;
}

// The import's routine calls on a database session: each call runs
// "SCHEMA.PACKAGE.ROUTINE" of the session's schema in its open transaction.
class TImportDbRoutines : public TImportDatabase
{
public:
    explicit TImportDbRoutines(db::Session &session) : m_session(session) {}

    QVariantMap call(const QString &routine, const TImportArgs &args) override;
    QList<QVariantMap> rows(const QString &routine, const TImportArgs &args) override;
    void rollback() override;

private:
    db::Session &m_session;
};
