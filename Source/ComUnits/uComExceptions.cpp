#include "uComExceptions.h"

Exception::Exception(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

Exception::~Exception() = default;

void Exception::setMessage(const QString &message)
{
    m_message = message;
    m_what = message.toUtf8();
}

QString Exception::className() const
{
    return QStringLiteral("Exception");
}

const char *Exception::what() const noexcept
{
    return m_what.constData();
}

QString EAssertionFailed::className() const
{
    return QStringLiteral("EAssertionFailed");
}

QString EConvertError::className() const
{
    return QStringLiteral("EConvertError");
}

void Assert(bool condition, const QString &message, std::source_location where)
{
    if (condition)
        return;
    throw EAssertionFailed(QStringLiteral("%1 (%2, line %3)")
                               .arg(message, QString::fromUtf8(where.file_name()))
                               .arg(where.line()));
}
