#include "uHostHandshake.h"

#include "uLanguagesDM.h"
#include "uTranslationModule.h"

#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>

const QString PultronRequiredVersion = QStringLiteral("4.0.1.0");

namespace {

// Lives on the application object, which every module of the process shares.
const char MainWindowProperty[] = "kivApplicationMainWindow";

// One per module: each module compiles its own copy of this unit.
struct ModuleHandshake
{
    TPultronInfo info;
    THostConnect connect;
    bool hostAnswered = false;
};

ModuleHandshake &moduleState()
{
    static ModuleHandshake state;
    return state;
}

// What the module was handed by a host goes with the host's main window: the answers,
// and the translation module with its language data module, which read through the
// host's session. A module that outlived the window (they stay loaded) then asks the
// next host anew rather than reaching a session that is gone.
void forgetHost()
{
    moduleState() = ModuleHandshake();
    if (!TranslationModuleExists())
        return;
    TLanguagesDM *languages = GetTranslationModule()->GetComLanguages();
    ReleaseTranslationModule();
    // The module's own; one the host lent stays the host's.
    if (languages && languages->parent() == QCoreApplication::instance())
        delete languages;
}

// Watches the main window that answered; the module's own, so that an unloaded module
// is called no more.
QObject &hostWatch()
{
    static QObject watch;
    return watch;
}

void watchHost(quintptr host)
{
    auto *window = dynamic_cast<QObject *>(win::WindowRegistry::instance().target(host));
    if (!window)
        return;
    static QMetaObject::Connection watching;
    QObject::disconnect(watching);
    watching = QObject::connect(window, &QObject::destroyed, &hostWatch(), [] { forgetHost(); });
}

void askHostUnlessAnswered()
{
    if (moduleState().hostAnswered)
        return;
    TApplicationMessaging messaging;
    messaging.AskHost();
    if (moduleState().hostAnswered)
        watchHost(ApplicationMainWindow());
}

} // namespace

bool IsPultronVersionAccepted(const QString &fileVersion, const QString &requiredVersion)
{
    // Deliberately a plain text comparison: "10.0.0.0" ranks below "4.0.1.0".
    return QString::compare(requiredVersion, fileVersion, Qt::CaseSensitive) <= 0;
}

void SetApplicationMainWindow(quintptr handle)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty(MainWindowProperty, QVariant::fromValue<qulonglong>(handle));
}

quintptr ApplicationMainWindow()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? quintptr(app->property(MainWindowProperty).toULongLong()) : 0;
}

qintptr SendToHost(quintptr WParam, qintptr LParam)
{
    const quintptr mainWindow = ApplicationMainWindow();
    if (WParam == mainWindow)
        return -1;
    return win::WindowRegistry::instance().sendMessage(mainWindow, WM_HOSTREQUEST, WParam, LParam);
}

void GetPultronInfo(TPultronInfo &Info)
{
    askHostUnlessAnswered();
    Info = moduleState().info;
}

void GetHostConnect(THostConnect &Connect)
{
    askHostUnlessAnswered();
    Connect = moduleState().connect;
}

db::Session *GetHostSession()
{
    THostConnect connect;
    GetHostConnect(connect);
    return connect.Session;
}

QString GetHostSchema()
{
    THostConnect connect;
    GetHostConnect(connect);
    return connect.SchemaName ? QString::fromUtf16(connect.SchemaName) : QString();
}

bool HostAnswered()
{
    return moduleState().hostAnswered;
}

void FinalizeHostHandshake()
{
    moduleState() = ModuleHandshake();
}

struct TApplicationMessaging::Window
{
    win::WindowHandle handle{QStringLiteral("TApplicationMessaging")};
};

TApplicationMessaging::TApplicationMessaging()
    : m_window(new Window)
{
    m_window->handle.setTopLevel(false);
    m_window->handle.setHandler([this](quint32 msg, quintptr wParam, qintptr lParam) -> qintptr {
        switch (msg) {
        case WM_PULTRONINFO:
            return WMPultronInfo(wParam, lParam);
        case WM_HOSTCONNECT:
            return WMHostConnect(wParam, lParam);
        default:
            return 0;
        }
    });
}

TApplicationMessaging::~TApplicationMessaging()
{
    delete m_window;
}

quintptr TApplicationMessaging::Handle() const
{
    return m_window->handle.handle();
}

void TApplicationMessaging::AskHost()
{
    m_asking = true;
    try {
        const qintptr answer = SendToHost(Handle(), WM_HOSTREQUEST);
        m_asking = false;
        moduleState().hostAnswered = answer == HOST_ANSWER_OK;
    } catch (...) {
        m_asking = false;
        moduleState().hostAnswered = false;
        throw;
    }
}

qintptr TApplicationMessaging::WMPultronInfo(quintptr wParam, qintptr lParam)
{
    if (wParam != ApplicationMainWindow())
        return 0;
    if (!m_asking)
        return -1;
    const auto *hostInfo = reinterpret_cast<const TPultronInfo *>(lParam);
    if (!hostInfo)
        return HOST_ANSWER_FAIL;
    TPultronInfo &info = moduleState().info;
    info.Answered = hostInfo->Answered;
    info.RequiredVersion = PultronRequiredVersion;
    info.VersionAccepted = IsPultronVersionAccepted(hostInfo->FileVerInfo.FileVersion);
    info.FileVerInfo = hostInfo->FileVerInfo;
    return info.Answered ? HOST_ANSWER_OK : HOST_ANSWER_FAIL;
}

qintptr TApplicationMessaging::WMHostConnect(quintptr wParam, qintptr lParam)
{
    if (wParam != ApplicationMainWindow())
        return 0;
    if (!m_asking)
        return -1;
    const auto *hostConnect = reinterpret_cast<const THostConnect *>(lParam);
    if (!hostConnect)
        return HOST_ANSWER_FAIL;
    moduleState().connect = *hostConnect;
    return hostConnect->SchemaName && hostConnect->Session ? HOST_ANSWER_OK : HOST_ANSWER_FAIL;
}
