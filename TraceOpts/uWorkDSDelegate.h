#pragma once

#include <QtWidgets/QStyledItemDelegate>

// Draws the monitor grid's cells: a value's trailing blanks are marked with a silver
// box, so that "ab" and "ab  " can be told apart.
class TWorkDSDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The number of blanks a text ends in.
    static int TrailingBlanks(const QString &text);
};
