// Mouse handling of the grid: title buttons, column moves by dragging a title,
// automatic width, clicks in the fixed area and the data cells, the wheel.

#include "plusdbgrid_p.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"

#include "field.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

void TPlusDBGridCustom::DoTitleClick(int aCol, db::Field *field)
{
    bool internalEvent = true;
    if (d->titleGrid->OnBeforeTitleBtnClick)
        d->titleGrid->OnBeforeTitleBtnClick(this, aCol, field, internalEvent);
    if (internalEvent)
        pTitleBtnClick(this, aCol, field);
    // Raised even when the sort did not happen or was refused.
    if (d->titleGrid->OnAfterTitleBtnClick)
        d->titleGrid->OnAfterTitleBtnClick(this, aCol, field);
}

void TPlusDBGridCustom::pCheckTitleButton(int aCol, int aDepth, bool &enabled)
{
    Q_UNUSED(aDepth);
    enabled = true;
    TPlusDBColumn *column = Columns(aCol);
    if (!column) {
        enabled = false;
        return;
    }
    if (OnCheckButton)
        OnCheckButton(this, aCol, column->Field(), enabled);
}

void TPlusDBGridCustomPrivate::titlePress(QMouseEvent *event, int logical)
{
    if (logical < 0 || logical < fixedCols)
        return;
    pressPos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    movingColumn = logical;
    moveShown = false;
    if (!titleGrid->TitleButtons() || !q->isDataLinkActive())
        return;
    bool enabled = true;
    q->pCheckTitleButton(logical, 0, enabled);
    if (!enabled) {
        QApplication::beep();
        return;
    }
    tracking = true;
    trackedColumn = logical;
    trackPressed = true;
    header->viewport()->update();
}

void TPlusDBGridCustomPrivate::titleMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int over = header->logicalIndexAt(pos);
    const bool inTitle = header->rect().contains(pos);
    if (movingColumn >= 0 && (event->buttons() & Qt::LeftButton)) {
        const bool show = inTitle && over >= fixedCols && over != movingColumn && over >= 0;
        if (show && !movePicture) {
            movePicture = new QLabel(q);
            QPixmap picture(14, 14);
            picture.fill(q->palette().color(QPalette::Highlight));
            movePicture->setPixmap(picture);
            moveLabel = new QLabel(QLatin1Char(' ') + q->Columns(movingColumn)->Caption() + QLatin1Char(' '), q);
            moveLabel->setAutoFillBackground(true);
            moveLabel->setBackgroundRole(QPalette::Button);
        }
        if (movePicture) {
            const QPoint inGrid = header->mapTo(q, pos);
            movePicture->move(inGrid.x() - 7, header->height());
            moveLabel->move(inGrid.x() + 6, header->height() + 1);
            moveLabel->adjustSize();
            movePicture->setVisible(show);
            moveLabel->setVisible(show);
        }
        if (show)
            moveShown = true;
        header->setCursor(show ? Qt::BlankCursor : Qt::ArrowCursor);
    }
    if (tracking) {
        const bool pressed = inTitle && over == trackedColumn;
        if (pressed != trackPressed) {
            trackPressed = pressed;
            header->viewport()->update();
        }
    }
}

void TPlusDBGridCustomPrivate::stopTracking()
{
    if (!tracking)
        return;
    tracking = false;
    trackPressed = false;
    header->viewport()->update();
}

void TPlusDBGridCustomPrivate::titleRelease(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int over = header->logicalIndexAt(pos);
    const bool inTitle = header->rect().contains(pos);
    // Once the move picture showed, the press was a drag: it moves or does nothing, never sorts.
    const bool dragged = movingColumn >= 0 && moveShown;
    if (dragged && inTitle && over >= fixedCols && over >= 0 && over != movingColumn)
        q->moveColumn(movingColumn, over);
    if (tracking && !dragged && event->button() == Qt::LeftButton && over >= fixedCols) {
        const int column = trackedColumn;
        stopTracking();
        if (inTitle && over == column && q->isDataLinkActive() && column < q->ColumnsCount()) {
            if (autoSized)
                autoSized = false;
            else
                q->DoTitleClick(column, q->Columns(column)->Field());
        }
    }
    movingColumn = -1;
    moveShown = false;
    stopTracking();
    header->setCursor(Qt::ArrowCursor);
    delete movePicture;
    delete moveLabel;
    movePicture = nullptr;
    moveLabel = nullptr;
}

void TPlusDBGridCustomPrivate::autoWidth(int column, bool fromZero)
{
    TPlusDBColumn *target = q->Columns(column);
    if (!target)
        return;
    autoSized = true;
    int widest = fromZero ? 0 : target->Width();
    const int first = qMax(0, q->rowAt(0));
    int last = q->rowAt(q->viewport()->height() - 1);
    if (last < 0)
        last = model->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        widest = qMax(widest, q->fontMetrics().horizontalAdvance(q->cellText(row, column)));
    target->setKeptWidth(widest + q->fontMetrics().horizontalAdvance(QLatin1Char('W')));
}

void TPlusDBGridCustomPrivate::indicatorClick(int row)
{
    if (!isBrowsing() || row != currentRow())
        return;
    const TShortCut shortCut = mark->ShortCut();
    quint16 key = shortCut & 0xFF;
    TShiftState shift;
    shift.setFlag(Qt::ShiftModifier, shortCut & scShift);
    shift.setFlag(Qt::ControlModifier, shortCut & scCtrl);
    shift.setFlag(Qt::AltModifier, shortCut & scAlt);
    mark->setMouseFlag(true);
    try {
        q->MarkKeyDown(q, key, shift);
    } catch (...) {
        mark->setMouseFlag(false);
        throw;
    }
    mark->setMouseFlag(false);
}

void TPlusDBGridCustom::mousePressEvent(QMouseEvent *event)
{
    d->checkDataSetAlive();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() < d->fixedCols) {
        // A click in a fixed column moves the record and keeps the current column.
        if (isDataLinkActive())
            dataSet()->setRecNo(index.row() + 1);
        d->pressInFixed = true;
        setFocus();
        return;
    }
    QTableView::mousePressEvent(event);
    if (!d->multiSelect || event->button() != Qt::LeftButton || !index.isValid() || !isDataLinkActive())
        return;
    d->extending = false;
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        ToggleRowSelection();
        return;
    }
    d->selection.clear();
    d->selectionIndex.clear();
    if (d->clearSelection)
        ToggleRowSelection();
    viewport()->update();
}

void TPlusDBGridCustom::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (d->pressInFixed && event->button() == Qt::LeftButton && index.isValid() && index.column() < d->fixedCols)
        d->indicatorClick(index.row());
    d->pressInFixed = false;
    QTableView::mouseReleaseEvent(event);
}

void TPlusDBGridCustom::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.column() < d->fixedCols)
        return;
    QTableView::mouseDoubleClickEvent(event);
}

void TPlusDBGridCustom::wheelEvent(QWheelEvent *event)
{
    const bool down = event->angleDelta().y() < 0;
    bool handled = false;
    const TMouseWheelEvent &handler = down ? OnMouseWheelDown : OnMouseWheelUp;
    if (handler)
        handler(this, shiftStateOf(event->modifiers()), event->position().toPoint(), handled);
    if (!handled && isDataLinkActive())
        handled = dataSet()->moveBy(down ? 1 : -1) != 0;
    event->setAccepted(handled);
}
