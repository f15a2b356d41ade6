#pragma once

// The point an editor's Cancel goes back to. Every open service shares the host's one
// transaction, which may hold work the operator was already told about (a deletion in a
// list, saved only when the service closes): an editor that rolled the whole session
// back would bring that work back. The editor takes this point when it opens and, on
// Cancel, undoes only what was written since; a commit of its own ends the point, so
// the editor takes it again after saving.

#include <QtCore/QString>

namespace db {
class Session;
}

class TEditorSavepoint
{
public:
    TEditorSavepoint();

    // Sets the point at the session's present state (again, after a commit).
    void Take(db::Session *Session);
    // Undoes what the session was given since the point and drops the point.
    void Rollback();
    // Keeps what was written since the point and drops the point.
    void Release();
    // The session committed or rolled back: the point went with its transaction.
    void Ended() { m_session = nullptr; }
    bool IsTaken() const { return m_session != nullptr; }

private:
    QString m_name;
    db::Session *m_session = nullptr;
};
