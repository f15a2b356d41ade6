/*
 * Takes a snapshot of a configuration's terminals through a stored procedure and compares two such
 * snapshots value by value. Read turns each cursor row into one entry and keeps the two key
 * numbers apart from the descriptive columns. Changed pairs the entries of two snapshots by
 * TerminalGroupId and their fields by name, then collects the TerminalId of the earlier entry
 * wherever a value differs. Both work on plain lists, so the two snapshots stay independent of the
 * session once they are read.
 */
#include "uTerminalGroupDescr.h"

#include "field.h"
#include "query.h"
#include "storedproc.h"

namespace {

const QString s_idField = QStringLiteral("terminalidfield");
const QString s_groupField = QStringLiteral("terminalgroupid");

// The pointer leads into List and holds only while that list is unchanged; of several entries with
// one group number the first is taken.
const TTerminalGroupDescr *groupOf(const QList<TTerminalGroupDescr> &List, qint32 GroupId)
{
    for (const TTerminalGroupDescr &d : List)
        if (d.TerminalGroupId == GroupId)
            return &d;
    return nullptr;
}

const QPair<QString, QString> *fieldOf(const TTerminalGroupDescr &Descr, const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return nullptr;
    for (const auto &f : Descr.Fields)
        if (f.first.compare(Name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace

QList<TTerminalGroupDescr> TTerminalGroupDescr::Read(db::Session *Session, const QString &Schema, qint32 ConfigId)
{
    db::StoredProc proc(Session);
    proc.setStoredProcName(Schema + QStringLiteral(".PCK_TERMINALCONFIG.f_GetTerminalGroupDescr"));
    proc.prepare();
    proc.setParamValue(QStringLiteral("AConfig"), ConfigId);
    proc.execProc();
    std::unique_ptr<db::Query> rows = proc.cursor(QStringLiteral("RESULT"));
    QList<TTerminalGroupDescr> list;
    QString terminalField;
    for (rows->first(); !rows->isEof(); rows->next()) {
        // The first row names the column that holds the terminal.
        if (terminalField.isEmpty())
            terminalField = rows->value(s_idField).toString().trimmed().toLower();
        TTerminalGroupDescr d;
        // The column is known only at run time, so its name is kept for the later rows and also
        // keeps that column out of Fields below.
        d.TerminalId = rows->value(terminalField).toInt();
        d.TerminalGroupId = rows->value(s_groupField).toInt();
        for (int i = 0; i < rows->fieldCount(); ++i) {
            const QString name = rows->field(i)->fieldName().toLower();
            if (name != s_idField && name != terminalField && name != s_groupField)
                d.Fields.append({name, rows->field(i)->value().toString().trimmed()});
        }
        list << d;
    }
    return list;
}

QList<qint32> TTerminalGroupDescr::Changed(const QList<TTerminalGroupDescr> &Before, const QList<TTerminalGroupDescr> &After,
                                           const std::function<void(const QString &)> &Log)
{
    QList<qint32> changed;
    // Only the entries of Before are walked, so a terminal that appears only in After is neither
    // returned nor logged.
    for (qsizetype i = 0; i < Before.size(); ++i) {
        const TTerminalGroupDescr &before = Before.at(i);
        const TTerminalGroupDescr *after = groupOf(After, before.TerminalGroupId);
        if (!after) {
            Log(QStringLiteral("i: %1 После редактирования не нашел терминал в группе").arg(i));
            continue;
        }
        // Values were trimmed by Read, so "A " turned into "A" counts as no change, while "a"
        // turned into "A" does.
        for (const auto &field : before.Fields) {
            const auto *other = fieldOf(*after, field.first);
            if (!other)
                Log(QStringLiteral("i: %1 После редактирования не нашел значение поля %2").arg(i).arg(field.first));
            else if (other->second != field.second)
                changed << before.TerminalId;
        }
    }
    return changed;
}
