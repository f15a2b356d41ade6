/*
 * Shows a TEditCells model in a table and carries the user's edits back to it. The model holds the
 * data, and the table's items are only a picture of it that ShowCell redraws after each change.
 * Typed text goes from the delegate's line editor to EditCell, which converts and checks it, while
 * checks are toggled by Space or a click and buttons are passed to OnEditButton. Methods here take
 * grid columns, where 0 is the row number, and subtract 1 to reach the model.
 */
#include "cellgrid.h"

#include "editcells.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyledItemDelegate>

namespace {

const QString NestedText = QStringLiteral("<ТАБЛИЦА>");
constexpr int ButtonWidth = 16;

bool isPlainKey(const QKeyEvent *e)
{
    // Shift is allowed, as it only makes capitals and signs. Arrows have no text, and Enter and
    // Backspace give control characters, so none of them counts as plain.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !e->text().isEmpty()
        && e->text().at(0).isPrint();
}

} // namespace

// Paints the cell colours and edit buttons, and filters what the in-place editor takes.
class CellGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(CellGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        auto *editor = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor) {
            const TRecCellDefine def = m_grid->Define(index.row(), index.column());
            const int max = ParamValue::maxLength(def.BaseType, def.LenVal);
            // Without a positive maximum the line editor keeps its own default limit.
            if (max > 0)
                editor->setMaxLength(max);
        }
        // Each editor starts afresh, so an Enter that ended an earlier edit does not mark this
        // one.
        m_enter = false;
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The item model is bypassed: EditCell stores the converted value and then redraws the
        // item from it.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_grid->EditCell(index.row(), index.column(), line->text(), m_enter);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The colour goes under the text and the button over it, so the base paint must stay
        // between them.
        if (index.column() > 0 && m_grid->OnCellColor) {
            const QColor color = m_grid->OnCellColor(index.row(), index.column());
            if (color.isValid())
                painter->fillRect(option.rect, color);
        }
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() > 0 && m_grid->HasButton(index.column())) {
            const QRect button = buttonRect(option.rect);
            // drawRect draws its outline one pixel past the width and height, so the frame is made
            // one smaller to stay inside the button.
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            painter->drawText(button, Qt::AlignCenter, QStringLiteral("..."));
        }
    }

    static QRect buttonRect(const QRect &cell)
    {
        // right() is the last pixel inside the cell: for a cell from 0 to 99 the button covers 84
        // to 99.
        return QRect(cell.right() - ButtonWidth + 1, cell.top(), ButtonWidth, cell.height());
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (editor && event->type() == QEvent::KeyPress && filterKey(editor, static_cast<QKeyEvent *>(event)))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // True when the key was handled here and must not reach the editor.
    bool filterKey(QLineEdit *editor, QKeyEvent *e) const
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Enter is only noted and still passed on, so that the base class commits the edit.
            // EditCell then flags the cell as edited even when its value is the same.
            m_enter = true;
            return false;
        }
        if (e->matches(QKeySequence::Copy)) {
            m_grid->KeptText = editor->selectedText();
            QGuiApplication::clipboard()->setText(m_grid->KeptText);
            return true;
        }
        if (e->matches(QKeySequence::Paste)) {
            const QString text = QGuiApplication::clipboard()->text();
            // Pasted text does not go through acceptsKey; it is checked when EditCell converts it.
            editor->insert(text.isEmpty() ? m_grid->KeptText : text);
            return true;
        }
        if (e->key() == Qt::Key_Backspace || !isPlainKey(e))
            return false;
        const QModelIndex index = m_grid->currentIndex();
        const TRecCellDefine def = m_grid->Define(index.row(), index.column());
        return !ParamValue::acceptsKey(def.Defs, def.BaseType, e->text().at(0));
    }

    CellGrid *m_grid;
    mutable bool m_enter = false;
};

