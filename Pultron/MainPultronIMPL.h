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
class QLabel;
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateActions();
    void CreateMenu();
    void CreateToolBar();
    void CreateStatusBar();
    void BuildConfiguration();
    void AddAltHints();
    void ShowSchemeCfg();
    void ShowMenuConfig();
    void ShowVersionList(bool AllLibraries);
    void BuildLanguageMenu();
    void Forward(void (TServiceItem::*Command)());
    void FitToScreen();

    TCallback m_callback;
    TServiceManager m_manager;
    TMenuCfg m_menuCfg;
    TImageList m_ilLarge;
    TImageList m_ilSmall;
    std::array<QLabel *, 6> m_panels{};
    win::WindowHandle *m_handle = nullptr;
    std::unique_ptr<TFileVerInfo> m_versionInfo;
    bool m_shownOnce = false;
};

// Fills the host's version record from the version block of the running program.
void ReadHostVersion(TFileVerInfo &Info);
