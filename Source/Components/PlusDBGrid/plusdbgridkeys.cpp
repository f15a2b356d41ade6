// Key handling of the grid: the key pipeline, the dispatcher, column actions and the
// multi-selection of rows.

#include "plusdbgrid_p.h"

#include "uColumnView.h"
#include "uIncEdit.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridKeys.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSort.h"

#include "dialogs.h"
#include "error.h"
#include "field.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

namespace {

int qtKeyOf(quint16 key)
{
    switch (key) {
    case vk::Up: return Qt::Key_Up;
    case vk::Down: return Qt::Key_Down;
    case vk::Left: return Qt::Key_Left;
    case vk::Right: return Qt::Key_Right;
    case vk::Prior: return Qt::Key_PageUp;
    case vk::Next: return Qt::Key_PageDown;
    case vk::Home: return Qt::Key_Home;
    case vk::End: return Qt::Key_End;
    case vk::Tab: return Qt::Key_Tab;
    case vk::Escape: return Qt::Key_Escape;
    case vk::Return: return Qt::Key_Return;
    case vk::Insert: return Qt::Key_Insert;
    case vk::Delete: return Qt::Key_Delete;
    case vk::Space: return Qt::Key_Space;
    case vk::F2: return Qt::Key_F2;
    default: break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The pipeline

void TPlusDBGridCustom::keyPressEvent(QKeyEvent *event)
{
    d->checkDataSetAlive();
    quint16 key = virtualKeyOf(event);
    const TShiftState shift = shiftStateOf(event->modifiers());
    if (key != 0) {
        try {
            KeyDown(key, shift);
        } catch (const db::Error &error) {
            // The key came from the event loop: the user sees why it did nothing.
            win::Dialogs::instance().messageDlg(error.message(), win::MessageDlgType::Error,
                                                {win::DialogAnswer::Ok}, this);
        }
    }
    // Esc the grid has no use for while browsing goes on to the form, whose cancel
    // button or dialog answers it: a picker whose focus is its list closes on Esc.
    if (key == vk::Escape && event->modifiers() == Qt::NoModifier && !isIncEditVisible() && d->isBrowsing()) {
        event->ignore();
        return;
    }
    event->accept();
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint() && !shift.testFlag(Qt::ControlModifier) && OnKeyPress) {
        QChar character = text.at(0);
        OnKeyPress(this, character);
    }
}

void TPlusDBGridCustom::KeyDown(quint16 &key, TShiftState shift)
{
    if (shortCutMatches(d->search->ShortCut(), key, shift)) {
        fIncSearch();
        return;
    }
    MarkKeyDown(this, key, shift);
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    if (key == 0 || !isDataLinkActive())
        return;
    if (d->gridKeys(key, shift))
        return;
    const int qtKey = qtKeyOf(key);
    if (qtKey == 0)
        return;
    QKeyEvent forwarded(QEvent::KeyPress, qtKey, shift);
    QTableView::keyPressEvent(&forwarded);
}

void TPlusDBGridCustom::MarkKeyDown(QObject *sender, quint16 &key, TShiftState shift)
{
    if (isIncEditVisible())
        return;
    if (d->keys->OnBeforeKeyDown)
        d->keys->OnBeforeKeyDown(sender, key, shift);
    if (d->isBrowsing()) {
        d->viewColumns(key, shift);
        d->resizeColumns(key, shift);
        d->sortColumn(key, shift);
        d->viewAllFld(key, shift);
        d->markKeys(key, shift);
    }
    if (d->keys->OnAfterKeyDown)
        d->keys->OnAfterKeyDown(sender, key, shift);
}

// Step 4 of the pipeline; true when the key is done with.
bool TPlusDBGridCustomPrivate::gridKeys(quint16 &key, TShiftState shift)
{
    const bool rowSelect = options.testFlag(DBGridOption::dgRowSelect);
    db::DataSet *ds = q->dataSet();
    if (shift.testFlag(Qt::ControlModifier)) {
        switch (key) {
        case vk::Up: case vk::Down: case vk::Prior: case vk::Next: case vk::Home: case vk::End:
            clearMultiSelection();
            return false;
        case vk::Left:
            if (fixedCols > 0) {
                q->setSelectedIndex(q->fCalcLeftColumn());
                return true;
            }
            return false;
        case vk::Delete:
            ctrlDelete();
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case vk::Home:
        if (fixedCols > 0 && q->ColumnsCount() > 1 && !rowSelect) {
            q->setSelectedIndex(q->fCalcLeftColumn());
            return true;
        }
        if (q->ColumnsCount() <= 1 || rowSelect)
            clearMultiSelection();
        return false;
    case vk::End:
        if (q->ColumnsCount() <= 1 || rowSelect)
            clearMultiSelection();
        return false;
    case vk::Left:
        if (fixedCols > 0 && !rowSelect && q->SelectedIndex() <= q->fCalcLeftColumn())
            return true;
        if (rowSelect)
            clearMultiSelection();
        return false;
    case vk::Right:
        if (rowSelect)
            clearMultiSelection();
        return false;
    case vk::Up:
    case vk::Down:
        if (!isBrowsing())
            return false;
        if (key == vk::Down && !readOnly && ds->canModify() && options.testFlag(DBGridOption::dgEditing)
            && q->fEOF()) {
            ds->append();
            return true;
        }
        moveWithSelection(key == vk::Up ? -1 : 1, shift.testFlag(Qt::ShiftModifier));
        return true;
    case vk::Escape:
    case vk::Prior:
    case vk::Next:
        clearMultiSelection();
        return false;
    case vk::Insert:
        if (ds->canModify() && !readOnly && options.testFlag(DBGridOption::dgEditing))
            clearMultiSelection();
        return false;
    case vk::Tab: {
        const int col = q->SelectedIndex();
        const bool back = shift.testFlag(Qt::ShiftModifier);
        if (multiSelect && ((!back && col >= q->ColumnsCount() - 1) || (back && col <= fixedCols)))
            clearMultiSelection();
        return false;
    }
    default:
        return false;
    }
}

void TPlusDBGridCustomPrivate::ctrlDelete()
{
    db::DataSet *ds = q->dataSet();
    if (readOnly || !ds->canModify() || ds->isEmpty() || !q->OnDeleteRecord)
        return;
    if (options.testFlag(DBGridOption::dgConfirmDelete)) {
        const QString question = selection.size() < 2 ? QObject::tr("Delete record?")
                                                       : QObject::tr("Delete all selected records?");
        const win::DialogAnswer answer = win::Dialogs::instance().messageDlg(
            question, win::MessageDlgType::Confirmation, {win::DialogAnswer::Yes, win::DialogAnswer::No}, q);
        if (answer != win::DialogAnswer::Yes)
            return;
    }
    if (selection.isEmpty()) {
        q->OnDeleteRecord(q);
        return;
    }
    const QList<db::Bookmark> rows = selection;
    selection.clear();
    selectionIndex.clear();
    for (const db::Bookmark &bookmark : rows) {
        if (!ds->bookmarkValid(bookmark))
            continue;
        ds->gotoBookmark(bookmark);
        q->OnDeleteRecord(q);
    }
    q->viewport()->update();
}

// ---------------------------------------------------------------------------
// Column actions

void TPlusDBGridCustomPrivate::viewColumns(quint16 key, TShiftState shift)
{
    if (!columnActions->ColumnRepresent() || !shortCutMatches(columnActions->ColRepShortCut(), key, shift)
        || columns.empty())
        return;
    bool canView = true;
    if (columnActions->OnViewColumns)
        columnActions->OnViewColumns(q, canView);
    if (canView)
        GetColumn(q, columnActions->OnChangeViewStateCol);
}

void TPlusDBGridCustomPrivate::resizeColumns(quint16 key, TShiftState shift)
{
    const bool alt = shift == Qt::AltModifier;
    const bool ctrlAlt = shift == (Qt::AltModifier | Qt::ControlModifier);
    if (!columnActions->ResizeEnable() || !(alt || ctrlAlt) || (key != vk::OemComma && key != vk::OemPeriod))
        return;
    bool canResize = true;
    if (columnActions->OnResizeColumns)
        columnActions->OnResizeColumns(q, canResize);
    if (!canResize)
        return;
    TPlusDBColumn *column = q->Columns(columnOfField(q->SelectedField()));
    if (!column || !column->CanResize())
        return;
    const bool down = key == vk::OemComma;
    int step = (down ? -2 : 2) * (ctrlAlt ? 10 : 1);
    if (columnActions->OnResizeEachCol)
        columnActions->OnResizeEachCol(q, column, down, ctrlAlt, step);
    column->setKeptWidth(column->Width() + step);
}

void TPlusDBGridCustomPrivate::sortColumn(quint16 key, TShiftState shift)
{
    if (!shortCutMatches(sort->ShortCut(), key, shift))
        return;
    db::Field *field = q->SelectedField();
    const int column = columnOfField(field);
    q->pTitleBtnClick(q, column, column >= 0 ? field : nullptr);
}

void TPlusDBGridCustomPrivate::viewAllFld(quint16 key, TShiftState shift)
{
    if (!columnActions->ViewFldEnable() || !shortCutMatches(columnActions->ViewFldShortCut(), key, shift))
        return;
    bool canView = true;
    if (columnActions->OnViewAllFld)
        columnActions->OnViewAllFld(q, canView);
    db::DataSet *ds = q->dataSet();
    if (!canView || !ds)
        return;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        db::Field *field = ds->field(i);
        const bool hasColumn = std::any_of(columns.begin(), columns.end(), [&](const auto &column) {
            return column->FieldName() == field->fieldName();
        });
        if (hasColumn)
            continue;
        bool canViewField = true;
        if (columnActions->OnViewEachFld)
            columnActions->OnViewEachFld(q, field, canViewField);
        if (!canViewField)
            continue;
        // Adding keeps the columns made from the fields as they are.
        defaultColumns = false;
        q->addColumn(field->fieldName());
    }
}

// ---------------------------------------------------------------------------
// Multi-selection

void TPlusDBGridCustomPrivate::clearMultiSelection()
{
    if (clearSelection) {
        selection.clear();
        selectionIndex.clear();
        q->viewport()->update();
        indicator->viewport()->update();
    }
    extending = false;
}

static void setRowSelected(TPlusDBGridCustomPrivate *d, bool selected)
{
    const db::Bookmark bookmark = d->q->dataSet()->bookmark();
    const bool present = d->selectionIndex.contains(bookmark.rowId);
    if (selected == present)
        return;
    if (selected) {
        d->selectionIndex.insert(bookmark.rowId, int(d->selection.size()));
        d->selection.append(bookmark);
        return;
    }
    const int at = d->selectionIndex.value(bookmark.rowId);
    d->selection.removeAt(at);
    d->selectionIndex.clear();
    for (int i = 0; i < d->selection.size(); ++i)
        d->selectionIndex.insert(d->selection.at(i).rowId, i);
}

void TPlusDBGridCustomPrivate::moveWithSelection(int distance, bool extend)
{
    db::DataSet *ds = q->dataSet();
    if (!multiSelect || !extend) {
        if (multiSelect)
            clearMultiSelection();
        ds->moveBy(distance);
        return;
    }
    const int current = ds->recNo();
    if (!extending) {
        anchorRecNo = current;
        setRowSelected(this, true);
        extending = true;
    }
    const bool towards = qAbs(current + distance - anchorRecNo) < qAbs(current - anchorRecNo);
    if (towards)
        setRowSelected(this, false);
    if (ds->moveBy(distance) != 0)
        setRowSelected(this, true);
    q->viewport()->update();
    indicator->viewport()->update();
}

void TPlusDBGridCustom::SelectAll()
{
    db::DataSet *ds = dataSet();
    if (!d->multiSelect || !isDataLinkActive() || ds->isEmpty())
        return;
    const db::Bookmark start = ds->bookmark();
    ds->disableControls();
    try {
        ds->first();
        while (!ds->isEof()) {
            setRowSelected(d.get(), true);
            ds->next();
        }
        if (ds->bookmarkValid(start))
            ds->gotoBookmark(start);
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    viewport()->update();
}

void TPlusDBGridCustom::UnselectAll()
{
    d->selection.clear();
    d->selectionIndex.clear();
    d->extending = false;
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TPlusDBGridCustom::ToggleRowSelection()
{
    if (!d->multiSelect || !fHasRecord())
        return;
    setRowSelected(d.get(), !fActiveRowSelected());
    viewport()->update();
}

int TPlusDBGridCustom::GetSelCount() const
{
    return d->multiSelect && isDataLinkActive() ? int(d->selection.size()) : 0;
}

void TPlusDBGridCustom::GotoSelection(int index)
{
    if (index >= 0 && index < GetSelCount())
        dataSet()->gotoBookmark(d->selection.at(index));
}

bool TPlusDBGridCustom::fActiveRowSelected() const
{
    return fHasRecord() && d->selectionIndex.contains(dataSet()->bookmark().rowId);
}

bool TPlusDBGridCustom::isRowSelected(int row) const
{
    if (!d->multiSelect || d->selection.isEmpty() || !isDataLinkActive())
        return false;
    if (row == d->currentRow())
        return fActiveRowSelected();
    const GridRow &data = d->reader.row(row);
    return data.valid && d->selectionIndex.contains(data.rowId);
}

void TPlusDBGridCustom::DisableScroll()
{
    ++d->scrollLock;
}

void TPlusDBGridCustom::EnableScroll()
{
    if (d->scrollLock == 0)
        return;
    if (--d->scrollLock == 0)
        d->recordChanged();
}

bool TPlusDBGridCustom::ScrollDisabled() const
{
    return d->scrollLock > 0;
}

QModelIndex TPlusDBGridCustom::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // The cursor never enters the fixed columns.
    if (next.isValid() && next.column() < d->fixedCols)
        next = d->model->index(next.row(), fCalcLeftColumn());
    return next;
}
