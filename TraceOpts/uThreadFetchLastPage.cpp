/*
 * Moves the window's data set forward in steps driven by a single-shot timer: Step advances,
 * refreshes the window, and then either arms the timer again or ends the walk. Step size and pause
 * are read again from the window after each step, so changed settings apply while the walk runs.
 * Stop and the ending paths of Step meet in Finish, which restores the grid position, detaches
 * from the window and schedules the deletion.
 */
#include "uThreadFetchLastPage.h"
#include "uTraceOptsTexts.h"

#include "dataset.h"
#include "dialogs.h"
#include "uFrmTraceOpts.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

namespace {

constexpr int MemoryWarningPercent = 70;

// A value of /proc/meminfo in kB; -1 when absent.
qint64 memInfoValue(const QByteArray &text, const QByteArray &key)
{
    // The colon keeps a key from matching a longer name that starts with it. From "MemTotal:
    // 16000 kB" the part after the colon is trimmed and cut at the first blank, leaving 16000.
    const int at = text.indexOf(key + ':');
    if (at < 0)
        return -1;
    const int end = text.indexOf('\n', at);
    return text.mid(at + key.size() + 1, end - at - key.size() - 1).trimmed().split(' ').value(0).toLongLong();
}

} // namespace

TThreadFetchLastPage::TThreadFetchLastPage(TFrmTraceOpts *Window)
    : QObject(Window), m_window(Window), m_timer(new QTimer(this))
{
    m_stepSize = m_window->GetRecCount();
    m_pauseMs = m_window->StepPause();
    m_savedColumn = m_window->DBGRD->currentIndex().column();
    m_target = m_window->WorkDS()->recNo();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TThreadFetchLastPage::Step);
    // A zero delay leaves the first step to the event loop, so the constructor has returned before
    // Step or Finish can run.
    m_timer->start(0);
}

int TThreadFetchLastPage::AvailableMemoryPercent()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 100;
    const QByteArray text = file.readAll();
    const qint64 total = memInfoValue(text, "MemTotal");
    const qint64 available = memInfoValue(text, "MemAvailable");
    // 4000 kB available of 16000 gives 25. Unknown figures give 100, which keeps AfterStep from
    // warning, and the test of total avoids a division by zero.
    return total > 0 && available >= 0 ? int(available * 100 / total) : 100;
}

void TThreadFetchLastPage::Step()
{
    // The stop flag and the window's visibility may have changed while the timer was pending.
    if (m_window->StopFetch() || !m_window->isVisible()) {
        Finish();
        return;
    }
    db::DataSet *copy = m_window->WorkDS();
    // Both paths below enable the controls again before they update the window: the error path
    // before Finish, the normal one before the end check.
    copy->disableControls();
    try {
        Advance();
    } catch (const std::exception &e) {
        // Steps run from the event loop, which no exception may cross.
        copy->enableControls();
        // Ending the walk first means that the timer is off and the window no longer points here
        // while the message box runs its own event loop.
        Finish();
        win::Dialogs::instance().messageDlg(QStringLiteral("TThreadFetchLastPage.Step: ") + QString::fromUtf8(e.what()),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, m_window);
        return;
    }
    copy->enableControls();
    m_endSeen = m_window->EndReached() || m_window->CopyAtEnd();
    if (m_window->CopyAtEnd())
        m_window->SetEOFState(true);
    AfterStep();
    m_done = m_endSeen;
    ScheduleNext();
}

void TThreadFetchLastPage::Advance()
{
    db::DataSet *copy = m_window->WorkDS();
    m_target += m_stepSize;
    // Landing exactly on the target means a full step was made. With the target at 125 and only
    // 110 rows that cannot happen, and the walk is marked as terminated.
    copy->setRecNo(m_target);
    if (copy->recNo() == m_target)
        return;
    // The copy ended before the target: show its last page, positioned at its end.
    if (copy->recNo() < m_target && copy->recNo() < copy->recordCount()) {
        // Going back a page and then forward again brings the last page into view: with 110 rows
        // and 20 visible, to row 90 and on to 110. The lower bound of 1 serves sets shorter than a
        // page.
        copy->setRecNo(qMax(1, copy->recordCount() - m_window->VisibleRows()));
        copy->moveBy(m_window->VisibleRows());
    }
    m_terminated = true;
}

void TThreadFetchLastPage::AfterStep()
{
    // Without a pause the position is left alone between steps and restored in Finish.
    if (m_pauseMs > 0)
        m_window->RestorePosition(m_savedColumn);
    m_window->UpdateRecordCount();
    m_stepSize = m_window->GetRecCount();
    m_pauseMs = m_window->StepPause();
    const int available = AvailableMemoryPercent();
    if (available < MemoryWarningPercent) {
        m_window->StatusPanels[2]->setText(TraceText(QStringLiteral("Расход виртуальной памяти: %1%. Остановись пока не поздно!"))
                                               .arg(100 - available));
        // Walk on within the rows already fetched, fetching no more.
        db::DataSet *copy = m_window->WorkDS();
        // The record count is used as the limit only when everything is fetched; otherwise the
        // current row is the limit and the step becomes 0. With all 1000 rows fetched, a step of
        // 25 from row 990 shrinks to 10.
        const int fetched = copy->isAllFetched() ? copy->recordCount() : copy->recNo();
        if (copy->recNo() + m_stepSize > fetched)
            m_stepSize = qMax(0, fetched - copy->recNo());
    }
}

void TThreadFetchLastPage::ScheduleNext()
{
    // A step of 0 must end the walk, or the timer would keep firing without the copy moving.
    if (m_done || m_terminated || m_window->StopFetch() || !m_window->isVisible() || m_stepSize <= 0) {
        Finish();
        return;
    }
    m_timer->start(m_pauseMs);
}

void TThreadFetchLastPage::Stop()
{
    m_timer->stop();
    Finish();
}

void TThreadFetchLastPage::Finish()
{
    // A second call does nothing, so the window is updated and the deletion scheduled just once.
    if (m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    m_window->RestorePosition(m_savedColumn);
    // The window forgets the walker; it is freed once control returns to the event loop.
    m_window->m_fetch = nullptr;
    m_window->actListUpdate();
    deleteLater();
}
