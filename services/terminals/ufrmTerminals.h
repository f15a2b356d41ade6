#pragma once

// The terminals service's main window: the list of terminals with the editor, deletion
// of terminals that belong to no configuration group, and the export and import of
// reference data.

#include "uMainBaseForm.h"

#include <memory>

class QAction;
class QLabel;
class QSplitter;
class QTimer;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfrmTerminals : public TMainBaseForm
{
    Q_OBJECT
public:
    TfrmTerminals(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                  TICallback *Callback);
    ~TfrmTerminals() override;

    // Rights of the service in the order of its access list.
    bool FEdit = false;
    bool FAdd = false;
    bool FDelete = false;
    bool FInactive = false;

    TOraQuery *qTerminals = nullptr;
    TPlusDBGrid *grdTerminals = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *lblLegend = nullptr;
    QAction *actTerminalIns = nullptr;
    QAction *actTerminalUpd = nullptr;
    QAction *actTerminalDel = nullptr;
    QAction *actTerminalReadOnly = nullptr;
    QAction *actShowAdditionalInfo = nullptr;
    QAction *acImportW = nullptr;
    QAction *acExportW = nullptr;

    void actTerminalInsExecute();
    void actTerminalUpdExecute();
    void actTerminalDelExecute();
    void actTerminalReadOnlyExecute();
    void acExportWExecute();
    void acImportWExecute();
    // Reads the current terminal's description now, as the timer does.
    void ShowDescription();

protected:
    void InitAccessList() override;
    void InitForm() override;
    void FormClose(TCloseAction &Action) override;

private:
    void createActions();
    void UpdateActions();
    int CurrentTerminalId() const;
    // 0 add, 1 edit, 2 view; true when the editor was accepted.
    bool RunEditor(int Mode, int &TerminalId);
    int GroupCount(int TerminalId);
    bool DeleteOne(int TerminalId);
    void RefreshAt(int TerminalId);
    void RunFilesList(bool Export);

    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *m_descTimer = nullptr;
    QSplitter *m_splitter = nullptr;
};
