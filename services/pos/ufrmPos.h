#pragma once

// The points-of-sale service's main window: the list of points of sale with the address
// and description of the current point below it, the editor for adding, changing and
// viewing, and deletion of points that no terminal stands at.

#include "uKivMainBaseForm.h"
#include "uServiceStateColumn.h"

#include <memory>

class QAction;
class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfrmPos : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TfrmPos(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID, TICallback *Callback);
    ~TfrmPos() override;

    // The state image of an ISACTIVE value: 16 active, 17 inactive, 2 any other value.
    static int StateImageIndex(const QVariant &IsActive) { return TServiceStateColumn::ImageIndex(IsActive); }

    // Rights of the service in the order of its access list.
    bool FAdd = false;
    bool FEdit = false;
    bool FDelete = false;
    bool FInactive = false;
    bool FNoInnCheck = false;

    TOraQuery *qPos = nullptr;
    TPlusDBGrid *grdPos = nullptr;
    QLabel *lblDetails = nullptr;
    QLabel *lblLegend = nullptr;
    QToolBar *barPos = nullptr;
    QAction *actPosIns = nullptr;
    QAction *actPosUpd = nullptr;
    QAction *actPosDel = nullptr;
    QAction *actPosReadOnly = nullptr;
    QAction *actShowAdditionalInfo = nullptr;

    void actPosInsExecute();
    void actPosUpdExecute();
    void actPosDelExecute();
    void actPosReadOnlyExecute();
    // Shows the current point's address and description now, as the timer does.
    void ShowDetails();
    QTimer *DetailsTimer() const { return m_detailsTimer; }

protected:
    void InitAccessList() override;
    void InitForm() override;
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction &Action) override;

private:
    void createActions();
    void UpdateActions();
    int CurrentPosId() const;
    bool RunEditor(int Mode, int &PosId);
    void RefreshAt(int PosId);
    int TerminalCount(int PosId);

    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<TServiceStateColumn> m_state;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *m_detailsTimer = nullptr;
    QSplitter *m_splitter = nullptr;
};
