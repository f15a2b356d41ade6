#pragma once

#include <QtCore/QString>

#include <exception>
#include <stdexcept>

// A failure inside the load server: the message is what the log and the agent see.
class LoadServerError : public std::runtime_error
{
public:
    explicit LoadServerError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A failure of the database under an operation (gone, locked, a statement refused):
// never answered as "nothing", since the agent would take it for "no tasks" or "no
// document"; it is an error the agent sees and retries.
class DatabaseFailure : public LoadServerError
{
public:
    using LoadServerError::LoadServerError;
};

// A database failure because another session (an operator's open transaction) held a
// lock past the engine's wait: nothing of the operation was stored, and the agent makes
// the same call again shortly.
class DatabaseBusy : public DatabaseFailure
{
public:
    using DatabaseFailure::DatabaseFailure;
};

// The database refused the load server's own account: the message names the database,
// the account and the settings file that holds it, for whoever reads it to check them;
// the database's code stays with the error for the program.
class AccountRefused : public DatabaseFailure
{
public:
    AccountRefused(const QString &server, const QString &user, const QString &settingsFile, int code)
        : DatabaseFailure(QStringLiteral("the database %1 refused the account %2 of %3: wrong login or password")
                              .arg(server, user, settingsFile))
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

// The text of any exception as the log writes it.
inline QString exceptionMessage(const std::exception &e)
{
    if (auto *own = dynamic_cast<const LoadServerError *>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}
