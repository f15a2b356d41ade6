#include "uServiceStateColumn.h"

#include "uServiceCommandImages.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridTypes.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

namespace {

constexpr int ImageActive = 16;
constexpr int ImageInactive = 17;
constexpr int ImageOther = 2;

} // namespace

int TServiceStateColumn::ImageIndex(const QVariant &IsActive)
{
    const int state = IsActive.toInt();
    return state == 1 ? ImageActive : state == 0 ? ImageInactive : ImageOther;
}

QIcon TServiceStateColumn::Image(int Index)
{
    if (Index == ImageActive || Index == ImageInactive)
        return ServiceStateImage(Index == ImageActive);
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
}

TServiceStateColumn::TServiceStateColumn(TPlusDBGrid *Grid, int Column, QLabel *Legend)
    : m_grid(Grid), m_column(Column), m_legend(Legend)
{
    m_grid->OnDrawColumnCell = [this](QObject *, TGridCanvas &canvas, const QRect &rect, int dataCol, TPlusDBColumn *,
                                      TGridDrawState) {
        if (dataCol == m_column)
            draw(rect, canvas.painter, *canvas.brush);
    };
}

void TServiceStateColumn::Apply(bool Shown, const QString &Caption, const QString &Title, const QString &Active,
                                const QString &Inactive)
{
    m_shown = Shown;
    if (TPlusDBColumn *state = m_grid->Columns(m_column)) {
        state->setVisible(Shown);
        state->setCaption(Caption);
        state->setCanRepresent(Shown);
    }
    // The legend: its title, then a line per state with the mark the pictures show.
    m_legend->setText(Title + QStringLiteral("\n\u2713 ") + Active + QStringLiteral("\n\u2717 ") + Inactive);
    m_legend->setVisible(Shown);
}

void TServiceStateColumn::KeepHidden()
{
    if (TPlusDBColumn *state = m_grid->Columns(m_column); state && !m_shown)
        state->setVisible(false);
}

// The picture in place of the number, centred, one pixel below the top of the cell.
void TServiceStateColumn::draw(const QRect &Rect, QPainter *Painter, const QColor &Background) const
{
    const QModelIndex index = m_grid->indexAt(Rect.center());
    if (!index.isValid() || !index.data().isValid())
        return;
    Painter->fillRect(Rect.adjusted(1, 1, -1, -1), Background);
    const int size = qMax(8, qMin(16, Rect.height() - 2));
    const QPixmap picture = Image(ImageIndex(index.data())).pixmap(size, size);
    Painter->drawPixmap(Rect.left() + (Rect.width() - picture.width()) / 2, Rect.top() + 1, picture);
}
