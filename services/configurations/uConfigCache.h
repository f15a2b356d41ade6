#pragma once

// The cache of exported parameter documents as the configurations window fills and
// clears it: one terminal's document exported and stored, cache states read and set,
// and the terminals of a configuration. Works on the window's session and schema.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace db {
class Query;
class Session;
}

class TConfigCache
{
public:
    // The cache states of a terminal's document.
    enum State { Current = 1, Stale = 2, None = 3 };

    TConfigCache(db::Session *Session, const QString &Schema);

    // Exports the terminal's parameter document through a work file of this process in
    // the temporary folder and stores it as the terminal's cached document, then commits. Any
    // failure rolls the session back and gives false; a terminal whose document is
    // current gets no new file, so it fails too.
    bool EditTemplateBLOB(int ConfigId, const QString &TerminalId, const QString &Caption);
    // Reads a terminal's state; the session is committed after the read.
    int IsCached(int ConfigId, const QString &TerminalId);
    void CachedStatus(int ConfigId, int TerminalId, int State);
    // (terminal, cache state) of the configuration's terminals in terminal order.
    QList<QPair<int, int>> GetTerminalGroupList(int ConfigId);
    // The configuration's terminals as the cache runs take them.
    QStringList TerminalsOf(int ConfigId);
    void DeleteTerminalCache(int ConfigId, int TerminalId);
    void DeleteGroupCache(int ConfigId);
    // After a saved body edit of the configurations: when only the terminal-group array
    // changed, the documents of the listed terminals (once per entry) become stale in
    // every configuration that has them; otherwise every current document of each
    // configuration. Nothing is committed.
    void MarkStaleAfterBodyEdit(const QList<int> &Configs, bool OnlyArrayChanged, const QList<qint32> &ChangedTerminals);

private:
    QString routine(const char *Name) const;
    // The cursor a function of the configuration returns.
    std::unique_ptr<db::Query> cursorOf(const char *Routine, const QString &Param, int ConfigId) const;

    db::Session *m_session;
    QString m_schema;
};
