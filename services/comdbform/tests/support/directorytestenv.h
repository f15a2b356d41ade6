#pragma once

// What the tests of the directory services share: a demo server of one engine with the
// operator working in a chosen language, the host's stand-in on its session, scripted dialogs and
// the service's main form opened with an access-mode string.

#include "testhost.h"
#include "testserver.h"

#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <memory>

template<typename Form>
struct DirectoryEnv
{
    // Language: the operator's language, Russian (25) unless a test asks for another.
    DirectoryEnv(const QString &engine, const char16_t *guid, int language = 25)
        : server(engine, kivtest::TestServer::InstallDemo), m_guid(guid)
    {
        if (programDir.isValid())
            win::setProgramFolder(programDir.path());
        if (!server.isReady())
            return;
        session = server.connectAdmin();
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"),
                             QVariantMap{{QStringLiteral("P_LANG_ID"), language}, {QStringLiteral("P_SUB_ID"), 0}});
        session->commit();
        host = std::make_unique<TestHost>();
        host->setConnection(server.schema(), session.get());
    }
    ~DirectoryEnv()
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
        ReleaseTranslationModule();
        FinalizeHostHandshake();
        win::setProgramFolder(QString());
    }

    // Created as the host creates it; shown, as the host shows it.
    Form *open(const QString &mode)
    {
        form.reset(CreateForm<Form>(mode, u"ICON1", m_guid, &callback));
        form->show();
        return form.get();
    }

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
    int count(const QString &sql, const QVariantMap &params = {}) { return value(sql, params).toInt(); }

    // Forms keep the operator's layout beside the program: a folder of this test's own.
    QTemporaryDir programDir;
    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<TestHost> host;
    TestCallback callback;
    win::ScriptedDialogs dialogs;
    std::unique_ptr<Form> form;

private:
    const char16_t *m_guid;
};

// The dialog a scripted step got, as the form class the test expects.
template<typename Dialog>
Dialog *dialogAs(QDialog *dialog)
{
    auto *typed = qobject_cast<Dialog *>(dialog);
    if (!typed)
        qWarning("the dialog is not a %s", Dialog::staticMetaObject.className());
    return typed;
}
