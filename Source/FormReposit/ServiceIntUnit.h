#pragma once

// The host's callback object as every service module receives it. The host owns the
// one object and shares it with all modules; a module never frees it.

#include <QtCore/QtGlobal>

class TICallback
{
public:
    virtual ~TICallback() = default;
    // Cmd 1: the service's form is gone, forget it. 0 when done, 1 when the host has no
    // form for the service, 3 when it knows no such service.
    virtual int ExecServiceCmd(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd) = 0;
    virtual int Reserved() = 0;
};
