#include "CallbackIMPL.h"

#include <stdexcept>

int TCallback::ExecServiceCmd(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd)
{
    if (!m_target)
        throw std::logic_error("TCallback.ExecServiceCmd: CallBack function is not defined");
    return m_target(GUID1, GUID2, Cmd);
}
