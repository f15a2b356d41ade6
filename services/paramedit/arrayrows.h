#pragma once

// The rows and cells of one array parameter of a template, as the array editor shows
// and changes them: every row operation and cell write goes to the database at once,
// inside a savepoint set by Open(), so that Cancel() undoes exactly this editor's work
// and leaves the rest of the caller's transaction alone.
//
// Group editing writes each changed cell to every template of GroupIds; the cells so
// written stay flagged (CellEdited) in the editor.

#include <QtCore/QList>
#include <QtCore/QString>

namespace db {
class Session;
}

struct TArrayColumn
{
    qint64 ParamId = 0;
    QString Name;
    QString Desc;
    bool IsArray = false; // a nested array: its cells open a further editor
};

struct TArrayCell
{
    qint64 CellId = -1;  // the cell's identifier; -1 when the row has no such cell
    QString Initial;     // the value when the rows were last read
    QString Value;       // the value to write
    bool Edited = false; // changed by the user (or written in a group edit)
};

class TArrayRows
{
public:
    TArrayRows(const QString &Schema, db::Session *Session);

    // Set before Open().
    qint64 ParamId = 0;
    qint64 TemplateId = 0;
    qint64 ParLink = -1; // the link of the outer row for a nested array
    QList<qint64> GroupIds;

    // Sets the savepoint and reads the columns and rows.
    void Open();
    void Reload();
    // Undoes every write since Open() and clears Saved.
    void Cancel();
    QString SavepointName() const;

    const QList<TArrayColumn> &Columns() const { return m_columns; }
    int RowCount() const { return static_cast<int>(m_rowLinks.size()); }
    qint64 RowLink(int Row) const { return m_rowLinks.value(Row, -1); }
    const TArrayCell &Cell(int Row, int Column) const;
    bool IsChanged(int Row, int Column) const;

    // Changes a cell in the editor; it reaches the database with SavePending().
    void SetValue(int Row, int Column, const QString &Value);
    void SetEdited(int Row, int Column) { cellRef(Row, Column).Edited = true; }
    // Writes every changed cell (to every template of a group edit).
    void SavePending();

    // Each saves the pending cells first, then changes the rows and reads them again.
    void InsertRow(int At);
    void DeleteRow(int Row);
    void MoveRow(int Row, int Shift);

    bool Saved() const { return m_saved; }
    void SetSaved() { m_saved = true; }

private:
    TArrayCell &cellRef(int Row, int Column);
    QVariant call(const QString &Routine, const QVariantMap &Args);
    void readColumns();
    void readRows();
    QList<qint64> targetTemplates() const;

    QString m_schema;
    db::Session *m_session;
    QList<TArrayColumn> m_columns;
    QList<qint64> m_rowLinks;
    QList<QList<TArrayCell>> m_cells; // [row][column]
    bool m_saved = false;
};
