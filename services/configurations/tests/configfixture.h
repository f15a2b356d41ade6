#pragma once

// What the configurations tests share: a demo server of one engine, its administrator's
// session working in Russian with the module's translation module, scripted dialogs,
// and a program folder of the test's own (forms keep layouts and cache files there).

#include "formsenv.h"
#include "testserver.h"

#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "param.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

struct ConfigEnv : FormsEnv
{
    explicit ConfigEnv(const QString &engine) : FormsEnv(engine, {.setup = kivtest::TestServer::InstallDemo})
    {
    }

    // The first value of a query; "&schema" is the test's schema.
    QVariant value(const QString &sql, const QVariantMap &params = {}) const
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParamValue(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0)->value();
    }
    void exec(const QString &sql) const { session->execute(QString(sql).replace(QStringLiteral("&schema"), server.schema())); }
    // A statement of the administrator's, committed: setup that an operator may not write.
    void execAsAdmin(const QString &sql) const
    {
        session->commit();
        const auto admin = server.connectAdmin();
        admin->execute(QString(sql).replace(QStringLiteral("&schema"), server.schema()));
        admin->commit();
    }
    int count(const QString &table, int config) const
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.%1 WHERE TERMINALCONFIGID = :C").arg(table),
                     {{QStringLiteral("C"), config}})
            .toInt();
    }
    int configCount() const { return value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALCONFIG")).toInt(); }
    // A new configuration of the template with its body, as the configuration dialog makes one.
    int create(int templ) const
    {
        db::StoredProc proc(session.get());
        proc.setStoredProcName(server.schema() + QStringLiteral(".PCK_TERMINALCONFIG.f_InsConfig"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("ATEMPL"), templ);
        proc.setParamValue(QStringLiteral("ADESC"), QStringLiteral("test"));
        proc.execProc();
        const int id = proc.result().toInt();
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".PCK_TERMINALCONFIG.p_InsConfigBody"),
                             QVariantMap{{QStringLiteral("AVERSION"), proc.paramByName(QStringLiteral("AVER")).value()},
                                         {QStringLiteral("ACONFIG"), id}});
        return id;
    }

    win::ScriptedDialogs dialogs;
};

// Each test function gets a program folder of its own.
class ProgramFolder
{
public:
    void init()
    {
        m_dir = std::make_unique<TemporaryProgramFolder>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }
    QString path() const { return m_dir ? m_dir->path() : QString(); }

private:
    std::unique_ptr<TemporaryProgramFolder> m_dir;
};
