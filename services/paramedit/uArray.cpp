/*
 * Runs the array editor as a grid over a TArrayRows model that does the database work. Grid column
 * c stands for model column c - 1. FormShow() hands the inputs to the model and opens it;
 * UpdateActions() and WriteCells() allow for being called before that. Inserting, deleting and
 * moving a row go through the model, set Saved and then call LoadRows(), which reads the rows
 * again, selects one and updates the actions. These methods test their action first, so a disabled
 * action also blocks a direct call.
 */
#include "uArray.h"

#include "arrayrows.h"
#include "cellgrid.h"
#include "uKivDataModule.h"
#include "uSelectTerminal.h"
#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtGui/QAction>
#include <QtWidgets/QStyle>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QToolBar>

namespace {

const QString GroupCaption = QStringLiteral("Группа терминалов");

void showInformation(QWidget *parent, const char16_t *text)
{
    win::MessageRequest request;
    request.parent = parent;
    request.text = TranslatedOrSame(QString::fromUtf16(text));
    request.caption = TranslatedOrSame(GroupCaption);
    request.icon = win::MessageIcon::Information;
    win::Dialogs::instance().showMessage(request);
}

QList<qint32> terminalIds(const QString &commaText)
{
    QList<qint32> ids;
    // Parts that are no number or are negative are dropped without an error: "7, x, -2" gives only
    // 7.
    for (const QString &id : commaText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (bool ok = false; id.trimmed().toInt(&ok) >= 0 && ok)
            ids << id.trimmed().toInt();
    return ids;
}

} // namespace

TfmArray::TfmArray(QWidget *parent, db::Session *session, const QString &schema)
    : TCellEditorForm(parent, session, schema)
{
    setObjectName(QStringLiteral("fmArray"));
    acUp = AddAction(QStringLiteral("acUp"), QStringLiteral("Peremestit' stroku vverkh"));
    acDown = AddAction(QStringLiteral("acDown"), QStringLiteral("Peremestit' stroku vniz"));
    acUp->setData(-1);
    acDown->setData(1);
    acUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    acDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    barArray->insertActions(acUnDo, {acUp, acDown});
    connect(acIns, &QAction::triggered, this, [this] { guarded([this] { InsertRow(); }); });
    connect(acDel, &QAction::triggered, this, [this] { guarded([this] { DeleteRow(); }); });
    for (QAction *move : {acUp, acDown})
        connect(move, &QAction::triggered, this, [this, move] { guarded([&] { MoveRow(move->data().toInt()); }); });
    // A new row keeps its colour until the user goes to another row.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous && m_newRow >= 0 && row != m_newRow)
            m_newRow = -1;
    });
}

TfmArray::~TfmArray() = default;

void TfmArray::FormShow()
{
    TCellEditorForm::FormShow();
    m_rows = std::make_unique<TArrayRows>(FormShema(), FormSession());
    m_rows->ParamId = ParamId;
    m_rows->VersionId = VersionId;
    m_rows->TemplateId = TemplateId;
    m_rows->ConfigId = ConfigId;
    m_rows->ConfigMode = ConfigMode;
    m_rows->ParLink = ParLink;
    m_rows->GroupIds = GroupTargets();
    // Turns the grid column into the model's: 3 becomes 2, and 0, which means none, becomes -1.
    m_rows->TerminalColumn = TerminalColumn > 0 ? TerminalColumn - 1 : -1;
    m_rows->Open();
    if (!ReadOnly)
        m_rows->FillFixedRows();
    ShowCells(m_rows.get());
}

void TfmArray::LoadRows(int SelectRow)
{
    m_rows->Reload();
    Grid->Refresh();
    Grid->SetReadOnly(ReadOnly);
    SetColumnWidths();
    const int col = qMax(1, Grid->currentColumn());
    // The wanted row is clamped to what is left: after the last of four rows (row 3) is deleted,
    // row 2 is selected. An empty grid selects nothing.
    if (Grid->rowCount() > 0)
        SelectCell(qBound(0, SelectRow, Grid->rowCount() - 1), col);
    UpdateActions();
}

void TfmArray::UpdateActions()
{
    TCellEditorForm::UpdateActions();
    const bool rubber = m_rows && m_rows->IsRubber() && !ReadOnly;
    const int rows = Grid->rowCount();
    const int row = Grid->currentRow();
    // A maximum of -1 means no limit. With a maximum of 5, inserting is allowed at four rows and
    // blocked at five.
    acIns->setEnabled(rubber && (m_rows->MaxRows() == -1 || rows < m_rows->MaxRows()));
    acDel->setEnabled(rubber && rows > 0);
    acUp->setEnabled(rubber && rows >= 2 && row > 0);
    acDown->setEnabled(rubber && rows >= 2 && row >= 0 && row < rows - 1);
}

