#pragma once

// The four exports the host looks up in every service module, forwarding to the module's
// table. A module includes this once, in the file that defines `const TServiceTable &table()`,
// after that definition.

#include "uServiceTable.h"

extern "C" {

Q_DECL_EXPORT const char16_t *const *GetServiceList()
{
    return table().GetServiceList();
}

Q_DECL_EXPORT void GetServiceAttribute(TServiceAttribute &Attr, const char16_t *GUID)
{
    table().GetServiceAttribute(Attr, GUID);
}

Q_DECL_EXPORT const TServiceAccess *GetAccessList(const char16_t *GUID)
{
    return table().GetAccessList(GUID);
}

Q_DECL_EXPORT QWidget *InitServiceForm(const char16_t *GUID, const QString &AccessMode, TICallback *Callback)
{
    return table().InitServiceForm(GUID, AccessMode, Callback);
}

} // extern "C"
