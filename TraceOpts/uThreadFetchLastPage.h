#pragma once

#include <QtCore/QObject>

class QTimer;
class TFrmTraceOpts;

// Walks the monitor window's work copy to its end by steps, with a pause between steps,
// while the window stays usable. The copy's rows come through the session's connection,
// which belongs to the user-interface thread, so the steps run there, each one from the
// event loop; the window stays responsive between them and a stop takes effect at once.
class TThreadFetchLastPage : public QObject
{
    Q_OBJECT
public:
    explicit TThreadFetchLastPage(TFrmTraceOpts *Window);

    bool Done() const { return m_done; }
    int StepSize() const { return m_stepSize; }
    // Stops the walk; the termination notice runs before this returns.
    void Stop();
    // One step: move by the step count, check the end, update the window.
    void Step();

    // Percent of the system's memory that is still available; 100 when unknown.
    static int AvailableMemoryPercent();

private:
    void Advance();
    void AfterStep();
    void ScheduleNext();
    void Finish();

    TFrmTraceOpts *m_window;
    QTimer *m_timer;
    bool m_done = false;
    bool m_terminated = false;
    bool m_endSeen = false;
    bool m_finished = false;
    int m_stepSize = 0;
    int m_target = 0;
    int m_pauseMs = 0;
    int m_savedColumn = -1;
};
