#include "callerror.h"

namespace com {

CallError::CallError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString CallError::message() const
{
    return QString::fromUtf8(what());
}

} // namespace com
