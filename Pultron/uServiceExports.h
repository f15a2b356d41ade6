#pragma once

// The exports of a service module as the host looks them up by name after loading the
// module. The basic records (TServiceAttribute, TServiceAccess) are the modules' own;
// the host also accepts the optional extended exports declared here. Every text
// belongs to the module and stays valid while it is loaded; the host copies what it
// keeps.

#include "uServiceTable.h"

#include <QtCore/QString>

class QWidget;
class TICallback;
class TServiceObject;

struct TServiceAttribute2 : TServiceAttribute
{
    bool TranslateName = false;
    bool TranslateHint = false;
};

struct TServiceAccess2 : TServiceAccess
{
    bool Translate = false;
};

struct TServiceReport
{
    const char16_t *RGuid = nullptr; // null ends a list
    const char16_t *RName = nullptr;
    const char16_t *RDesc = nullptr;
};

extern "C" {
using TGetServiceList = const char16_t *const *(*)();
using TGetServiceAttribute = void (*)(TServiceAttribute &Attr, const char16_t *GUID);
using TGetServiceAttribute2 = void (*)(TServiceAttribute2 &Attr, const char16_t *GUID);
using TGetAccessList = const TServiceAccess *(*)(const char16_t *GUID);
using TGetAccessList2 = const TServiceAccess2 *(*)(const char16_t *GUID);
using TGetReportList = const TServiceReport *(*)(const char16_t *GUID);
// The module's new main form, or nullptr for an identifier it does not serve; the
// form frees itself when closed.
using TInitServiceForm = QWidget *(*)(const char16_t *GUID, const QString &AccessMode, TICallback *Callback);
// The older export: a service object, owned by the host from then on and freed through
// its virtual destructor.
using TInitService = TServiceObject *(*)(const char16_t *GUID, const QString &AccessMode, TICallback *Callback);
}
