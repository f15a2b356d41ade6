#pragma once

// The four exports of a directory service module, forwarding to its table. A module
// includes this once, after it has defined `const TServiceTable &table()`.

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
