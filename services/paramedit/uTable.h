#pragma once

// The editor of one table parameter's value: a grid of a fixed number of rows and
// columns in which every cell is a parameter of its own. Nothing is written until OK,
// which writes every changed cell inside the caller's open transaction; Cancel closes
// without writing. A cell that is itself a table opens a further editor, whose OK
// writes at once.

#include "celleditorform.h"

#include <memory>

class TTableCells;

class TfmTable : public TCellEditorForm
{
    Q_OBJECT
public:
    TfmTable(QWidget *parent, db::Session *session, const QString &schema);
    ~TfmTable() override;

    // The cells as this editor shows them; null before the editor is shown.
    TTableCells *Cells() const { return m_cells.get(); }

protected:
    void FormShow() override;
    void EditButton(int Row, int Col) override;
    void WriteCells() override;

private:
    void OpenNested(int Row, int Col);

    std::unique_ptr<TTableCells> m_cells;
};
