#pragma once

#include "data_global.h"
#include "error.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace db {

class Session;

// Runs a script of several statements on a session. Statements end with ';' or with a line
// holding only '/'; quotes ('...', "..."), dollar quotes ($$...$$, $tag$...$tag$),
// "--" and "/* */" comments are respected. Macros ("&NAME", the schema ones included)
// are applied to each statement before it runs.
class DATA_EXPORT Script
{
public:
    enum class ErrorAction { Fail, Continue, Abort };
    struct StatementError
    {
        int index = 0;      // 0-based statement number
        QString statement;
        Error error;
    };
    using ErrorHandler = std::function<ErrorAction(const StatementError &)>;

    explicit Script(Session *session = nullptr);
    ~Script();

    void setSession(Session *session);
    Session *session() const;
    void setSql(const QString &text);
    QString sql() const;
    void setMacro(const QString &name, const QString &value);

    static QStringList split(const QString &text);
    QStringList statements() const;

    // Runs every statement. Without a handler the first failure throws (Fail). With one,
    // Continue goes on with the next statement, Abort stops without throwing, Fail throws.
    // Returns the number of statements that failed.
    int execute();
    void setOnError(ErrorHandler handler);
    const ErrorHandler &onError() const;
    QList<StatementError> errors() const;
    int executedCount() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db
