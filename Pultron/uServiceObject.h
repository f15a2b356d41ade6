#pragma once

// The service object of modules that export the older InitService instead of
// InitServiceForm. The host uses only these operations: the service's form, handing
// over the session and schema, and closing.

#include <QtCore/QtGlobal>

class QWidget;
namespace db {
class Session;
}

class TServiceObject
{
public:
    // The host frees the object when it frees the service; the object may free its
    // form then, or leave that to the host.
    virtual ~TServiceObject() = default;
    // The service's main form, or nullptr when it has none.
    virtual QWidget *Form() = 0;
    // SchemaName stays valid while the module is loaded.
    virtual void SetConnection(db::Session *Session, const char16_t *SchemaName) = 0;
    virtual void CloseService() = 0;
};
