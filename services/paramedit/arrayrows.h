#pragma once

// The rows and cells of one array parameter of a template or of a configuration, as the
// array editor shows and changes them: every row operation and cell write goes to the
// database at once, inside a savepoint set by Open(), so that Cancel() undoes exactly
// this editor's work and leaves the rest of the caller's transaction alone.
//
// In configuration mode one array of each version is the conversion array, whose rows
// are the configuration's terminal groups: a new row needs a terminal, and deleting a
// row removes its terminal's group.

#include "editcells.h"

class TArrayRows : public TEditCells
{
public:
    TArrayRows(const QString &Schema, db::Session *Session);

    // Set before Open().
    qint64 ParamId = 0;
    qint64 VersionId = 0; // 0: the version of the template or configuration
    qint64 TemplateId = 0;
    qint64 ConfigId = -1;
    bool ConfigMode = false;
    qint64 ParLink = -1; // the link of the outer row for a nested array
    // Configuration mode: the column (from 0) that holds a conversion row's terminal;
    // -1 finds it from the version's terminal column parameter.
    int TerminalColumn = -1;

    // Sets the savepoint and reads the head, the columns and the rows.
    void Open();
    void Reload();
    // Undoes every write since Open() and clears Saved.
    void Cancel();
    // A fixed array always shows its number of rows: the rows its owner lacks (one made
    // before the array had rows) are made with their defaults, after the savepoint, so
    // that Cancel undoes them. Not for a group edit.
    void FillFixedRows();
    QString SavepointName() const;

    // The head: a rubber array may change its rows up to MaxRows (-1: no maximum).
    bool IsRubber() const { return m_rubber; }
    int MaxRows() const { return m_maxRows; }
    bool CanInsert() const;
    bool CanDelete() const;
    bool CanMove(int Row, int Shift) const;
    bool IsConversionArray() const { return m_conversion; }

    qint64 RowLink(int Row) const { return m_rowLinks.value(Row, -1); }
    // The terminal of a conversion row (the text of the terminal column).
    QString RowTerminal(int Row) const;
    // The terminals of every conversion row, comma-separated; "-1" when none.
    QString UsedTerminals() const;
    // The terminal-list type of the version (-1 none): cells of that type hold a terminal.
    qint64 TerminalListType() const { return m_termListType; }

    // Writes every changed cell (to every template or configuration of a group edit).
    void SavePending();

    // Each saves the pending cells first, then changes the rows and reads them again.
    // A conversion row needs its terminal; without one nothing is created.
    void InsertRow(int At, const QString &TerminalId = QString());
    void DeleteRow(int Row);
    void MoveRow(int Row, int Shift);

private:
    struct Names;
    const Names &names() const;
    qint64 owner() const { return ConfigMode ? ConfigId : TemplateId; }
    QList<qint64> targets() const;
    void readHead();
    void readColumns();
    void readRows();
    void readCells(int Column);
    void bindTerminalGroups();
    void insertConversionRow(int At, const QString &TerminalId);

    QList<qint64> m_rowLinks;
    QList<qint64> m_rowGroups; // conversion rows: the terminal group of each row, -1 none
    bool m_rubber = false;
    int m_fixedRows = 0; // the row count of a fixed array
    int m_maxRows = -1;
    bool m_conversion = false;
    qint64 m_termListType = -1;
    qint64 m_termParam = -1;
};
