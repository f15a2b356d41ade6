#include "uEditorSavepoint.h"

#include "session.h"

#include <QtCore/QLoggingCategory>

#include <atomic>
#include <utility>

Q_LOGGING_CATEGORY(lcEditorSavepoint, "kiv.editor.savepoint")

namespace {

// Editors open inside editors (a legal entity from a point of sale): each point has a
// name of its own.
QString nextName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("SP_EDITOR_%1").arg(++counter);
}

} // namespace

TEditorSavepoint::TEditorSavepoint() : m_name(nextName()) {}

void TEditorSavepoint::Take(db::Session *Session)
{
    m_session = Session;
    if (m_session)
        m_session->savepoint(m_name);
}

void TEditorSavepoint::Rollback()
{
    if (!m_session)
        return;
    db::Session *session = std::exchange(m_session, nullptr);
    session->rollbackToSavepoint(m_name);
    session->releaseSavepoint(m_name);
}

void TEditorSavepoint::Release()
{
    if (!m_session)
        return;
    db::Session *session = std::exchange(m_session, nullptr);
    try {
        session->releaseSavepoint(m_name);
    } catch (const db::Error &e) {
        // The point only marks where Cancel would go back to; what was written stays.
        qCInfo(lcEditorSavepoint) << "TEditorSavepoint::Release:" << e.message();
    }
}
