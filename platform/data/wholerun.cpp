#include "wholerun.h"

#include "engine_p.h"
#include "error.h"
#include "session_p.h"

#include <utility>

namespace db {

WholeRun::WholeRun(Session &session) : m_session(SessionPrivate::of(&session, QStringLiteral("WholeRun::WholeRun")))
{
    SessionPrivate *p = m_session;
    if (p->wholeRunDepth++ > 0)
        return;
    p->wholeRunFailed = false;
    p->wholeRunSavepoint.clear();
    // With nothing pending, undoing everything undoes only the run.
    if (p->engine->autoCommit() || !p->engine->hasPendingChanges())
        return;
    const QString name = QStringLiteral("kiv_run");
    try {
        p->engine->savepoint(name);
    } catch (const Error &e) {
        --p->wholeRunDepth;
        p->fail(e);
    }
    p->wholeRunSavepoint = name;
}

WholeRun::~WholeRun()
{
    SessionPrivate *p = m_session;
    if (--p->wholeRunDepth > 0)
        return;
    // What the run sent ahead runs now; a failure undoes the run, which its caller can
    // only learn from the log here: a run ends with a statement that waits for them.
    if (p->connected && !p->wholeRunFailed) {
        try {
            p->engine->flushWrites();
        } catch (const Error &e) {
            p->undoWholeRun();
            qWarning("WholeRun::~WholeRun: a statement of the run failed, and the run was undone: %s", e.what());
        }
    }
    p->wholeRunFailed = false;
    const QString name = std::exchange(p->wholeRunSavepoint, QString());
    if (name.isEmpty() || !p->connected)
        return;
    try {
        p->engine->releaseSavepointSoon(name);
    } catch (const Error &e) {
        p->connected = p->engine->isAlive();
        qWarning("WholeRun::~WholeRun: the run's savepoint was not released: %s", e.what());
    }
}

void SessionPrivate::undoWholeRun()
{
    if (wholeRunFailed)
        return;
    wholeRunFailed = true;
    try {
        if (wholeRunSavepoint.isEmpty()) {
            engine->rollback();
            engine->begin();
        } else {
            engine->rollbackToSavepoint(wholeRunSavepoint);
        }
    } catch (const Error &) {
        // The call's own error is the one to report; the undo failing too means the
        // connection is gone, which the next call reports.
        connected = engine->isAlive();
    }
}

} // namespace db