CellGrid::CellGrid(QWidget *parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("Grid"));
    // The table does not own its delegate; the delegate's constructor makes the grid its parent,
    // which deletes it.
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    connect(this, &QTableWidget::currentCellChanged, this, [this](int, int col, int, int prevCol) {
        if (col != prevCol && col > 0 && OnColumnChanged)
            OnColumnChanged(col);
    });
}

CellGrid::~CellGrid() = default;

void CellGrid::SetCells(TEditCells *Cells, std::function<TParamConfArr(qint64)> Definitions)
{
    m_cells = Cells;
    m_definitions = std::move(Definitions);
    // The cached rules came from the previous Definitions function and must not outlive it.
    m_defCache.clear();
    Refresh();
}

// Rebuilds the whole table from the model: three model columns give four grid columns. Without
// cells only the number column is left.
void CellGrid::Refresh()
{
    const int columns = m_cells ? m_cells->ColumnCount() : 0;
    const int rows = m_cells ? m_cells->RowCount() : 0;
    setRowCount(0);
    setColumnCount(columns + 1);
    QStringList captions{QStringLiteral("#")};
    for (int c = 0; c < columns; ++c)
        captions << m_cells->Columns().at(c).Name;
    setHorizontalHeaderLabels(captions);
    setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setFlags(Qt::ItemIsEnabled);
        setItem(r, 0, number);
        for (int c = 1; c <= columns; ++c) {
            // ShowCell uses the item without a null check, so it must be in place first.
            setItem(r, c, new QTableWidgetItem);
            ShowCell(r, c);
        }
    }
}

TCellKind CellGrid::Kind(int Col) const
{
    if (!m_cells || Col < 1 || Col > m_cells->ColumnCount())
        return TCellKind::Plain;
    // The order decides: a nested column stays nested even if IsEnum is set, and an enumeration
    // over a Boolean type gets the picker, not a check.
    const TEditColumn &column = m_cells->Columns().at(Col - 1);
    if (column.IsNested)
        return TCellKind::Nested;
    if (column.IsEnum)
        return TCellKind::Enum;
    return column.BaseType == pbtBool ? TCellKind::Check : TCellKind::Plain;
}

bool CellGrid::HasButton(int Col) const
{
    const TCellKind kind = Kind(Col);
    // Nested tables keep their button when read-only, so they can still be opened, while the
    // picker, which only changes values, loses its button.
    return kind == TCellKind::Nested || (kind == TCellKind::Enum && !m_readOnly);
}

QRect CellGrid::ButtonRect(int Row, int Col) const
{
    return Delegate::buttonRect(visualItemRect(item(Row, Col)));
}

TRecCellDefine CellGrid::Define(int Row, int Col)
{
    const TEditCell &cell = m_cells->Cell(Row, Col - 1);
    // A negative id stands for a cell without a definition; its own type and limits still apply.
    if (cell.DefinitionId < 0 || !m_definitions)
        return CellDefine(cell, {});
    // Rules are asked for on each typed key, so they are loaded once per definition. The limits
    // are taken from the cell every time.
    auto found = m_defCache.find(cell.DefinitionId);
    if (found == m_defCache.end())
        found = m_defCache.insert(cell.DefinitionId, m_definitions(cell.DefinitionId));
    return CellDefine(cell, found.value());
}

// Puts the cell's current state on the screen.
void CellGrid::ShowCell(int Row, int Col)
{
    QTableWidgetItem *it = item(Row, Col);
    const TEditCell &cell = m_cells->Cell(Row, Col - 1);
    // Check cells do not get ItemIsUserCheckable, so Qt never flips them itself and each toggle
    // goes through ToggleCheck to the model.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (Kind(Col)) {
    case TCellKind::Check:
        it->setData(Qt::CheckStateRole, cell.Text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        break;
    case TCellKind::Nested:
        it->setText(NestedText);
        break;
    case TCellKind::Enum:
        it->setText(cell.Text);
        break;
    case TCellKind::Plain:
        it->setText(cell.Text);
        if (!m_readOnly)
            flags |= Qt::ItemIsEditable;
        break;
    }
    it->setFlags(flags);
}

