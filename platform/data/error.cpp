#include "error.h"

namespace db {

struct Error::Data
{
    int code = ErrorCode::None;
    QString where;
    QString what;
    QString engineText;
    QString nativeCode;
    QString engineName;
    QString statement;
    QByteArray utf8; // what() keeps its text alive here
};

Error::Error() : d(std::make_unique<Data>()) {}

Error::Error(int code, const QString &where, const QString &what, const QString &engineText,
             const QString &nativeCode, const QString &engineName)
    : d(std::make_unique<Data>())
{
    d->code = code;
    d->where = where;
    d->what = what;
    d->engineText = engineText.trimmed();
    d->nativeCode = nativeCode;
    d->engineName = engineName;
    d->utf8 = message().toUtf8();
}

Error::Error(const Error &other) : std::exception(other), d(std::make_unique<Data>(*other.d)) {}

Error &Error::operator=(const Error &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

Error::~Error() = default;

bool Error::isNull() const { return d->code == ErrorCode::None && d->what.isEmpty(); }
int Error::code() const { return d->code; }
QString Error::where() const { return d->where; }
QString Error::whatText() const { return d->what; }
QString Error::engineText() const { return d->engineText; }
QString Error::nativeCode() const { return d->nativeCode; }
QString Error::engineName() const { return d->engineName; }
QString Error::statement() const { return d->statement; }
void Error::setStatement(const QString &sql) { d->statement = sql; }

QString Error::oracleCode() const
{
    return QStringLiteral("ORA-%1").arg(d->code, 5, 10, QLatin1Char('0'));
}

QString Error::message() const
{
    QString text = d->where;
    if (!text.isEmpty() && !text.endsWith(u':'))
        text += u':';
    if (!d->what.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + d->what;
    if (d->code != ErrorCode::None)
        text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + oracleCode();
    if (!d->engineText.isEmpty())
        text += QStringLiteral(": ") + d->engineText;
    return text;
}

const char *Error::what() const noexcept
{
    if (d->utf8.isEmpty())
        d->utf8 = message().toUtf8();
    return d->utf8.constData();
}

const char *Abort::what() const noexcept { return "Operation aborted"; }

} // namespace db
