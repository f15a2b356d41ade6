#pragma once

#include "uSettingsFile.h"

#include <QtWidgets/QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTableView;
class QToolButton;
class TThreadFetchLastPage;
class TWorkDSModel;

namespace db {
class DataSet;
class Query;
struct MonitorEvent;
} // namespace db

// The SQL monitor window: stops the program at each traced database call and shows it
// before it runs (the caller, the kind of event and the statement), and on request the
// rows the statement returns, paged by steps. A call traced while the window shows one
// opens a nested window above it.
class TFrmTraceOpts : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmTraceOpts(QWidget *owner = nullptr);
    ~TFrmTraceOpts() override;

    // Trace state and monitor.
    void SetTraceEnabled(bool On);
    void ApplyTraceEnable();
    void ReloadTraceFlags();
    void PauseMonitor();
    void ResumeMonitor();
    bool MayTrace() const;
    bool IsMonitorActive() const { return m_monitorActive; }
    bool TraceEnabled() const { return m_traceEnabled; }
    TraceSettings::TraceSet TraceSet() const { return m_traceSet; }
    int Level() const { return m_level; }

    // A traced call: ignored unless its kind is traced; shown here or in a nested window.
    void SQLMonitorSQL(const db::MonitorEvent &event);
    void SQLMonitorExecute(const db::MonitorEvent &event);
    // The caption and the event line for a call (also used by nested windows).
    static QString CaptionFor(const db::MonitorEvent &event, int level);

    // The work copy of the traced data set and its result area.
    db::DataSet *WorkDS() const { return m_workDS.get(); }
    bool ResultBound() const { return m_resultBound; }
    bool PrepareWorkDS();
    bool OpenWorkDS();
    void AfterOpenWorkDS();
    void CloseStatement();

    // Result grid.
    void ApplyGridSettings();
    void RefreshRecCount(int Rule);
    void SetRecCount(int N);
    int GetRecCount();
    void UpdatePageHints();
    void MoveWorkDS(int Distance);
    void ShowLastPage();
    void SetEOFState(bool Flag);
    void UpdateEndState();
    void UpdateRecordCount();
    void FitNumberColumn();
    void RestorePosition(int Column = -1);
    void AlignColumns();
    int GetFixedAlignValue(bool *ok = nullptr) const;
    void actListUpdate();
    void WaitThreadEnd();
    bool EndReached() const { return m_endReached; }
    // The copy stands on its last row, or beyond it.
    bool CopyAtEnd() const;
    bool StopFetch() const { return m_stopFetch; }
    bool IsFetching() const { return m_fetch != nullptr; }
    int StepPause() const { return m_stepPause; }
    int VisibleRows() const;

    QLabel *imgKind = nullptr;
    QLabel *pnlTxt = nullptr;
    QToolButton *btnClose = nullptr;
    QPlainTextEdit *memInfo1 = nullptr;
    QAction *actODACSettings = nullptr;
    QAction *actOpenWorkDS = nullptr;
    QFrame *pnlClient2 = nullptr;
    QTableView *DBGRD = nullptr;
    QToolButton *tlbtnClmnAlign = nullptr;
    QMenu *pmenuGrdResultAlign = nullptr;
    QAction *actGrdResultAlign = nullptr;
    QAction *actPriorPage = nullptr;
    QAction *actNextPage = nullptr;
    QAction *actCreateThreadFetch = nullptr;
    QAction *actCancelThreadFetch = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanels[3] = {nullptr, nullptr, nullptr};
    QSpinBox *spnedtRecCountOfFixed = nullptr;
    QToolButton *spdbtnGrdSettings = nullptr;
    QCheckBox *chkDebugOn = nullptr;
    QAction *actVerInfo = nullptr;
    QList<QAction *> AlignModes;   // the four width modes
    QList<QAction *> FixedWidths;  // the sub-items of the fixed width

    void menuitemGrdResultAlignClick(QAction *item);
    void actCreateThreadFetchExecute();
    void actCancelThreadFetchExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TThreadFetchLastPage;
    void createControls();
    QWidget *createStatementArea();
    QWidget *createResultArea();
    void createAlignMenu();
    void RestoreBounds();
    void SetMonitorActive(bool active);
    void chkDebugOnClick(bool checked);
    void applyTraceChain();
    bool handleGridKey(QKeyEvent *key);
    void saveBounds();

    bool m_traceEnabled = false;
    bool m_monitorActive = false;
    int m_pauseCount = 0;
    bool m_globLock = false;
    std::unique_ptr<db::DataSet> m_workDS;
    TWorkDSModel *m_model = nullptr;
    bool m_resultBound = false;
    int m_alignMode = 0;
    bool m_stopFetch = false;
    bool m_endReached = false;
    TThreadFetchLastPage *m_fetch = nullptr;
    int m_stepRule = 0;
    int m_stepPause = 0;
    TraceSettings::TraceSet m_traceSet = 0;
    int m_level = 1;
    QColor m_normalTextColour;
    int m_listenerId = -1;
    bool m_closing = false;
};