void CellGrid::SetReadOnly(bool ReadOnly)
{
    m_readOnly = ReadOnly;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 1; c < columnCount(); ++c)
            ShowCell(r, c);
}

void CellGrid::EditCell(int Row, int Col, const QString &Text, bool Enter)
{
    if (m_readOnly || Kind(Col) != TCellKind::Plain)
        return;
    try {
        const TypedValue value = ConvertCellText(Define(Row, Col), Text);
        // The stored forms are compared, before SetCell overwrites the old one, so typing that
        // leads to the same stored value is no edit unless Enter confirmed it.
        const bool differs = value.stored != m_cells->Cell(Row, Col - 1).Value;
        m_cells->SetCell(Row, Col - 1, value.shown, value.stored);
        if (differs || Enter)
            m_cells->SetEdited(Row, Col - 1);
    } catch (const std::exception &e) {
        // If the conversion threw, the model still holds the old value, and redrawing from it
        // removes the rejected text before the error is reported.
        ShowCell(Row, Col);
        if (!OnError)
            throw;
        OnError(e);
        return;
    }
    ShowCell(Row, Col);
}

void CellGrid::ToggleCheck(int Row, int Col)
{
    if (m_readOnly || Kind(Col) != TCellKind::Check)
        return;
    // Any text other than "1" counts as unchecked, so its first toggle gives "1".
    const bool checked = m_cells->Cell(Row, Col - 1).Text == QLatin1String("1");
    m_cells->SetValue(Row, Col - 1, checked ? QStringLiteral("0") : QStringLiteral("1"));
    ShowCell(Row, Col);
}

void CellGrid::SetPicked(int Row, int Col, const QString &Text, const QString &Value)
{
    m_cells->SetCell(Row, Col - 1, Text, Value);
    SetEdited(Row, Col);
}

void CellGrid::SetEdited(int Row, int Col)
{
    m_cells->SetEdited(Row, Col - 1);
    ShowCell(Row, Col);
}

bool CellGrid::CanUndo(int Row, int Col) const
{
    // The bounds come before IsChanged because the current row and column are -1 when no cell is
    // current.
    return m_cells && Col > 0 && Row >= 0 && Row < rowCount() && Kind(Col) != TCellKind::Nested
        && m_cells->IsChanged(Row, Col - 1);
}

void CellGrid::Undo(int Row, int Col)
{
    if (!CanUndo(Row, Col))
        return;
    m_cells->Undo(Row, Col - 1);
    ShowCell(Row, Col);
}

// Counts the characters shown, not those stored: a nested cell counts as its fixed label, and a
// check cell as 0.
int CellGrid::LongestText(int Col) const
{
    qsizetype longest = 0;
    for (int r = 0; r < rowCount(); ++r)
        longest = qMax(longest, item(r, Col) ? item(r, Col)->text().size() : 0);
    return int(longest);
}

void CellGrid::keyPressEvent(QKeyEvent *e)
{
    // A check column takes no typed characters; Space toggles the check. Navigation,
    // Enter and Backspace pass.
    const int col = currentColumn();
    if (col > 0 && Kind(col) == TCellKind::Check && isPlainKey(e)) {
        if (e->key() == Qt::Key_Space)
            ToggleCheck(currentRow(), col);
        return;
    }
    QTableWidget::keyPressEvent(e);
}

void CellGrid::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    // The base class goes first, so the clicked cell is already current when the toggle or the
    // button callback runs.
    QTableWidget::mousePressEvent(e);
    if (!index.isValid() || index.column() == 0 || e->button() != Qt::LeftButton)
        return;
    // A click anywhere in a check cell toggles it, while a button cell reacts only within the
    // button's 16 pixels.
    if (Kind(index.column()) == TCellKind::Check)
        ToggleCheck(index.row(), index.column());
    else if (HasButton(index.column()) && OnEditButton
             && ButtonRect(index.row(), index.column()).contains(e->position().toPoint()))
        OnEditButton(index.row(), index.column());
}
