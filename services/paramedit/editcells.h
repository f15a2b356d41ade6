#pragma once

// What the array and the table editor share of their data: a grid of cells, each one
// parameter value with its type, read from the database and written back where it
// changed. A cell counts as changed when its shown text differs from the text it was
// read with, or when it is flagged edited (a picked value, a group-edit mark, a nested
// editor that saved).
//
// Group editing writes each changed cell to every template (configuration) of the group
// and first marks the cell in the session's group-edit list, so that the editors show
// it as edited until the session ends.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace db {
class DataSet;
class Session;
}

// A column of the grid: for an array the element parameter, for a table the head.
struct TEditColumn
{
    qint64 ParamId = 0; // array element; 0 for a table column
    QString Name;       // caption
    QString Desc;
    bool IsNested = false; // a nested array or table: its cells open a further editor
    bool IsEnum = false;   // values are picked, not typed
    int BaseType = 0;      // base-type key of the column's parameter type (4 Bool: check cells)
};

struct TEditCell
{
    qint64 CellId = -1;       // array: the cell's row id; table: the cell's parameter; -1 no cell
    qint64 ParamTypeId = -1;
    int BaseType = 0;         // 1 Int, 2 UInt, 3 Str, 4 Bool, 5 Bin
    int LenVal = 0;
    qint64 MinVal = 0;
    qint64 MaxVal = 0;
    qint64 DefinitionId = -1; // -1: no notation rules
    bool IsNested = false;
    bool IsEnum = false;
    QString Initial;      // the shown text as read
    QString InitialValue; // the stored value as read
    QString Text;         // the shown text now
    QString Value;        // the stored value to write (differs from Text for enumerations)
    bool Marked = false;  // written by a group edit earlier in this session
    bool Edited = false;
};

class TEditCells
{
public:
    TEditCells(const QString &Schema, db::Session *Session);
    virtual ~TEditCells();

    // The templates (configurations) of a group edit; empty otherwise.
    QList<qint64> GroupIds;
    bool IsGroupMode() const { return !GroupIds.isEmpty(); }

    const QList<TEditColumn> &Columns() const { return m_columns; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int RowCount() const { return static_cast<int>(m_cells.size()); }
    // A cell of the grid (columns from 0, without the row-number column); an empty cell
    // (CellId -1) outside the grid.
    const TEditCell &Cell(int Row, int Column) const;
    bool IsChanged(int Row, int Column) const;

    // A typed value: shown and stored alike.
    void SetValue(int Row, int Column, const QString &Value);
    // A value whose shown text differs from its stored form (a pick, a notation).
    void SetCell(int Row, int Column, const QString &Text, const QString &Value);
    void SetEdited(int Row, int Column);
    // Gives the cell the text and value it was read with.
    void Undo(int Row, int Column);

    bool Saved() const { return m_saved; }
    void SetSaved() { m_saved = true; }

protected:
    // Writes every changed cell that has an identifier: the group-edit mark first in
    // group mode, then the write routine once per target (the AVAL/AID pair plus
    // OwnerArg = the target). Nested cells are written by their own editors.
    void writeChanged(const QString &Routine, const QString &OwnerArg, const QList<qint64> &Targets,
                      const QString &MarkType);
    QVariant call(const QString &Routine, const QVariantMap &Args);
    // A call whose OUT values (and a function's RESULT) are wanted, by name.
    QVariantMap callForOut(const QString &Routine, const QVariantMap &Args, const QStringList &Outs);
    // The application version of a template, or of a configuration in configuration mode.
    qint64 ownerVersion(bool ConfigMode, qint64 Owner) const;
    TEditCell &cellRef(int Row, int Column);
    // Fills a cell from a record of the cells' view: in group mode a cell no group edit
    // has marked shows the default (DEFCELLVALUE, REALDEFCELLVALUE).
    void setCellFromRecord(TEditCell &Cell, const db::DataSet &Record) const;
    // The SQL that tells whether a cell (the column CellColumn) carries a group-edit mark.
    static QString markedSql(const QString &CellColumn);

    QString m_schema;
    db::Session *m_session;
    QList<TEditColumn> m_columns;
    QList<QList<TEditCell>> m_cells; // [row][column]
    bool m_saved = false;
};
