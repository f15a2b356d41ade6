#pragma once

// The access service's main window: the staff list with each member's database login,
// the commands that assign, change, lock and unlock logins under the service's three
// rights, and the menu configuration of the login's access type with the rights of
// each service entry.

#include "uKivMainBaseForm.h"

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDBNavigator;
class TMnuItem;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TFormAccess : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TFormAccess(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                TICallback *Callback);
    ~TFormAccess() override;

    // Rights of the service in the order of its access list.
    bool FAssign = false;
    bool FLock = false;
    bool FUnlock = false;

    TOraQuery *qEmploye = nullptr;
    TOraQuery *qSysUser = nullptr;
    TPlusDBGrid *grdEmploye = nullptr;
    TDBNavigator *navEmploye = nullptr;
    QGroupBox *rgActivity = nullptr;
    QLineEdit *edLogin = nullptr;
    QLineEdit *edDateIn = nullptr;
    QLineEdit *edAccessType = nullptr;
    QLineEdit *edState = nullptr;
    QCheckBox *chkAdmin = nullptr;
    QPushButton *btnAssign = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnLock = nullptr;
    QTreeWidget *tvMenu = nullptr;
    QLabel *lblLibrary = nullptr;
    QListWidget *lvRights = nullptr;
    QAction *actAddAccess = nullptr;
    QAction *actEditAccess = nullptr;
    QAction *actCloseAccess = nullptr;
    QAction *actOpenAccess = nullptr;

    void actAddAccessExecute();
    void actEditAccessExecute();
    void actCloseAccessExecute();
    void actOpenAccessExecute();
    // Enabling of the four actions and the action the third button carries.
    void UpdateAccessActions();

    bool HasLogin() const;
    QString Login() const;
    // Why the shown login may not be locked (one's own, or the last open administrator's
    // login); empty when it may.
    QString LockRefusal() const;
    // True while the login's database account is open.
    bool AccountOpen() const { return m_accountOpen; }
    // The access type whose tree is shown; 0 when none was built.
    int ShownAccessType() const { return m_shownAccessType; }
    // Builds the tree of the access type unless it is the one shown.
    void ShowMenuTree(int AccessType);
    void SelectMenuNode(QTreeWidgetItem *Node);

protected:
    void InitAccessList() override;
    void FormCreate() override;
    void FormShow() override;

private:
    QWidget *createStaffPanel(QWidget *Parent);
    QWidget *createLoginPanel(QWidget *Parent);
    void createActions();
    void StaffMoved();
    void ReadLogin();
    bool CheckRight(bool Granted, int Number);
    void SetAccountLock(bool Lock);
    void ReturnToMember(int StaffId);
    int CurrentStaffId() const;

    std::unique_ptr<db::DataSource> m_source;
    std::vector<std::unique_ptr<TMnuItem>> m_menuItems;
    int m_shownAccessType = 0;
    bool m_accountOpen = false;
};
