#include "ServiceListIMPL.h"

#include "CallbackIMPL.h"
#include "DorvalexInterface.h"
#include "MenuCfgIMPL.h"
#include "dialogs.h"
#include "uHostSchema.h"
#include "uServiceExports.h"
#include "uServiceObject.h"
#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <stdexcept>

namespace {

QString fromUtf16(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

[[noreturn]] void missingFunction(const char *name)
{
    throw std::runtime_error(QStringLiteral("\"%1\" function does not exist").arg(QLatin1String(name)).toStdString());
}

// Calls back when the watched form becomes the active window.
// Tells when the service window becomes the active one, and when it is closed or hidden
// by the program (not minimized by the window system).
class ActivateHook : public QObject
{
public:
    ActivateHook(QObject *parent, std::function<void()> onActivate, std::function<void()> onClose)
        : QObject(parent), m_onActivate(std::move(onActivate)), m_onClose(std::move(onClose)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_onActivate();
        else if (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous()))
            m_onClose();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onActivate;
    std::function<void()> m_onClose;
};

} // namespace

TServiceItem::TServiceItem(const QString &DLLName, const QString &GUID)
{
    this->DLLName = DLLName;
    this->GUID = GUID;
    IconName.clear();
    ReadAttributes();
}

TServiceItem::~TServiceItem()
{
    FreeService();
    SetActive(false);
}

void TServiceItem::SetActive(bool Value)
{
    if (Value && !m_active) {
        // Modules come from the program folder only; a name with a folder could load
        // anything from anywhere, so it is refused.
        if (!win::ModuleLoader::isBareFileName(DLLName))
            throw std::runtime_error(
                QStringLiteral("\"%1\": a module is named without a folder").arg(DLLName).toStdString());
        win::ModuleLoader &loader = win::ModuleLoader::instance();
        m_module = loader.handleOf(DLLName);
        if (!m_module)
            m_module = loader.load(DLLName);
        if (!m_module)
            throw std::runtime_error(QStringLiteral("\"%1\"").arg(loader.errorString()).toStdString());
        m_formExported = Resolve("InitServiceForm") != nullptr;
    }
    m_active = Value;
}

void *TServiceItem::Resolve(const char *name) const
{
    return m_module ? win::ModuleLoader::instance().resolve(m_module, name) : nullptr;
}

void TServiceItem::ReadAttributes()
{
    SetActive(true);
    struct Deactivate
    {
        TServiceItem *item;
        ~Deactivate() { item->m_active = false; }
    } deactivate{this};
    const std::u16string id = GUID.toStdU16String();
    TServiceAttribute2 attr;
    bool translateName = false;
    bool translateHint = false;
    if (auto get2 = reinterpret_cast<TGetServiceAttribute2>(Resolve("GetServiceAttribute2"))) {
        get2(attr, id.c_str());
        translateName = attr.TranslateName;
        translateHint = attr.TranslateHint;
    } else if (auto get = reinterpret_cast<TGetServiceAttribute>(Resolve("GetServiceAttribute"))) {
        get(attr, id.c_str());
    } else {
        missingFunction("GetServiceAttribute(2)");
    }
    Icon = attr.Icon ? *attr.Icon : QIcon();
    IconName = fromUtf16(attr.IconName);
    SetTranslator(TranslateMarked);
    SetCaption(TranslateHostText(fromUtf16(attr.Name)));
    SetDescription(TranslateHostText(fromUtf16(attr.Hint)));
    SetTranslateCaption(translateName);
    SetTranslateDescription(translateHint);
}

template<typename Create> auto TServiceItem::CallExport(const char *Name, Create create)
{
    SetActive(true);
    try {
        void *address = Resolve(Name);
        if (!address)
            missingFunction(Name);
        const std::u16string id = GUID.toStdU16String();
        return create(address, id.c_str());
    } catch (...) {
        m_active = false;
        throw;
    }
}

QWidget *TServiceItem::CreateServiceForm()
{
    return CallExport("InitServiceForm", [this](void *address, const char16_t *id) {
        QWidget *form = reinterpret_cast<TInitServiceForm>(address)(id, GetMode(), Callback);
        if (!form)
            throw std::runtime_error("TServiceItem.SrvAction: Form is not created");
        form->setWindowTitle(TranslateHostText(ShownCaption()));
        return form;
    });
}

TServiceObject *TServiceItem::CreateService()
{
    return CallExport("InitService", [this](void *address, const char16_t *id) {
        return reinterpret_cast<TInitService>(address)(id, GetMode(), Callback);
    });
}

void TServiceItem::SrvAction()
{
    SetActive(true);
    if (m_formExported) {
        if (!OpenServiceForm())
            return;
    } else {
        OpenOldService();
    }
    if (!m_form)
        throw std::runtime_error("TServiceItem.SrvAction: Form is not created");
    const quint8 status = GetStatus();
    if (status == 0 || (status & StatusActivated))
        m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

bool TServiceItem::OpenServiceForm()
{
    // A form the operator closed is freed when the event loop comes back to where it was
    // closed, and tells the item so; an opening that comes first frees it now, so that it
    // makes a new form rather than showing the closed one, whose lists are closed.
    if (m_form && !m_form->isVisible())
        QCoreApplication::sendPostedEvents(m_form.data(), QEvent::DeferredDelete);
    if (m_form)
        return true;
    m_form = CreateServiceForm();
    m_intf = qobject_cast<IDorvalex *>(m_form.data());
    if (!m_intf) {
        // The form stays the item's; commands that need the interface report it.
        win::Dialogs::instance().messageBox(nullptr, QStringLiteral("\"IDorvalex\" interface is not support"),
                                            QStringLiteral("Error"), win::MessageBoxFlag::IconError);
        m_active = false;
        return false;
    }
    if (Session)
        m_intf->SetSession(Session);
    if (!Schema.isEmpty())
        m_intf->SetShema(HostSchemaText(Schema));
    InstallActivateHook();
    return true;
}

void TServiceItem::OpenOldService()
{
    if (m_service)
        return;
    m_service = CreateService();
    if (!m_service)
        throw std::runtime_error("TServiceItem.SrvAction: Form is not created");
    if (Session)
        m_service->SetConnection(Session, HostSchemaText(Schema));
    m_form = m_service->Form();
    if (!m_form)
        throw std::runtime_error(("TServiceItem.SrvAction: " + GUID + ": Form is not defined").toStdString());
    InstallActivateHook();
}

quint8 TServiceItem::GetStatus() const
{
    if (!m_formExported && !m_service)
        throw std::logic_error("TServiceItem.GetStatus: Service is not created (FService = nil)");
    if (!m_form)
        throw std::logic_error("TServiceItem.GetStatus: form = nil");
    quint8 status = 0;
    if (m_form->isVisible())
        status |= StatusVisible;
    if (m_form->isActiveWindow())
        status |= StatusActivated;
    return status;
}

void TServiceItem::InstallActivateHook()
{
    delete m_hook;
    m_hook = new ActivateHook(m_form.data(), [this] { FormActivateHook(); }, [this] { FormClosedHook(); });
    m_form->installEventFilter(m_hook);
}

void TServiceItem::FormActivateHook()
{
    try {
        TServiceManager *manager = GetManager();
        if (manager->OnServiceCaption)
            manager->OnServiceCaption(Caption());
        manager->SetActiveItem(this);
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(), TranslateHostText(QStringLiteral("Извещение")),
               win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal | win::MessageBoxFlag::IconError);
    }
}

// The host's caption names the active service only while its window is there.
void TServiceItem::FormClosedHook()
{
    if (!m_manager || m_manager->ActiveItem() != this)
        return;
    m_manager->SetActiveItem(nullptr);
    if (m_manager->OnServiceCaption)
        m_manager->OnServiceCaption(QString());
}

// Modules with InitServiceForm hear the command through IDorvalex; older ones by the
// posted message WM_USER with the command's number.
void TServiceItem::Forward(void (IDorvalex::*Call)(), int OldCommand, bool Focus)
{
    if (m_service && m_form) {
        PostCommand(OldCommand, Focus);
        return;
    }
    if (m_formExported && m_form) {
        IsValidInterface();
        m_form->show();
        (m_intf->*Call)();
        return;
    }
    win::Dialogs::instance().messageBox(nullptr, QStringLiteral("The Form is not created"), QStringLiteral("Error"),
                                        win::MessageBoxFlag::IconError);
}

void TServiceItem::PostCommand(int Command, bool Focus)
{
    m_form->show();
    if (Focus)
        m_form->setFocus();
    win::WindowRegistry::instance().postMessage(win::WindowHandle::handleOf(m_form.data()),
                                                win::WindowRegistry::UserMessage, 0, Command);
}

void TServiceItem::ShowFind() { Forward(&IDorvalex::Find, 1, false); }
void TServiceItem::ShowSort() { Forward(&IDorvalex::Sort, 2, true); }
void TServiceItem::ShowReport() { Forward(&IDorvalex::Report, 3, true); }
void TServiceItem::ShowFilter() { Forward(&IDorvalex::Filter, 4, false); }

int TServiceItem::ExecCommand(quint8 Cmd)
{
    if (m_formExported ? !m_form : !m_service)
        return 1;
    int result = 4;
    switch (Cmd) {
    case 0:
        if (m_formExported) {
            IsValidInterface();
            m_intf->CloseService();
        } else {
            m_service->CloseService();
        }
        result = 0;
        break;
    case 1:
        ClearService();
        result = 0;
        break;
    case 2:
        GetManager()->CloseOthers(this);
        break;
    default:
        break;
    }
    if (m_manager && m_manager->ActiveItem() == this)
        m_manager->SetActiveItem(nullptr);
    return result;
}

TServiceManager *TServiceItem::GetManager() const
{
    if (!m_manager)
        throw std::logic_error("TServiceItem.GetManager: FManager = nil");
    return m_manager;
}

void TServiceItem::IsValidInterface() const
{
    if (!m_form)
        throw std::logic_error("TServiceItem.IsValidInterface: Service is not created");
    if (!m_intf)
        throw std::logic_error("TServiceItem.IsValidInterface: Interface is not defined");
}

void TServiceItem::ClearService()
{
    m_service = nullptr;
    m_intf = nullptr;
    m_form.clear();
    m_hook = nullptr;
}

void TServiceItem::FreeService()
{
    // The form tells us through the callback (command 1) while it is destroyed: the item
    // must still hold it then, since to the callback a form the item has forgotten is a
    // service that failed to load, and the operator would be told so.
    QPointer<QWidget> form = m_form;
    TServiceObject *service = m_service;
    // An older module's object goes first: it may take its form along.
    delete service;
    delete form.data();
    ClearService();
}
