#pragma once

// The editor of one array parameter's value: a grid whose columns are the array's
// element parameters and whose rows are the array's rows. Every change reaches the
// database at once, inside a savepoint ("SP_ARRAY_" and the parameter) set when the
// editor is shown, so Cancel undoes exactly this editor's work; the caller commits or
// rolls back the rest. A rubber array lets the user insert, delete and move rows up to
// its maximum. A cell that is itself an array opens a further editor. In configuration
// mode a row of the version's conversion array is a terminal group: inserting one asks
// for its terminal.

#include "celleditorform.h"

#include <memory>

class TArrayRows;

class TfmArray : public TCellEditorForm
{
    Q_OBJECT
public:
    TfmArray(QWidget *parent, db::Session *session, const QString &schema);
    ~TfmArray() override;

    // Inputs besides the shared ones, set before exec().
    int ParLink = -1; // the row link of the outer row of a nested array
    int BuildId = 0;  // limits the terminal pickers to the build's models; 0 = none
    // Configuration mode: the grid column (2 or 3) of a conversion row's terminal; 0 none.
    int TerminalColumn = 0;

    QAction *acUp = nullptr;
    QAction *acDown = nullptr;

    // The rows as this editor shows them; null before the editor is shown.
    TArrayRows *Rows() const { return m_rows.get(); }
    // The row inserted last in this session until the user moves to another row; -1 none.
    int NewRow() const { return m_newRow; }
    // The colour of the cells of a row just inserted.
    static QColor NewRowColor() { return QColor(0xA8, 0xD3, 0xFF); }

    // Cancel: rolls back to the savepoint and closes.
    void reject() override;
    void UpdateActions() override;

    void InsertRow();
    void DeleteRow();
    void MoveRow(int Shift);

protected:
    void FormShow() override;
    QColor CellColor(int Row, int Col) const override;
    void EditButton(int Row, int Col) override;
    void WriteCells() override;

private:
    void LoadRows(int SelectRow);
    // Asks for a terminal not yet used by the array (the conversion array's insert);
    // empty when none was chosen.
    QString AskTerminal(bool ExcludeUsed);
    void OpenNested(int Row, int Col);

    std::unique_ptr<TArrayRows> m_rows;
    int m_newRow = -1;
};
