/*
 * Prints a data set through the print preview. PrintDataSet measures the titles and has
 * LayoutReport place the columns once, in whole millimetres. TReportPainter then draws the pages
 * each time the preview asks, scaling those millimetres to the printer's pixels. It keeps
 * references to the data set and the layout, so both must outlive the preview. Painting walks the
 * data set's own cursor, and PrintDataSet puts it back on the caller's row afterwards.
 */
#include "UnitReport.h"

#include "dataset.h"
#include "dialogs.h"
#include "field.h"

#include <cmath>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrintPreviewDialog>

namespace {

constexpr int ColumnGap = 3;

bool isPrintable(db::FieldType type)
{
    return type != db::FieldType::Blob && type != db::FieldType::Memo && type != db::FieldType::Cursor;
}

// Gives a width in the layout's millimetres. A string's size is held to 1..100: size 250 gives 100
// and size 0 gives 1, so a default is never the 0 that makes LayoutReport skip a field.
int defaultWidth(const db::Field &field)
{
    switch (field.dataType()) {
    case db::FieldType::String:
        return qBound(1, field.size(), 100);
    case db::FieldType::Date:
    case db::FieldType::Time:
        return 10;
    case db::FieldType::DateTime:
        return 18;
    case db::FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

// Draws one page of rows from First; returns the row after the last one drawn.
class TReportPainter
{
public:
    TReportPainter(db::DataSet &DataSet, const TReportLayout &Layout, const QString &Title)
        : m_dataSet(DataSet), m_layout(Layout), m_title(Title)
    {
    }

    void Paint(QPrinter *Printer)
    {
        QPainter p(Printer);
        const QRectF page = Printer->pageLayout().paintRectPixels(Printer->resolution());
        // Pixels per layout millimetre come from the printable width, so 190 or 277 units span it
        // exactly. A portrait area 1900 pixels wide gives 10, and a row is then 40 pixels high.
        m_mm = page.width() / (m_layout.Landscape ? ReportLandscapeWidth : ReportPortraitWidth);
        QFont font(QStringLiteral("Tahoma"), 8);
        p.setFont(font);
        const double row = 4 * m_mm;
        int pageNo = 1;
        // The preview may ask for painting repeatedly, and the previous pass left the cursor at
        // the end.
        m_dataSet.first();
        while (true) {
            double y = Header(p, page.width());
            // At least one row a page, so a page too small for a row cannot loop.
            for (int onPage = 0; !m_dataSet.isEof() && (onPage == 0 || y + row < page.height() - 8 * m_mm); ++onPage) {
                for (const TReportColumn &c : m_layout.Columns)
                    p.drawText(QRectF(c.Left * m_mm, y, c.Width * m_mm, row), int(c.Align | Qt::AlignVCenter),
                               m_dataSet.fieldByName(c.Name)->asString());
                y += row;
                m_dataSet.next();
            }
            // The page number takes the lowest 6 mm; rows stop 8 mm above the bottom to stay clear
            // of it.
            p.drawText(QRectF(0, page.height() - 6 * m_mm, page.width(), 6 * m_mm), Qt::AlignCenter,
                       QStringLiteral("стр. %1").arg(pageNo));
            // Testing after the page is drawn gives an empty data set one page with its header,
            // and adds no blank page after the last row.
            if (m_dataSet.isEof())
                break;
            Printer->newPage();
            ++pageNo;
        }
    }

private:
    // Returns the y at which rows start, and restores the base font and black pen for them. Needs
    // m_mm to be set already.
    double Header(QPainter &p, double width)
    {
        const QFont base = p.font();
        QFont title = base;
        title.setBold(true);
        title.setPointSize(14);
        p.setFont(title);
        p.setPen(Qt::blue);
        p.drawText(QRectF(0, m_mm, width, 7 * m_mm), Qt::AlignCenter, m_title);
        p.setPen(Qt::black);
        p.drawLine(QPointF(0, 8 * m_mm), QPointF(width, 8 * m_mm));
        QFont bold = base;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(QColor(128, 0, 0));
        for (const TReportColumn &c : m_layout.Columns)
            p.drawText(QRectF(c.Left * m_mm, 9 * m_mm, c.Width * m_mm, 5 * m_mm), int(c.Align | Qt::AlignVCenter), c.Label);
        p.setPen(Qt::black);
        p.drawLine(QPointF(0, 14 * m_mm), QPointF(width, 14 * m_mm));
        p.setFont(base);
        return 15 * m_mm;
    }

    db::DataSet &m_dataSet;
    const TReportLayout &m_layout;
    QString m_title;
    double m_mm = 1;
};

} // namespace

Qt::Alignment ReportAlignment(db::FieldType Type)
{
    switch (Type) {
    case db::FieldType::Boolean:
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        return Qt::AlignHCenter;
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// With widths 100, 80 and 60 the columns start at 1, 104 and 187. The third would end at 247, past
// 190, so the page turns; 247 is within 277 and it stays. Columns placed earlier keep their
// positions, which do not depend on the orientation.
TReportLayout LayoutReport(const QList<TReportField> &Fields, const std::function<int(const QString &)> &LabelWidth)
{
    TReportLayout layout;
    int x = 1;
    for (const TReportField &f : Fields) {
        if (f.DisplayWidth == 0 || !f.Visible || !isPrintable(f.Type))
            continue;
        const int width = LabelWidth ? qMax(f.DisplayWidth, LabelWidth(f.Label)) : f.DisplayWidth;
        if (x + width > ReportPortraitWidth && !layout.Landscape)
            layout.Landscape = true;
        if (x + width > (layout.Landscape ? ReportLandscapeWidth : ReportPortraitWidth))
            break;
        layout.Columns.append({f.Name, f.Label, x, width, ReportAlignment(f.Type)});
        x += width + ColumnGap;
    }
    return layout;
}

QList<TReportField> ReportFieldsOf(const db::DataSet &DataSet, const QHash<QString, int> &Widths)
{
    QList<TReportField> fields;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        const db::Field *f = DataSet.field(i);
        // A width of 0 given in Widths replaces the default and so leaves the field out of the
        // report.
        fields.append({f->fieldName(), f->displayLabel(), f->dataType(), Widths.value(f->fieldName(), defaultWidth(*f)), f->isVisible()});
    }
    return fields;
}

void PrintDataSet(db::DataSet *DataSet, const QString &Title, const QHash<QString, int> &Widths)
{
    if (!DataSet)
        return;
    QPrinter printer;
    // The titles print in the header's bold font.
    QFont titleFont(QStringLiteral("Tahoma"), 8);
    titleFont.setBold(true);
    const QFontMetricsF titles(titleFont, &printer);
    const double dotsPerMm = printer.resolution() / 25.4;
    const TReportLayout layout = LayoutReport(ReportFieldsOf(*DataSet, Widths), [&](const QString &label) {
        // Rounding up and adding one leaves the title some room: 20.2 mm becomes 22.
        return int(std::ceil(titles.horizontalAdvance(label) / dotsPerMm)) + 1;
    });
    // Must match the layout before painting, since Paint picks 190 or 277 by the layout's flag.
    printer.setPageOrientation(layout.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(Title);
    QPrintPreviewDialog preview(&printer);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    TReportPainter painter(*DataSet, layout, Title);
    DataSet->disableControls();
    const db::Bookmark mark = DataSet->bookmark();
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&painter](QPrinter *p) { painter.Paint(p); });
    win::Dialogs::instance().exec(&preview);
    // The row is restored before the controls are enabled again; a null bookmark leaves no row to
    // return to.
    if (!mark.isNull())
        DataSet->gotoBookmark(mark);
    DataSet->enableControls();
}
