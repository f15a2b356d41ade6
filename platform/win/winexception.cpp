#include "winexception.h"

namespace win {

Exception::Exception(const QString &where, const QString &what)
    : std::runtime_error((where + QStringLiteral(": ") + what).toStdString())
    , m_where(where)
    , m_text(what)
{
}

} // namespace win
