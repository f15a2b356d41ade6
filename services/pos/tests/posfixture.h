#pragma once

// One demo server per test, the host's stand-in on its session, the translation module
// and a scripted dialog service: what every test of the points-of-sale service starts with.

#include "testhost.h"
#include "testserver.h"

#include "uComBaseForm.h"
#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <memory>

struct PosEnv
{
    explicit PosEnv(const QString &engine) : server(engine, kivtest::TestServer::InstallDemo)
    {
        if (!server.isReady())
            return;
        session = server.connectAdmin();
        // The operator works in Russian, the texts' own language.
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"),
                             QVariantMap{{QStringLiteral("P_LANG_ID"), 25}, {QStringLiteral("P_SUB_ID"), 0}});
        session->commit();
        host = std::make_unique<TestHost>();
        host->setConnection(server.schema(), session.get());
    }
    ~PosEnv()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
        ReleaseTranslationModule();
        FinalizeHostHandshake();
    }

    // For dialogs created without the main window, which makes the module's translation module.
    void useTranslation() { CreateComLanguages(server.schema(), session.get()); }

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
    int count(const QString &fromWhere, const QVariantMap &params = {})
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.") + fromWhere, params).toInt();
    }
    QVariant call(const QString &routine, const QVariantMap &args)
    {
        return db::StoredProc::call(*session, server.schema() + QLatin1Char('.') + routine, args);
    }

    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<TestHost> host;
    win::ScriptedDialogs dialogs;
};

// The dialog a scripted step received, as the class the test expects; a warning otherwise.
template<typename Form>
Form *formOf(QDialog *dialog)
{
    auto *form = qobject_cast<Form *>(dialog);
    if (!form)
        qWarning("the dialog is %s, not the expected form", dialog ? dialog->metaObject()->className() : "null");
    return form;
}
