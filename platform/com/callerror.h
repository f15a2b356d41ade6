#pragma once

#include "com_global.h"

#include <QtCore/QString>

#include <stdexcept>

namespace com {

// A call of a task operation that failed as a whole, as opposed to the answers of 0 or
// "no data" an operation gives for the failures it handles itself. The message starts
// with where it happened.
class COM_EXPORT CallError : public std::runtime_error
{
public:
    explicit CallError(const QString &message);
    QString message() const;
};

// A call refused because it reaches what is not its caller's (another terminal's task,
// document or body); the server answers it as forbidden.
class COM_EXPORT AccessError : public CallError
{
public:
    using CallError::CallError;
};

// A call the database could not serve yet because another session holds what it needs
// (an operator's open transaction): nothing of it was done, and the same call may be
// made again shortly. The server answers it as unavailable for now; the proxy repeats it.
class COM_EXPORT BusyError : public CallError
{
public:
    using CallError::CallError;
};

} // namespace com