void TfmArray::InsertRow()
{
    if (!acIns->isEnabled())
        return;
    const int at = Grid->rowCount() == 0 ? 0 : Grid->currentRow() + 1;
    QString terminal;
    if (m_rows->IsConversionArray()) {
        // Pending cell edits are written before the picker opens, so they stay written even if no
        // terminal is chosen and the insert is dropped.
        m_rows->SavePending();
        terminal = AskTerminal(false);
        if (terminal.isEmpty()) {
            showInformation(this, u"Терминал не выбран");
            return;
        }
    }
    m_rows->InsertRow(at, terminal);
    Saved = true;
    LoadRows(at);
    // Set only after LoadRows(), because selecting a cell there fires currentCellChanged, whose
    // handler can clear the mark. The grid is then repainted, since CellColor() depends on this
    // value.
    m_newRow = at;
    Grid->viewport()->update();
}

void TfmArray::DeleteRow()
{
    if (!acDel->isEnabled())
        return;
    const int row = Grid->currentRow();
    m_rows->DeleteRow(row);
    Saved = true;
    LoadRows(row);
}

void TfmArray::MoveRow(int Shift)
{
    QAction *move = Shift < 0 ? acUp : acDown;
    if (!move->isEnabled())
        return;
    const int row = Grid->currentRow();
    m_rows->MoveRow(row, Shift);
    Saved = true;
    LoadRows(row + Shift);
}

QString TfmArray::AskTerminal(bool ExcludeUsed)
{
    std::unique_ptr<TfmSelectTerminal> picker(CreateForm<TfmSelectTerminal>(this, FormShema(), FormSession()));
    if (ExcludeUsed)
        picker->SetExcludedFilter(terminalIds(m_rows->UsedTerminals()), VersionId, BuildId);
    else
        picker->SetConfigFilter(ConfigId, VersionId, BuildId);
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted || picker->Result().isEmpty())
        return QString();
    return picker->Result().constFirst().toString();
}

QColor TfmArray::CellColor(int Row, int Col) const
{
    if (Row == m_newRow)
        return NewRowColor();
    return TCellEditorForm::CellColor(Row, Col);
}

void TfmArray::EditButton(int Row, int Col)
{
    const TEditCell &cell = m_rows->Cell(Row, Col - 1);
    // Nested cells are handled before ReadOnly is looked at, so an inner array can still be opened
    // for viewing; picking a terminal or an item needs a writable form.
    if (Grid->Kind(Col) == TCellKind::Nested) {
        OpenNested(Row, Col);
    } else if (!ReadOnly && m_rows->TerminalListType() >= 0 && cell.ParamTypeId == m_rows->TerminalListType()) {
        const QString terminal = AskTerminal(true);
        if (!terminal.isEmpty())
            Grid->SetPicked(Row, Col, terminal, terminal);
    } else if (!ReadOnly) {
        PickItem(Row, Col);
    }
    UpdateActions();
}

void TfmArray::OpenNested(int Row, int Col)
{
    const qint64 param = m_rows->Columns().at(Col - 1).ParamId;
    // In group mode a nested array of variable length is refused before any form is created.
    if (IsGroupMode() && dmKivDataModule()->IsRubberArray(FormSession(), FormShema(), int(param), VersionId)) {
        showInformation(this, u"Групповое редактирование таблиц переменной длины запрещено!");
        return;
    }
    std::unique_ptr<TfmArray> nested(CreateForm<TfmArray>(this, FormSession(), FormShema()));
    PlaceNested(nested.get(), QStringLiteral("Таблица\"%1\"").arg(Grid->horizontalHeaderItem(Col)->text()));
    nested->ParamId = int(param);
    // The link of the outer row tells the inner editor which row's array it shows, as the
    // parameter id is the same for the whole column.
    nested->ParLink = int(m_rows->RowLink(Row));
    RunNested(nested.get(), Row, Col);
}

void TfmArray::WriteCells()
{
    if (!m_rows)
        return;
    m_rows->SavePending();
    Saved = Saved || m_rows->Saved();
}

void TfmArray::reject()
{
    guarded([this] {
        if (m_rows)
            m_rows->Cancel();
        // Inserting, deleting and moving set Saved at once, so it has to be reset when Cancel()
        // undoes them.
        Saved = false;
    });
    TCellEditorForm::reject();
}
