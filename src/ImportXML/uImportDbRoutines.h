#pragma once

#include "uImportDatabase.h"

#include <memory>

namespace db {
class Session;
class WholeRun;
}

// The import's routine calls on a database session: each call runs
// "SCHEMA.PACKAGE.ROUTINE" of the session's schema in its open transaction.
class TImportDbRoutines : public TImportDatabase
{
public:
    explicit TImportDbRoutines(db::Session &session);
    ~TImportDbRoutines() override;

    QVariantMap call(const QString &routine, const TImportArgs &args) override;
    QList<QVariantMap> rows(const QString &routine, const TImportArgs &args) override;
    void rollback() override;
    void beginWholeRun() override;
    void endWholeRun() override;

private:
    db::Session &m_session;
    std::unique_ptr<db::WholeRun> m_wholeRun;
};
