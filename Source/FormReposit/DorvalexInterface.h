#pragma once

// What the host asks of a service main form: the host hands over its session and
// schema and forwards its find, sort, report and filter commands through it. Asked for
// by its identifier (qobject_cast<IDorvalex *>), never through RTTI, since the form
// comes from another module. The operation order is part of the contract.

#include <QtCore/QObject>

namespace db {
class Session;
}

class IDorvalex
{
public:
    virtual ~IDorvalex() = default;
    // Reference counting of the form's interface; it never frees the form.
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual void SetSession(db::Session *Session) = 0;
    virtual void Find() = 0;
    virtual void Sort() = 0;
    virtual void Report() = 0;
    virtual void Filter() = 0;
    virtual void CloseService() = 0;
    virtual void SetShema(const char16_t *Schema) = 0;
};

#define IDorvalex_iid "{E025F012-3FB5-11D6-B378-008048B74763}"
Q_DECLARE_INTERFACE(IDorvalex, IDorvalex_iid)
