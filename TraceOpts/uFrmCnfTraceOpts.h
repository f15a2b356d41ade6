#pragma once

#include "uSettingsFile.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TFrmTraceOpts;

// The debug options: tracing on or off, the options before a report, the trace flags,
// and (for a caller that passes a result variable) cancelling the report.
class TFrmCnfTraceOpts : public QDialog
{
    Q_OBJECT
public:
    // ResultPtr (may be null) is set to 0 now and to 2 when the report is cancelled.
    // Monitor (may be null) is told about changed flags and tracing.
    TFrmCnfTraceOpts(QWidget *owner, int *ResultPtr, TFrmTraceOpts *Monitor);

    void LoadState();
    // After OK: true when anything changed or the report is to be cancelled.
    bool ApplyChanges();

    QCheckBox *chkDebug = nullptr;
    QCheckBox *chkBeforeReport = nullptr;
    QPushButton *btnSettingsTraceFlags = nullptr;
    QGroupBox *grbxExtResult = nullptr;
    QCheckBox *chkCancelRep = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();

    int *m_result = nullptr;
    TFrmTraceOpts *m_monitor = nullptr;
    TraceSettings::TraceSet m_flagsAtStart = 0;
    bool m_flagsEdited = false;
};
