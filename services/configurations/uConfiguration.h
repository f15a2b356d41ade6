#pragma once

// The terminal configurations service's main window: the list of configurations with
// their dialog (create, change, view, copy), deletion, the move to another template and
// a filter by terminal. It refreshes itself when the template service announces a
// changed application version with the registered message "UpdateConfigs broadcast
// message".

#include "uKivMainBaseForm.h"

#include <exception>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPainter;
class QPixmap;
class QSplitter;
class QTimer;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}
namespace win {
class WindowHandle;
}

class TfmConfiguration : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TfmConfiguration(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                     TICallback *Callback);
    // Without the host, on a caller's session (tests).
    TfmConfiguration(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode);
    ~TfmConfiguration() override;

    // One, few or many by the count's last digits, as Russian counts things.
    static QString GetPluralForm(int N, const QString &One, const QString &Few, const QString &Many);

    // Rights, in the order of the service's access list.
    bool CanCreate = false;
    bool CanChange = false;
    bool CanCopy = false;
    bool CanDelete = false;
    bool CanEditBody = false;
    bool CanEditBuild = false;
    bool CanExport = false;
    bool CanDeleteCache = false;
    bool CanChangeTemplate = false;

    TOraQuery *OraQuery1 = nullptr;
    TPlusDBGrid *pdbgConfig = nullptr;
    QLabel *lblBasement = nullptr;
    QToolBar *barNavigation = nullptr;
    QToolBar *barEdit = nullptr;
    QToolBar *barSettings = nullptr;
    QToolBar *barExport = nullptr;
    QAction *acInsert = nullptr;
    QAction *acCopy = nullptr;
    QAction *acUpdate = nullptr;
    QAction *acDelete = nullptr;
    QAction *acEditReadOnly = nullptr;
    QAction *acViewBasement = nullptr;
    QAction *acMarked = nullptr;
    QAction *acChangeTemplate = nullptr;
    // Checked while the list is filtered by a terminal.
    QAction *acSearch = nullptr;
    QAction *acEditBody = nullptr;
    QAction *acEditBuildBody = nullptr;
    QAction *acViewTerminalGroup = nullptr;
    QAction *acExportXML = nullptr;
    QAction *acExportXMLParam = nullptr;
    QAction *acExportXMLSoft = nullptr;
    QAction *acCache = nullptr;
    QAction *acCacheAdd = nullptr;
    QAction *acGroupCacheAdd = nullptr;
    QAction *acCacheDel = nullptr;
    QAction *acDeleteGroupCash = nullptr;

    // The registered message's number and the window that receives it.
    quint32 UpdateConfigsMessage() const { return m_updateMessage; }
    quintptr WindowHandle() const;
    QAction *acViewLegend = nullptr;
    QWidget *pnLegend = nullptr;
    // Shown in the legend while a record is marked.
    QLabel *lblMarkSample = nullptr;

    // The pictures of the software column (the version has software or not) and of the
    // cache column (a cache state), and the colour of rows whose release changed.
    static QPixmap SoftwareImage(bool Exists);
    static QPixmap CacheImage(int State);
    static QColor ChangedBuildColor();

    // Remembered before a refresh, found again after it.
    int LastConfigId = 0;
    bool InEditDialog = false;

    int CurrentConfigId() const;
    // 0 change, 1 create, 2 view, 3 copy.
    enum EditMode { ModeChange = 0, ModeCreate = 1, ModeView = 2, ModeCopy = 3 };
    void EditConfig(int Mode);
    void acDeleteExecute();
    void acMarkedExecute();
    void acChangeTemplateExecute();
    // The content of the configuration's release, with the files it loads.
    void acEditBuildBodyExecute();
    // Keeps only the configurations of the terminal; false (after the message) and no
    // filter when it has none. 0 removes the filter.
    bool SearchTerminal(int TerminalId);
    // Pressed: the operator picks any terminal and the list keeps its configurations;
    // released: the filter goes.
    void acSearchExecute(bool Pressed);
    // The body editor of the current configuration, or of the marked group when all its
    // configurations share one version.
    void acEditBodyExecute();
    // Group: every configuration of a group edit, empty for one. After a save the
    // cached documents the edit made stale are marked so.
    void EditConfigBody(int ConfigId, const QString &TemplateName, int VersionId, const QList<qint32> &Group);
    // The terminal of the current configuration an export or cache command works on:
    // none (after the message), the only one, or the operator's choice. False when
    // there is none or the choice was cancelled.
    bool SelectGroupTerminal(QString &TerminalId);
    void acViewTerminalGroupExecute();
    void acExportXMLExecute();
    void acExportXMLParamExecute();
    void acExportXMLSoftExecute();
    void acCacheAddExecute();
    void acGroupCacheAddExecute();
    void acCacheDelExecute();
    void acDeleteGroupCashExecute();
    void RefreshList();
    bool LocateConfig(int ConfigId);
    void UpdateActionStates();
    void ShowBasement();

protected:
    void InitAccessList() override;
    void InitForm() override;
    void FormCreate() override;
    void FormClose(TCloseAction &Action) override;

private:
    void buildForm();
    void createActions();
    void createToolBars();
    void createCommandActions();
    void createBodyActions();
    void buildListPictures();
    void buildLegend();
    void drawPicture(QPainter *Painter, const QRect &Rect, const char *Field,
                     const std::function<QPixmap(const QVariant &)> &Image);
    void updateCommandStates(bool Records, bool NoMarks);
    void exportParams(const QString &TerminalId);
    void exportSoft(const QString &TerminalId);
    bool selectCacheTerminal(QString &TerminalId);
    void cacheCurrentConfig();
    void cacheMarkedConfigs();
    void showFatalError(const std::exception &Failure);
    void info(const QString &Text, const QString &Caption);
    void error(const QString &Text, const QString &Caption);
    void openList();
    bool hasRecords() const;
    int markCount() const;
    void deleteConfig(int ConfigId);
    QVariant chooseReleaseFor(int VersionId);
    qintptr handleMessage(quint32 Msg, quintptr WParam, qintptr LParam);

    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *m_basementTimer = nullptr;
    win::WindowHandle *m_window = nullptr;
    quint32 m_updateMessage = 0;
    int m_searchTerminal = 0;
};
