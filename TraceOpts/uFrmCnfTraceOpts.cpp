/*
 * Shows the trace switches held by TraceSettings and writes them back only when ApplyChanges is
 * called. OK and Cancel just close the window with accept or reject, so the caller has to run
 * ApplyChanges after an accepted dialog. Trace flags go another way: a button opens
 * EditTraceFlags, and here the flags are only read and compared with the value taken at
 * construction. The monitor and the result pointer are optional and are checked before use.
 */
#include "uFrmCnfTraceOpts.h"
#include "uTraceOptsTexts.h"

#include "uFrmFileVerInfo.h"
#include "uFrmODACSettings.h"
#include "uFrmTraceOpts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFrmCnfTraceOpts::TFrmCnfTraceOpts(QWidget *owner, int *ResultPtr, TFrmTraceOpts *Monitor)
    : QDialog(owner), m_result(ResultPtr), m_monitor(Monitor)
{
    setWindowTitle(QStringLiteral("Debugger (") + TraceSettings::GetTraceShortCut().toString(QKeySequence::NativeText)
                   + u')');
    createControls();
    // Taken before the flags button can be used, as the base that ApplyChanges compares with.
    m_flagsAtStart = TraceSettings::ReadTraceFlags();
    if (m_result)
        *m_result = 0;
    else
        grbxExtResult->hide();
    LoadState();
    adjustSize();
}

void TFrmCnfTraceOpts::createControls()
{
    chkDebug = new QCheckBox(QStringLiteral("ODAC Debug"), this);
    chkDebug->setToolTip(TraceText(QStringLiteral("Сойство \"Debug\" компонентов ODAC")));
    btnSettingsTraceFlags = new QPushButton(TraceText(QStringLiteral("Настройки")), this);
    btnSettingsTraceFlags->setToolTip(TraceText(QStringLiteral("Настройки \"Trace flags\"")));
    chkBeforeReport = new QCheckBox(TraceText(QStringLiteral("Перед отчетом")), this);
    chkBeforeReport->setToolTip(TraceText(QStringLiteral("Возможность переопределить перед формированием отчета")));
    grbxExtResult = new QGroupBox(this);
    chkCancelRep = new QCheckBox(TraceText(QStringLiteral("Отменить отчет")), grbxExtResult);
    (new QVBoxLayout(grbxExtResult))->addWidget(chkCancelRep);
    btnOK = new QPushButton(TraceText(QStringLiteral("    ОК")), this);
    btnOK->setToolTip(TraceText(QStringLiteral("Применить")));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(TraceText(QStringLiteral(" Отмена")), this);
    btnCancel->setToolTip(TraceText(QStringLiteral("Отменить")));

    auto *debugRow = new QHBoxLayout;
    debugRow->addWidget(chkDebug);
    debugRow->addWidget(btnSettingsTraceFlags);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(debugRow);
    layout->addWidget(chkBeforeReport);
    layout->addWidget(grbxExtResult);
    layout->addLayout(buttons);

    for (QCheckBox *box : {chkDebug, chkBeforeReport, chkCancelRep})
        box->installEventFilter(this);
    // The call has to stand left of ||: the other way round, a true m_flagsEdited would
    // short-circuit and the editor would not open a second time.
    connect(btnSettingsTraceFlags, &QPushButton::clicked, this, [this] { m_flagsEdited = EditTraceFlags(this) || m_flagsEdited; });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *versionKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(versionKey, &QShortcut::activated, this, [this] { ShowFileVerInfo(this); });
}

void TFrmCnfTraceOpts::showEvent(QShowEvent *event)
{
    // Each show reloads the two switches, so ticks left from a cancelled showing are dropped;
    // chkCancelRep and m_flagsEdited keep their state.
    LoadState();
    QDialog::showEvent(event);
}

void TFrmCnfTraceOpts::LoadState()
{
    const bool can = TraceSettings::GetCan();
    chkDebug->setChecked(TraceSettings::IsTraceEnable());
    chkBeforeReport->setChecked(TraceSettings::IsBeforeReport());
    chkDebug->setEnabled(can);
    chkBeforeReport->setEnabled(can);
}

bool TFrmCnfTraceOpts::ApplyChanges()
{
    bool changed = false;
    // An edit that ends where it began does not count: flags 5 changed to 7 and back to 5 compare
    // equal, and the monitor is not asked to reload.
    if (m_flagsEdited && TraceSettings::ReadTraceFlags() != m_flagsAtStart) {
        changed = true;
        if (m_monitor)
            m_monitor->ReloadTraceFlags();
    }
    if (chkDebug->isChecked() != TraceSettings::IsTraceEnable()) {
        changed = true;
        // Stored before the monitor is told, because ApplyTraceEnable is passed no value.
        TraceSettings::SetTraceEnable(chkDebug->isChecked());
        if (m_monitor)
            m_monitor->ApplyTraceEnable();
    }
    if (chkBeforeReport->isChecked() != TraceSettings::IsBeforeReport()) {
        changed = true;
        TraceSettings::SetBeforeReport(chkBeforeReport->isChecked());
    }
    // With the dialog already closed, isVisible would be false for the group in any case; isHidden
    // still tells whether the constructor hid it for want of a result pointer.
    if (!grbxExtResult->isHidden() && chkCancelRep->isChecked()) {
        changed = true;
        if (m_result)
            *m_result = 2;
    }
    return changed;
}

bool TFrmCnfTraceOpts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key, Enter the keypad one. The true result ends handling here, so
        // neither the check box nor QDialog sees the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
