#pragma once

#include <QtCore/QString>

#include <exception>
#include <source_location>

// The system's exceptions: a message that starts with the unit or class and the
// routine, then a colon. className() stands in for the class library's class name,
// which some callers compare (fIsUserBreak).
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    ~Exception() override;

    QString message() const { return m_message; }
    void setMessage(const QString &message);
    virtual QString className() const;
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_what;
};

// A programming error of a caller; the message ends with the source path and line.
class EAssertionFailed : public Exception
{
public:
    using Exception::Exception;
    QString className() const override;
};

// A text that is no number or date.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override;
};

// Throws EAssertionFailed with Message, the source file and the line when Condition is false.
void Assert(bool condition, const QString &message,
            std::source_location where = std::source_location::current());
