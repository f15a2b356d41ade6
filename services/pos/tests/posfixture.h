#pragma once

// One demo server per test, the host's stand-in on its session, the translation module
// and a scripted dialog service: what every test of the points-of-sale service starts with.

#include "serviceenv.h"

#include "uComBaseForm.h"

struct PosEnv : ServiceEnv
{
    explicit PosEnv(const QString &engine) : ServiceEnv(engine) {}

    // For dialogs created without the main window, which makes the module's translation module.
    void useTranslation() { CreateComLanguages(server.schema(), session.get()); }

    int count(const QString &fromWhere, const QVariantMap &params = {})
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.") + fromWhere, params).toInt();
    }
    QVariant call(const QString &routine, const QVariantMap &args)
    {
        return db::StoredProc::call(*session, server.schema() + QLatin1Char('.') + routine, args);
    }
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
