#pragma once

// A service module's table of services and the logic of the four exports the host
// looks up by name (GetServiceList, GetServiceAttribute, GetAccessList,
// InitServiceForm). A module declares one constant TServiceTable and forwards its
// exports to it; the records below have the layout the host reads.

#include <QtCore/QString>

#include <functional>

class QIcon;
class QWidget;
class TICallback;

struct TServiceAttribute
{
    const char16_t *Name = nullptr;
    const char16_t *Hint = nullptr;
    const QIcon *Icon = nullptr;        // the module's icon of the service; the module owns it
    const char16_t *IconName = nullptr; // the icon group resource in the module file
};

struct TServiceAccess
{
    qint32 ID = 0; // 1, 2, 3 ... in list order; 0 or less ends a list (modules write -1)
    const char16_t *GUID = nullptr;
    const char16_t *Caption = nullptr;
};

// One service of a module. Access points at the service's rows of TServiceAccess,
// ended by a row with ID -1.
struct TServiceEntry
{
    const char16_t *GUID;
    const char16_t *Name;
    const char16_t *Hint;
    const char16_t *IconName;
    const TServiceAccess *Access;
    // Creates the service's main form (hidden); exceptions pass to the host.
    std::function<QWidget *(const QString &AccessMode, const char16_t *IconName, const char16_t *GUID,
                            TICallback *Callback)>
        CreateForm;
};

class TServiceTable
{
public:
    // List is the nil-terminated array of the identifiers of Services, in the same order.
    TServiceTable(const char16_t *const *List, const TServiceEntry *Services, int Count);

    const char16_t *const *GetServiceList() const { return m_list; }
    void GetServiceAttribute(TServiceAttribute &Attr, const char16_t *GUID) const;
    const TServiceAccess *GetAccessList(const char16_t *GUID) const;
    QWidget *InitServiceForm(const char16_t *GUID, const QString &AccessMode, TICallback *Callback) const;

    // The index of the service, compared ignoring case and nothing else; -1 after the
    // message box "сервис "..." не найден".
    int Find(const char16_t *GUID) const;

private:
    const QIcon *iconOf(int index) const;

    const char16_t *const *m_list;
    const TServiceEntry *m_services;
    int m_count;
};
