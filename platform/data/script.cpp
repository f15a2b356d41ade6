#include "script.h"

#include "session.h"
#include "session_p.h"
#include "sqltext_p.h"

#include <QtCore/QMap>

namespace db {

struct Script::Data
{
    Session *session = nullptr;
    QString sql;
    QMap<QString, QString> macros;
    ErrorHandler onError;
    QList<StatementError> errors;
    int executed = 0;
};

Script::Script(Session *session) : d(std::make_unique<Data>()) { d->session = session; }
Script::~Script() = default;

void Script::setSession(Session *session) { d->session = session; }
Session *Script::session() const { return d->session; }
void Script::setSql(const QString &text) { d->sql = text; }
QString Script::sql() const { return d->sql; }
void Script::setMacro(const QString &name, const QString &value) { d->macros.insert(name.toUpper(), value); }
QStringList Script::split(const QString &text) { return sqltext::splitStatements(text); }
QStringList Script::statements() const { return split(d->sql); }

int Script::execute()
{
    SessionPrivate *p = SessionPrivate::of(d->session, QStringLiteral("Script::execute"));
    d->errors.clear();
    d->executed = 0;
    const QStringList list = statements();
    for (int i = 0; i < list.size(); ++i) {
        try {
            const QString text = sqltext::expandMacros(list[i], [&](const QString &name) -> QString {
                const QString n = name.toUpper();
                if (n == QLatin1String("SCHEMA") || n == QLatin1String("SHEMA"))
                    return p->schemaMacroValue(QString());
                const auto it = d->macros.constFind(n);
                if (it == d->macros.constEnd())
                    throw Error(ErrorCode::InvalidIdentifier, QStringLiteral("Script::execute"),
                                QStringLiteral("macro &%1 has no value").arg(name));
                if (!sqltext::isSafeMacroValue(it.value()))
                    throw Error(ErrorCode::InvalidIdentifier, QStringLiteral("Script::execute"),
                                QStringLiteral("macro &%1 has a value that cannot stand in SQL text").arg(name));
                return it.value();
            });
            // A script has no parameters: a name after a colon binds NULL.
            p->run(QStringLiteral("Script::execute"), text, [](const QString &) { return QVariant(); });
            ++d->executed;
        } catch (const Error &e) {
            StatementError failure{i, list[i], e};
            d->errors << failure;
            const ErrorAction action = d->onError ? d->onError(failure) : ErrorAction::Fail;
            if (action == ErrorAction::Fail)
                throw;
            if (action == ErrorAction::Abort)
                break;
        }
    }
    return int(d->errors.size());
}

void Script::setOnError(ErrorHandler handler) { d->onError = std::move(handler); }
const Script::ErrorHandler &Script::onError() const { return d->onError; }
QList<Script::StatementError> Script::errors() const { return d->errors; }
int Script::executedCount() const { return d->executed; }

} // namespace db
