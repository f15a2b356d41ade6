#pragma once

// What the array and table editor windows share: the inputs, the tool bar with the
// navigation, undo and view commands, the cell grid with a column description panel
// under it, the legend of group edits, the column widths, the colour of cells edited in
// a group edit and the enumeration picker of the edit buttons.

#include "uKivDlgBaseForm.h"

#include <QtCore/QList>
#include <QtGui/QColor>

class CellGrid;
class QLabel;
class QSplitter;
class QToolBar;
class TEditCells;

class TCellEditorForm : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TCellEditorForm(QWidget *parent, db::Session *session, const QString &schema);
    ~TCellEditorForm() override;

    // Inputs, set before exec().
    QList<int> GroupIds; // the templates (configurations) of a group edit; empty otherwise
    int VersionId = 0;
    int TemplateId = 0;
    int ConfigId = -1;
    int ParamId = 0;
    bool ReadOnly = false;
    bool ConfigMode = false;

    // Output: something was written.
    bool Saved = false;

    bool IsGroupMode() const { return !GroupIds.isEmpty(); }

    QAction *acFirstRow = nullptr;
    QAction *acPriorRow = nullptr;
    QAction *acNextRow = nullptr;
    QAction *acLastRow = nullptr;
    QAction *acFirstCol = nullptr;
    QAction *acPriorCol = nullptr;
    QAction *acNextCol = nullptr;
    QAction *acLastCol = nullptr;
    QAction *acIns = nullptr;
    QAction *acDel = nullptr;
    QAction *acUnDo = nullptr;
    QAction *acViewDesc = nullptr;
    QAction *acViewLegend = nullptr;

    CellGrid *Grid = nullptr;
    QToolBar *barArray = nullptr;
    QSplitter *Splitter = nullptr;
    QLabel *lbDesc = nullptr;
    QWidget *pnLegend = nullptr;

    // Sets the enabled state of the commands, as the idle handler does.
    virtual void UpdateActions();
    // OK: writes what the editor still holds and closes; nothing is committed. A write
    // that fails keeps the editor open.
    void accept() override;

    // The colour of cells edited in a group edit.
    static QColor EditedColor() { return QColor(0x80, 0xFF, 0x80); }

protected:
    QAction *AddAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut = {});
    // Shows the cells (after the form read them) with their columns, widths, read-only
    // state and the first column's description.
    void ShowCells(TEditCells *Cells);
    void SetColumnWidths();
    // Group edits only: the edited cells' colour.
    virtual QColor CellColor(int Row, int Col) const;
    virtual void EditButton(int Row, int Col) = 0;
    virtual void WriteCells() = 0;
    // The value picker of an enumeration cell.
    void PickItem(int Row, int Col);
    // A further editor of the same inputs, 30 pixels right of and below this one.
    void PlaceNested(TCellEditorForm *Nested, const QString &Caption) const;
    // Shows a nested editor modally; when it saved, so has this one, and the cell is
    // flagged edited.
    void RunNested(TCellEditorForm *Nested, int Row, int Col);
    QList<qint64> GroupTargets() const;
    void SelectCell(int Row, int Col);

    void FormCreate() override;
    void FormShow() override;
    void changeEvent(QEvent *e) override;

private:
    void CreateActions();
    void DropMissingTranslationMark();
};
