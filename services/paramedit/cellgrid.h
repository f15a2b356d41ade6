#pragma once

// The grid of the array and table editors, a view of the editor's cells (TEditCells):
// column 0 numbers the rows, columns 1 to N are cells of four kinds, decided by their
// column: plain text edited in place, check boxes, enumerations and nested arrays or
// tables with an edit button. Plain cells convert and check what the user types against
// their rules when the in-place editor closes; a typed key passes the cell's key filter
// first. Cells may be painted in colours of the form's choosing.

#include "celldata.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtWidgets/QTableWidget>

#include <functional>

class TEditCells;
struct TEditColumn;

enum class TCellKind {
    Plain,  // in-place text editor
    Check,  // a check box, no text
    Enum,   // read-only text; an edit button opens the value picker
    Nested, // "<ТАБЛИЦА>"; an edit button opens a further editor
};

class CellGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit CellGrid(QWidget *parent = nullptr);
    ~CellGrid() override;

    // The cells shown (borrowed), and where the rules of a definition come from.
    void SetCells(TEditCells *Cells, std::function<TParamConfArr(qint64 DefinitionId)> Definitions);
    TEditCells *Cells() const { return m_cells; }
    // Builds the columns and rows from the cells again (after a reload).
    void Refresh();
    void SetReadOnly(bool ReadOnly);
    bool IsReadOnly() const { return m_readOnly; }

    // Grid columns: 1 to N are the cells' columns 0 to N-1.
    TCellKind Kind(int Col) const;
    TRecCellDefine Define(int Row, int Col);

    // Ends the in-place editor as leaving the cell does; Enter as the Enter key does.
    // An edit that cannot be stored goes to OnError; the cell keeps its value.
    void EditCell(int Row, int Col, const QString &Text, bool Enter = false);
    void ToggleCheck(int Row, int Col);
    // A picked or otherwise set value: shown Text, stored Value, flagged edited.
    void SetPicked(int Row, int Col, const QString &Text, const QString &Value);
    void SetEdited(int Row, int Col);
    bool CanUndo(int Row, int Col) const;
    void Undo(int Row, int Col);

    // Longest text of a grid column's cells, for the column widths.
    int LongestText(int Col) const;
    // Whether a grid column's cells have an edit button.
    bool HasButton(int Col) const;
    // The place of a cell's edit button, in viewport coordinates.
    QRect ButtonRect(int Row, int Col) const;

    // The edit button of an enumeration or nested cell was clicked.
    std::function<void(int Row, int Col)> OnEditButton;
    // The colour of a cell, or an invalid colour for the default.
    std::function<QColor(int Row, int Col)> OnCellColor;
    // An edit that could not be stored.
    std::function<void(const std::exception &)> OnError;
    // A cell of another column became current.
    std::function<void(int Col)> OnColumnChanged;

    // Ctrl+C keeps its text here as well, for Ctrl+V with an empty clipboard.
    QString KeptText;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    class Delegate;
    friend class Delegate;
    void ShowCell(int Row, int Col);

    TEditCells *m_cells = nullptr;
    std::function<TParamConfArr(qint64)> m_definitions;
    QHash<qint64, TParamConfArr> m_defCache;
    bool m_readOnly = false;
};
