#pragma once

// The terminals service's main window: the list of terminals with the editor, deletion
// of terminals that belong to no configuration group, and the export and import of
// reference data. The same form, created on a caller's session without the host, is the
// modal terminal picker of the module's GetTerminal export.

#include "uKivMainBaseForm.h"

#include <QtCore/QList>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class TOraQuery;
class TServiceStateColumn;
class TPlusDBGrid;
namespace db {
class DataSource;
}

// What the picker lists: terminals other than ExcludedIds, of the models that the
// application version runs on and, unless BuildId is 0, that the build supports.
struct TTerminalPickerFilter
{
    QList<int> ExcludedIds;
    int AppVerId = 0;
    int BuildId = 0;
};

class TfrmTerminals : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TfrmTerminals(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                  TICallback *Callback);
    // The picker: the caller's session and schema, no rights, no host.
    TfrmTerminals(QWidget *AOwner, const QString &Schema, db::Session *Session, const TTerminalPickerFilter &Filter);
    ~TfrmTerminals() override;

    // The list of excluded terminals as a caller writes it: whole numbers separated by
    // commas, blanks around them allowed, an empty text for none. Anything else throws.
    static QList<int> ParseExcludedIds(const QString &Text);
    // Shows the picker modally; true and the chosen terminal's number when the operator
    // selected one. Errors of the form's creation pass to the caller.
    static bool PickTerminal(db::Session *Session, const QString &Schema, const QString &ExcludedIds, int AppVerId,
                             int BuildId, int &TerminalId);
    // The modal result of Select.
    static int SelectResult();

    // Rights of the service in the order of its access list.
    bool FEdit = false;
    bool FAdd = false;
    bool FDelete = false;
    bool FInactive = false;
    bool IsPicker() const { return m_picker; }

    TOraQuery *qTerminals = nullptr;
    TPlusDBGrid *grdTerminals = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *lblLegend = nullptr;
    QToolBar *barTerminals = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnCancel = nullptr;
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
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction &Action) override;

private:
    void buildForm();
    void createActions();
    void setCommandImages();
    void createToolBar();
    void createPickerButtons();
    void setPickerQuery();
    void gridDoubleClick();
    void UpdateActions();
    int CurrentTerminalId() const;
    // 0 add, 1 edit, 2 view; true when the editor was accepted.
    bool RunEditor(int Mode, int &TerminalId);
    int GroupCount(int TerminalId);
    bool DeleteOne(int TerminalId);
    void RefreshAt(int TerminalId);
    void RunFilesList(bool Export);
    bool IsAdministrator();

    bool m_picker = false;
    TTerminalPickerFilter m_filter;
    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<TServiceStateColumn> m_state;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *m_descTimer = nullptr;
    QSplitter *m_splitter = nullptr;
};
