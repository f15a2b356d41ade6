#pragma once

// The state column of a service list (points of sale, terminals): each ISACTIVE value is
// drawn as a picture (active, inactive, any other state) in place of its number, and the
// legend under the list names the pictures. Only an operator with the right to work with
// inactive records sees the column and its legend; for the others it stays hidden, also
// when a saved layout brings it back, and the column chooser does not offer it.

#include <QtCore/QString>

class QColor;
class QIcon;
class QLabel;
class QPainter;
class QRect;
class QVariant;
class TPlusDBGrid;

class TServiceStateColumn
{
public:
    // The state image of an ISACTIVE value: 16 active, 17 inactive, 2 any other value.
    static int ImageIndex(const QVariant &IsActive);
    static QIcon Image(int Index);

    // Takes over the drawing of the grid's cells (the grid's OnDrawColumnCell) for the
    // state column Column; Legend is the label under the list.
    TServiceStateColumn(TPlusDBGrid *Grid, int Column, QLabel *Legend);

    // When the list opens: Shown is the operator's right; the column gets Caption, the
    // legend the line Title followed by a line for each state.
    void Apply(bool Shown, const QString &Caption, const QString &Title, const QString &Active, const QString &Inactive);
    // When the list is shown, after the operator's saved layout came back.
    void KeepHidden();

private:
    void draw(const QRect &Rect, QPainter *Painter, const QColor &Background) const;

    TPlusDBGrid *m_grid;
    int m_column;
    QLabel *m_legend;
    bool m_shown = false;
};
