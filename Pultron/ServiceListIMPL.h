#pragma once

// One service of the user's menu as the host runs it: the module is loaded by file
// name, the attributes read from it, the main form opened through InitServiceForm and
// handed the host's session and schema through IDorvalex. Modules that export only the
// older InitService give a service object instead, which the host drives through its
// own operations and by posted messages.

#include "moduleloader.h"
#include "uBaseService.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>

class IDorvalex;
class QWidget;
class TCallback;
class TServiceManager;
class TServiceObject;
namespace db {
class Session;
}

class TServiceItem : public TBaseService
{
public:
    // Loads the module and reads the service's attributes; throws when either fails.
    TServiceItem(const QString &DLLName, const QString &GUID);
    ~TServiceItem() override;

    void SetActive(bool Value);
    bool IsActive() const { return m_active; }
    bool FormExported() const { return m_formExported; }
    void ReadAttributes();

    // Opens the service, or shows its form when it is open.
    void SrvAction();
    void ShowFind();
    void ShowSort();
    void ShowReport();
    void ShowFilter();
    int ExecCommand(quint8 Cmd);
    // The form's state: StatusVisible and StatusActivated. Throws without a service.
    quint8 GetStatus() const;
    static constexpr quint8 StatusVisible = 0x02;
    static constexpr quint8 StatusActivated = 0x20;

    TServiceManager *GetManager() const;
    void SetManager(TServiceManager *Manager) { m_manager = Manager; }
    void IsValidInterface() const;
    void ClearService();
    void FreeService();

    QWidget *Form() const { return m_form.data(); }
    IDorvalex *Intf() const { return m_intf; }
    TServiceObject *Service() const { return m_service; }
    win::ModuleLoader::Handle Module() const { return m_module; }

    QIcon Icon;
    QString IconName;
    int ImageIndex = -1;
    db::Session *Session = nullptr;
    QString Schema;
    TCallback *Callback = nullptr;

private:
    QWidget *CreateServiceForm();
    TServiceObject *CreateService();
    // False when the form does not offer IDorvalex (the open stops there).
    bool OpenServiceForm();
    void OpenOldService();
    // An older service learns of find, sort, report and filter by a posted message.
    void PostCommand(int Command, bool Focus);
    void *Resolve(const char *name) const;
    void InstallActivateHook();
    void FormActivateHook();
    void FormClosedHook();
    void Forward(void (IDorvalex::*Call)(), int OldCommand, bool Focus);
    // Calls the module's export Name; a missing export or a failure leaves the item inactive.
    template<typename Create> auto CallExport(const char *Name, Create create);

    win::ModuleLoader::Handle m_module = 0;
    bool m_active = false;
    bool m_formExported = false;
    QPointer<QWidget> m_form;
    IDorvalex *m_intf = nullptr;
    TServiceObject *m_service = nullptr; // owned; freed by FreeService
    TServiceManager *m_manager = nullptr;
    QObject *m_hook = nullptr;
};
