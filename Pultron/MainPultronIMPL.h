#pragma once

// The host's main window: a bar across the top of the screen with the main menu, one
// tool bar and a status bar. It builds the user's configuration from the data module,
// forwards find, sort, report and filter to the active service and answers the
// service modules' handshake.

#include "CallbackIMPL.h"
#include "MenuCfgIMPL.h"

#include <QtWidgets/QMainWindow>

#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class TTrayIcon;
class QMenu;
class QToolBar;
namespace win {
class WindowHandle;
}
struct TFileVerInfo;

class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // Builds the configuration; a failure is shown and ends the application (False).
    bool Build();
    void Rebuild();
    void ClearConfiguration();
    // The title and " - " Name; the title alone when Name is empty.
    void SetServiceCaption(const QString &Name);
    void SetStatusPanel(int Index, const QString &Value);
    QString StatusPanelText(int Index) const;

    quintptr Handle() const;
    qintptr HandleHostRequest(quintptr WParam, qintptr LParam);

    TServiceManager &Manager() { return m_manager; }
    TMenuCfg &MenuCfg() { return m_menuCfg; }
    TCallback &Callback() { return m_callback; }
    QToolBar *tbMain = nullptr;
    QMenu *miFile = nullptr;
    QMenu *miHelp = nullptr;
    QMenu *miLang = nullptr;
    // Entries of the plug-ins that ask for one; hidden while there are no plug-ins.
    QMenu *miPlugins = nullptr;

    QAction *acConfig = nullptr, *acShowCnfg = nullptr, *acShemaCfg = nullptr, *acRefreshCfg = nullptr,
            *acChgUser = nullptr, *acExit = nullptr, *acFind = nullptr, *acSort = nullptr, *acReport = nullptr,
            *acFilter = nullptr, *acAbout = nullptr, *acSrvInfo = nullptr, *acPingDll = nullptr,
            *acHomeTuning = nullptr;

    QString Scheme;
    QString Title;
    bool IsSysDba = false;
    bool MiniTB = true;
    int LangId = 25;
    bool DisableReconnect = false;
    QString PrevScheme;
    double AccessID = 0;

    // Opens a service from its menu entry or tool button; errors are shown.
    void OpenService(TServiceItem *Item);
    // Runs the tool button whose hint ends with "(Alt+Digit)".
    bool ClickServiceButton(int Digit);

    void ChgUserExecute();
    void RefreshCfgExecute();

    // The window menu (Alt+Space): the host's items 1025 and 1026, then move, minimize
    // and close. SysCommand runs one of its commands by id, as choosing it does.
    static constexpr int SC_HIDEMINIMIZED = 1025;
    static constexpr int SC_FORMTOP = 1026;
    static constexpr int SC_SEPARATOR = 1024;
    static constexpr int SC_MOVE = 0xF010;
    static constexpr int SC_MINIMIZE = 0xF020;
    static constexpr int SC_CLOSE = 0xF060;
    QMenu *SystemMenu() const { return m_systemMenu; }
    void SysCommand(int Id);
    // Shows the settings of items 1025 and 1026 again (after the settings dialog).
    void ApplySystemMenu();
    bool IsDocked() const { return m_docked; }
    // The tray icon that stands in for the minimized window when [FORM] HideMinimized.
    TTrayIcon *tiTray = nullptr;
    QAction *acRestore = nullptr;
    void RestoreExecute();

    // The language menu: one entry per language of the user; choosing one without the
    // check mark makes it pending until the window closes.
    QAction *AddLanguageItem(const QString &Name, int LangId, int SubId, bool Checked);
    void LanguageChosen(QAction *Item);
    QPair<int, int> PendingAplLang() const { return m_pendingApl; }
    QPair<int, int> PendingRepLang() const { return m_pendingRep; }
    void ApplyPendingLanguages();

    // The fixed tool-bar and menu images (0 to 10) of the window.
    const TImageList &LargeImages() const { return m_ilLarge; }
    const TImageList &SmallImages() const { return m_ilSmall; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void CreateActions();
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void BuildConfiguration();
    void LoadPlugins();
    void AddAltHints();
    void ShowSchemeCfg();
    void ShowMenuConfig();
    void ShowVersionList(bool AllLibraries);
    void BuildLanguageMenu();
    void Forward(void (TServiceItem::*Command)());
    void FitToScreen();
    void CreateSystemMenu();
    void CreateTray();
    QAction *SystemAction(int Id) const;
    void SetDocked(bool Docked);
    void LoadZavResImages();
    QIcon FixedIcon(int Index) const;

    TCallback m_callback;
    TServiceManager m_manager;
    TMenuCfg m_menuCfg;
    TImageList m_ilLarge;
    TImageList m_ilSmall;
    std::array<QLabel *, 6> m_panels{};
    win::WindowHandle *m_handle = nullptr;
    std::unique_ptr<TFileVerInfo> m_versionInfo;
    bool m_shownOnce = false;
    QMenu *m_systemMenu = nullptr;
    bool m_docked = false;
    QActionGroup *m_languages = nullptr;
    QPair<int, int> m_pendingApl{0, 0};
    QPair<int, int> m_pendingRep{0, 0};
};

// Fills the host's version record from the version block of the running program.
void ReadHostVersion(TFileVerInfo &Info);
