/*
 * Edits a table parameter as a grid whose cells are loaded and saved by a TTableCells object.
 * FormShow creates that object, gives it the ids that select the value, opens it and shows it in
 * the grid. EditButton either opens a nested TfmTable or an item picker, and WriteCells passes the
 * changes on to Save.
 */
#include "uTable.h"

#include "cellgrid.h"
#include "tablecells.h"
#include "uTranslationModule.h"


#include <QtGui/QAction>

TfmTable::TfmTable(QWidget *parent, db::Session *session, const QString &schema)
    : TCellEditorForm(parent, session, schema)
{
    setObjectName(QStringLiteral("fmTable"));
    // A table has a fixed number of rows.
    acIns->setVisible(false);
    acDel->setVisible(false);
    acIns->setEnabled(false);
    acDel->setEnabled(false);
}

TfmTable::~TfmTable() = default;

void TfmTable::FormShow()
{
    TCellEditorForm::FormShow();
    m_cells = std::make_unique<TTableCells>(FormShema(), FormSession());
    // The ids must all be set before Open, which is called on the finished set.
    m_cells->ParamId = ParamId;
    m_cells->VersionId = VersionId;
    m_cells->TemplateId = TemplateId;
    m_cells->ConfigId = ConfigId;
    m_cells->ConfigMode = ConfigMode;
    m_cells->GroupIds = GroupTargets();
    m_cells->Open();
    ShowCells(m_cells.get());
}

void TfmTable::EditButton(int Row, int Col)
{
    // A nested table can be opened even in a read-only editor, while picking an item cannot.
    if (Grid->Kind(Col) == TCellKind::Nested)
        OpenNested(Row, Col);
    else if (!ReadOnly)
        PickItem(Row, Col);
    UpdateActions();
}

void TfmTable::OpenNested(int Row, int Col)
{
    std::unique_ptr<TfmTable> nested(CreateForm<TfmTable>(this, FormSession(), FormShema()));
    PlaceNested(nested.get(), TranslatedOrSame(QStringLiteral("Таблица")) + QStringLiteral("\"")
                                  + Grid->horizontalHeaderItem(Col)->text() + QLatin1Char('"'));
    // The nested table's parameter id is taken from the cell to the left: a button in column 3
    // uses the CellId of column 2. A nested column can therefore not be the first one.
    nested->ParamId = int(m_cells->Cell(Row, Col - 1).CellId);
    RunNested(nested.get(), Row, Col);
}

void TfmTable::WriteCells()
{
    if (!m_cells)
        return;
    m_cells->Save();
    // Once true, Saved stays true, so a later save that wrote nothing does not hide an earlier
    // one.
    Saved = Saved || m_cells->Saved();
}
