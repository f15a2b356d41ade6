#pragma once

// What the terminals of a configuration get from the version's terminal-group array,
// read before and after that array is edited, so that only the cached documents of the
// terminals whose values changed are marked stale.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>

namespace db {
class Session;
}

struct TTerminalGroupDescr
{
    qint32 TerminalId = 0;
    qint32 TerminalGroupId = 0;
    // (column name in lower case, value trimmed) of every descriptive column.
    QList<QPair<QString, QString>> Fields;

    // The snapshot of a configuration (pck_terminalConfig.f_GetTerminalGroupDescr).
    static QList<TTerminalGroupDescr> Read(db::Session *Session, const QString &Schema, qint32 ConfigId);
    // The terminals whose values differ between the two snapshots, in the order of
    // Before (a terminal once per changed field). Entries that cannot be matched are
    // told to Log and skipped.
    static QList<qint32> Changed(const QList<TTerminalGroupDescr> &Before, const QList<TTerminalGroupDescr> &After,
                                 const std::function<void(const QString &)> &Log);
};
