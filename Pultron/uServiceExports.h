#pragma once

// The records and exports of a service module as the host looks them up by name after
// loading the module. Every text belongs to the module and stays valid while it is
// loaded; the host copies what it keeps.

#include <QtCore/QString>

class QIcon;
class QWidget;
class TICallback;

struct TServiceAttribute
{
    const char16_t *Name = nullptr;
    const char16_t *Hint = nullptr;
    const QIcon *Icon = nullptr;      // the module's own icon of the service; the module owns it
    const char16_t *IconName = nullptr; // the icon group resource of the module file
};

struct TServiceAttribute2 : TServiceAttribute
{
    bool TranslateName = false;
    bool TranslateHint = false;
};

struct TServiceAccess
{
    qint32 ID = 0; // 1, 2, 3 ...; 0 or less ends a list
    const char16_t *GUID = nullptr;
    const char16_t *Caption = nullptr;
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
}
