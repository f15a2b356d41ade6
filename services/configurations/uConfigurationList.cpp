// How the configurations window draws its list: the software and cache columns as
// pictures, rows whose release changed on the legend's colour, and the legend.

#include "uConfiguration.h"


#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSort.h"
#include "uServiceFormTexts.h"
#include "uServiceLegend.h"

#include "field.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

namespace {

QPixmap picture(QStyle::StandardPixmap kind)
{
    return QApplication::style()->standardIcon(kind).pixmap(16, 16);
}

bool isColumn(const TPlusDBColumn *column, const char *name)
{
    // Tolerates a null column and ignores letter case, as database field names may come back in
    // upper case.
    return column && column->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

QPixmap TfmConfiguration::SoftwareImage(bool Exists)
{
    // Used by both the grid and the legend, so a changed picture stays the same in the two places.
    return picture(Exists ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
}

// 1 current, 2 stale; anything else is drawn as not prepared.
QPixmap TfmConfiguration::CacheImage(int State)
{
    switch (State) {
    case 1:
        return picture(QStyle::SP_DialogYesButton);
    case 2:
        return picture(QStyle::SP_BrowserReload);
    default:
        // A state that is null or not a number becomes 0 through toInt and ends here too.
        return picture(QStyle::SP_DialogNoButton);
    }
}

QColor TfmConfiguration::ChangedBuildColor()
{
    return QColor(0x80, 0xFF, 0x80);
}

// Installs the grid's three drawing and sorting hooks. They capture this and use pdbgConfig and
// OraQuery1 when called, so the grid must already exist here. NF1 and NF3 are drawn from other
// fields, EXISTFILE and TGCACHESTATE.
void TfmConfiguration::buildListPictures()
{
    pdbgConfig->OnDrawColumnCell = [this](QObject *, TGridCanvas &canvas, const QRect &rect, int, TPlusDBColumn *column,
                                          TGridDrawState) {
        if (isColumn(column, "NF1"))
            drawPicture(canvas.painter, rect, "EXISTFILE", [](const QVariant &v) { return SoftwareImage(v.toInt() != 0); });
        else if (isColumn(column, "NF3"))
            drawPicture(canvas.painter, rect, "TGCACHESTATE", [](const QVariant &v) { return CacheImage(v.toInt()); });
    };
    // The colour is the drawn row's, not the current record's.
    pdbgConfig->OnGetCellParams = [this](QObject *, db::Field *, QFont &, QColor &, QColor &background, bool highlight) {
        // A highlighted cell keeps the grid's own background, so the selection stays visible on a
        // changed row.
        if (!highlight && pdbgConfig->DrawnRowValue(QStringLiteral("CHANGEBUILD")).toInt() == 1)
            background = ChangedBuildColor();
    };
    // The software column sorts by whether the version has software.
    pdbgConfig->Sort()->OnSortColumn = [this](QObject *, int &, db::Field *&field, bool &) {
        // The field is passed by reference, so replacing it redirects the sort: a click on NF1
        // orders by EXISTFILE. Other columns keep their own field.
        if (field && field->fieldName().compare(QLatin1String("NF1"), Qt::CaseInsensitive) == 0)
            field = OraQuery1->findField(QStringLiteral("EXISTFILE"));
    };
}

void TfmConfiguration::drawPicture(QPainter *Painter, const QRect &Rect, const char *Field,
                                   const std::function<QPixmap(const QVariant &)> &Image)
{
    if (!Painter)
        return;
    // The value belongs to the row being painted, which while the grid repaints is mostly not the
    // current record.
    const QPixmap image = Image(pdbgConfig->DrawnRowValue(QLatin1String(Field)));
    // Centres the picture by stepping back half its size from the cell's centre. In a cell 40 wide
    // and 20 high at 0,0 the centre is 19,9, so a 16 by 16 picture starts at 11,1.
    Painter->drawPixmap(Rect.center() - QPoint(image.width() / 2, image.height() / 2), image);
}

// Takes its pictures and colours from the same functions and mark object that the grid uses, so
// the samples match the rows. The grid must exist first, because its mark colours are read here.
void TfmConfiguration::buildLegend()
{
    pnLegend = new QWidget(this);
    pnLegend->setObjectName(QStringLiteral("pnLegend"));
    auto *row = new QHBoxLayout(pnLegend);
    const auto sample = [row](const QPixmap &image, const char *text) {
        AddLegendPicture(row, image, TranslateEnText(QLatin1String(text)));
    };
    sample(SoftwareImage(true), "Est' PO");
    sample(SoftwareImage(false), "Net PO");
    sample(CacheImage(1), "Kesh aktualen");
    sample(CacheImage(2), "Kesh ustarel");
    // Any state other than 1 and 2 would do; 3 falls into the default branch of CacheImage.
    sample(CacheImage(3), "Kesh ne podgotovlen");
    const auto coloured = [this, row](const QColor &back, const QColor &text, const char *caption) {
        auto *label = new QLabel(TranslateEnText(QLatin1String(caption)), pnLegend);
        // A label does not paint its own background by default; without this the Window colour set
        // below would not show.
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
        row->addWidget(label);
        return label;
    };
    coloured(ChangedBuildColor(), palette().color(QPalette::WindowText), "PO izmenilos'");
    lblMarkSample = coloured(pdbgConfig->Mark()->Color(), pdbgConfig->Mark()->ColorText(), "Otmechennaja zapis'");
    lblMarkSample->setObjectName(QStringLiteral("lblMarkSample"));
    // Hidden at the start; the layout gives a hidden label no room, so there is no gap in its
    // place.
    lblMarkSample->hide();
    // Takes up the spare width, which keeps the samples together at the left.
    row->addStretch(1);
    acViewLegend = new QAction(TranslateEnText(QStringLiteral("Legenda")), this);
    acViewLegend->setObjectName(QStringLiteral("acViewLegend"));
    acViewLegend->setCheckable(true);
    // Checked before the connection is made, so no signal is sent; the panel is not hidden at this
    // point and already agrees with the checked state.
    acViewLegend->setChecked(true);
    connect(acViewLegend, &QAction::toggled, pnLegend, &QWidget::setVisible);
}
