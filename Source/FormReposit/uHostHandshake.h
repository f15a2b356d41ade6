#pragma once

// The handshake through which a service module learns from the host which host it runs
// in, the active schema and the host's session. The module asks the host's main window
// with WM_HOSTREQUEST; the host answers by sending WM_PULTRONINFO and WM_HOSTCONNECT back
// to the module's hidden window while the module is still inside its own send. The
// answers are kept once per module and shared by all its forms.

#include <QtCore/QString>

namespace db {
class Session;
}

constexpr quint32 WM_HOSTREQUEST = 2024;
constexpr quint32 WM_PULTRONINFO = 2025;
constexpr quint32 WM_HOSTCONNECT = 2026;

// The only answers that mean anything; every other value is a failure.
constexpr qintptr HOST_ANSWER_OK = 0x4B495631;
constexpr qintptr HOST_ANSWER_FAIL = 0x4B495630;

// The host's version record, from the Russian string table of its version resource.
struct TFileVerInfo
{
    QString InternalName;
    QString FileDescription;
    QString FileVersion;
    QString LegalCopyright;
    QString ProductVersion;
    QString Comments;
};

// Passed by address inside the one process; the sender owns it for the call.
struct TPultronInfo
{
    bool Answered = false;
    QString RequiredVersion;
    bool VersionAccepted = false;
    TFileVerInfo FileVerInfo;
};

// SchemaName points at the host's own text, which the host keeps alive and unchanged
// while modules are loaded; the module reads the schema through it at every need.
// The session is lent: a module never frees or closes it.
struct THostConnect
{
    const char16_t *SchemaName = nullptr;
    db::Session *Session = nullptr;
};

// The host version every module requires.
extern const QString PultronRequiredVersion; // "4.0.1.0"

// Plain character-by-character comparison: RequiredVersion <= FileVersion.
bool IsPultronVersionAccepted(const QString &fileVersion, const QString &requiredVersion = PultronRequiredVersion);

// The window that stands for the application's main window (the host's main window
// inside the host). Kept on the application object, so every module of the process sees
// the value the host set; 0 when none.
void SetApplicationMainWindow(quintptr handle);
quintptr ApplicationMainWindow();

// Sends WM_HOSTREQUEST to the application's main window; -1 without sending when WParam
// is that window's own handle.
qintptr SendToHost(quintptr WParam, qintptr LParam);

// The module's copies of the host's records, asking the host first unless a whole
// handshake was already answered.
void GetPultronInfo(TPultronInfo &Info);
void GetHostConnect(THostConnect &Connect);
db::Session *GetHostSession();
QString GetHostSchema();
bool HostAnswered();

// Forgets the module's answers, as when the module unloads.
void FinalizeHostHandshake();

// The hidden window that receives the host's answers while the module asks.
class TApplicationMessaging
{
public:
    TApplicationMessaging();
    ~TApplicationMessaging();
    TApplicationMessaging(const TApplicationMessaging &) = delete;
    TApplicationMessaging &operator=(const TApplicationMessaging &) = delete;

    quintptr Handle() const;
    bool Asking() const { return m_asking; }
    // Sends WM_HOSTREQUEST 2024 and keeps whether the whole handshake succeeded.
    void AskHost();

    qintptr WMPultronInfo(quintptr wParam, qintptr lParam);
    qintptr WMHostConnect(quintptr wParam, qintptr lParam);

private:
    struct Window;
    Window *m_window = nullptr;
    bool m_asking = false;
};
