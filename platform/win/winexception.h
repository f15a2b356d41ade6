#pragma once

#include "win_global.h"

#include <QtCore/QString>

#include <stdexcept>

namespace win {

// Failure of a Windows service of this layer. The message starts with the class and
// routine ("Registry::exportKey: ..."), then what went wrong, naming the file or key.
class WIN_EXPORT Exception : public std::runtime_error
{
public:
    Exception(const QString &where, const QString &what);

    QString where() const { return m_where; }
    QString text() const { return m_text; }
    // "where: what", as shown to users and written to logs.
    QString message() const { return QString::fromUtf8(std::runtime_error::what()); }

private:
    QString m_where;
    QString m_text;
};

} // namespace win
