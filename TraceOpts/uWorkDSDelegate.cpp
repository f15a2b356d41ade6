/*
 * Paints a cell in the usual way, then covers the blanks at the end of its text with a grey box
 * placed by measuring the text in the cell's font.
 */
#include "uWorkDSDelegate.h"

#include <QtGui/QPainter>

void TWorkDSDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int blanks = TrailingBlanks(text);
    if (blanks == 0 || index.column() == 0)
        return;
    const QFontMetrics metrics(option.font);
    const int left = option.rect.left() + 3; // where the text starts in the cell
    const int end = metrics.horizontalAdvance(text) + left + 1;
    // With the cell's left edge at 100, a text 40 wide and two blanks of 4 each, end is 144 and
    // the box runs from 138 to 148.
    const QRect mark(QPoint(end - blanks * metrics.horizontalAdvance(u' ') + 2, option.rect.top() + 3),
                     QPoint(end + 4, option.rect.bottom()));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(192, 192, 192));
    // Clipped to the cell, since a text wider than its column would put the box over a neighbour.
    painter->drawRect(mark.intersected(option.rect));
    painter->restore();
}

int TWorkDSDelegate::TrailingBlanks(const QString &text)
{
    int n = 0;
    while (n < text.size() && text.at(text.size() - 1 - n) == u' ')
        ++n;
    return n;
}
