#pragma once

// The staff service's main window: the list of staff with a header naming the current
// member, an activity choice, a read-only detail page, and Add and Change under the
// service's two rights. For operators who do not work in Russian the current member's
// names are shown translated; the list's copy changes, the database never does.

#include "uKivMainBaseForm.h"

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TFormEmploye : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TFormEmploye(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                 TICallback *Callback);
    ~TFormEmploye() override;

    // Rights of the service in the order of its access list.
    bool FAdd = false;
    bool FEdit = false;

    TOraQuery *qEmploye = nullptr;
    TPlusDBGrid *grdEmploye = nullptr;
    QLabel *lblHeader = nullptr;
    QGroupBox *rgActivity = nullptr;
    QLineEdit *edID = nullptr;
    QLineEdit *edLName = nullptr;
    QLineEdit *edEName = nullptr;
    QLineEdit *edSName = nullptr;
    QLineEdit *edJobTitle = nullptr;
    QCheckBox *chkInWork = nullptr;
    QToolBar *barEmploye = nullptr;
    QAction *ActionAddEmploye = nullptr;
    QAction *ActionEditEmploye = nullptr;

    void ActionAddEmployeExecute();
    void ActionEditEmployeExecute();
    // Change when there are records and Change is allowed, otherwise Add when allowed.
    void GridDoubleClick();
    void UpdateActions();

protected:
    void InitAccessList() override;
    void FormCreate() override;
    void FormShow() override;

private:
    QWidget *createDetailPage();
    void createActions();
    void RecordChanged();
    void TranslateNames();
    void ShowDetail();
    void ActivityChanged();
    void AfterSave(int Id);

    std::unique_ptr<db::DataSource> m_source;
    bool m_translating = false;
};
