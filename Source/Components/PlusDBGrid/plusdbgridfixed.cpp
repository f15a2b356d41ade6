// Fixed columns: they stay at the left edge while the other columns scroll under them.
// The view lays every column out as usual; when it is scrolled sideways, the fixed
// columns are painted again at their unscrolled place, and points on them are mapped
// back to where the view has them.

#include "plusdbgrid_p.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

int TPlusDBGridCustomPrivate::pinnedWidth() const
{
    int width = 0;
    for (int col = 0; col < fixedCols && col < header->count(); ++col) {
        if (!header->isSectionHidden(col))
            width += header->sectionSize(col);
    }
    return width;
}

bool TPlusDBGridCustomPrivate::isPinning() const
{
    return fixedCols > 0 && header->offset() > 0;
}

int TPlusDBGridCustomPrivate::scrolledX(int x) const
{
    return isPinning() && x >= 0 && x < pinnedWidth() ? x - header->offset() : x;
}

void TPlusDBGridCustomPrivate::paintPinnedCells(QPainter *painter)
{
    const QRect area(0, 0, pinnedWidth(), q->viewport()->height());
    painter->fillRect(area, q->palette().color(QPalette::Base));
    const int rows = model->rowCount();
    const int first = q->rowAt(0);
    if (first < 0)
        return;
    QStyleOptionViewItem option;
    q->initViewItemOption(&option);
    for (int row = first; row < rows; ++row) {
        const int y = q->rowViewportPosition(row);
        if (y >= area.height())
            break;
        for (int col = 0; col < fixedCols && col < model->columnCount(); ++col) {
            if (q->isColumnHidden(col))
                continue;
            option.rect = QRect(header->sectionPosition(col), y, q->columnWidth(col), q->rowHeight(row));
            q->itemDelegate()->paint(painter, option, model->index(row, col));
        }
    }
}

void TPlusDBGridCustomPrivate::keepRightOfPinned(int column)
{
    if (fixedCols <= 0 || column < fixedCols)
        return;
    const int hidden = pinnedWidth() - q->columnViewportPosition(column);
    if (hidden > 0)
        q->horizontalScrollBar()->setValue(q->horizontalScrollBar()->value() - hidden);
}

QModelIndex TPlusDBGridCustom::indexAt(const QPoint &pos) const
{
    return QTableView::indexAt(QPoint(d->scrolledX(pos.x()), pos.y()));
}

QRect TPlusDBGridCustom::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    if (index.isValid() && index.column() < d->fixedCols && d->isPinning())
        rect.translate(horizontalHeader()->offset(), 0);
    return rect;
}

void TPlusDBGridCustom::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (index.isValid())
        d->keepRightOfPinned(index.column());
}

// ---------------------------------------------------------------------------
// Title row

bool PlusDBGridHeader::mouseEvent(QMouseEvent *event)
{
    TPlusDBGridCustomPrivate *d = m_grid->d.get();
    const QPointF pos = event->position();
    const bool onPinned = d->isPinning() && pos.x() >= 0 && pos.x() < d->pinnedWidth();
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        m_pinnedGesture = onPinned;
    // A drag that began on a pinned title stays in that title's coordinates to its end.
    const bool held = event->buttons() != Qt::NoButton || type == QEvent::MouseButtonRelease;
    const bool shift = held ? m_pinnedGesture : onPinned;
    if (type == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
        m_pinnedGesture = false;
    if (!shift)
        return QHeaderView::viewportEvent(event);
    QMouseEvent moved(type, QPointF(pos.x() - offset(), pos.y()), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    const bool result = QHeaderView::viewportEvent(&moved);
    event->setAccepted(moved.isAccepted());
    return result;
}

void PlusDBGridHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    TPlusDBGridCustomPrivate *d = m_grid->d.get();
    if (!d->isPinning())
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    for (int col = 0; col < d->fixedCols && col < count(); ++col) {
        if (!isSectionHidden(col))
            paintSection(&painter, QRect(sectionPosition(col), 0, sectionSize(col), viewport()->height()), col);
    }
}
