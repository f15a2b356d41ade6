// Painting of the grid: data cells in the order the grid's events expect, the title
// row, the indicator column, the grid-editor button, the focus frame and the hints.

#include "plusdbgrid_p.h"

#include "uColumnView.h"
#include "uIncEdit.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSelect.h"
#include "uPlusDBGridTitle.h"

#include "dataset.h"
#include "field.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>
#include <QtWidgets/QToolTip>
#include <qdrawutil.h>

#include <array>

namespace {

constexpr int kGlyphCount = 14;
constexpr int kGlyphNotEmpty = 6;
constexpr int kGlyphInterface = 13;
constexpr int kGlyphEmptyOffset = 7;

// Glyph pictures, made once per process.
const QPixmap &glyphPixmap(int index)
{
    static std::array<QPixmap, kGlyphCount> glyphs;
    static const char *letters[kGlyphCount] = {"B", "M", "P", "O", "Ob", "D", "*", "b", "m", "p", "o", "ob", "d", "I"};
    QPixmap &pixmap = glyphs[index];
    if (pixmap.isNull()) {
        pixmap = QPixmap(18, 14);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const bool empty = index >= kGlyphEmptyOffset && index != kGlyphInterface;
        painter.setPen(empty ? Qt::gray : Qt::black);
        painter.drawRect(1, 1, 15, 11);
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        painter.drawText(QRect(1, 1, 16, 12), Qt::AlignCenter, QString::fromLatin1(letters[index]).toUpper());
    }
    return pixmap;
}

// The 6 x 11 indicator pictures: an arrow for the current record, a dot for the others.
QPixmap indicatorPixmap(bool arrow, const QColor &color)
{
    QPixmap pixmap(6, 11);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (arrow)
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(5, 5), QPoint(0, 10)}));
    else
        painter.drawEllipse(QRect(1, 3, 4, 4));
    return pixmap;
}

QPixmap sortArrow(bool descending, const QColor &color)
{
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (descending)
        painter.drawPolygon(QPolygon({QPoint(1, 2), QPoint(9, 2), QPoint(5, 8)}));
    else
        painter.drawPolygon(QPolygon({QPoint(1, 8), QPoint(9, 8), QPoint(5, 2)}));
    return pixmap;
}

const QPixmap &editorIcon()
{
    static QPixmap pixmap;
    if (pixmap.isNull()) {
        pixmap = QPixmap(10, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(Qt::black);
        for (int y = 3; y < 14; y += 3)
            painter.drawLine(1, y, 8, y);
    }
    return pixmap;
}

void drawCellText(QPainter *painter, const QRect &rect, const QString &text, Qt::Alignment alignment,
                  const QColor &color, const QFont &font)
{
    painter->setFont(font);
    painter->setPen(color);
    const QRect inner = rect.adjusted(2, 0, -2, 0);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideNone, inner.width());
    painter->drawText(inner, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                      shown);
}

} // namespace

int TPlusDBGridCustom::fGetImageIndex(db::Field *field) const
{
    if (!field || !d->showGlyphs)
        return -1;
    const bool empty = field->dataSet() && field->dataSet()->isActive() && field->asString().isEmpty();
    switch (field->dataType()) {
    case db::FieldType::Blob: return empty ? kGlyphEmptyOffset + 0 : 0;
    case db::FieldType::Memo: return empty ? kGlyphEmptyOffset + 1 : 1;
    case db::FieldType::Cursor: return empty ? kGlyphEmptyOffset + 5 : 5;
    // A field of unknown type is one whose type the engine could not name (an expression
    // that was NULL in the first row): its text is shown, not a picture.
    default: return -1;
    }
}

void TPlusDBGridCustom::ChangeColorBitmap(QImage &bitmap, const QColor &newColor, const QColor &oldColor)
{
    const QRgb from = oldColor.rgb();
    const QRgb to = newColor.rgb();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb pixel = bitmap.pixel(x, y);
            if (qAlpha(pixel) != 0 && (pixel | 0xFF000000) == (from | 0xFF000000))
                bitmap.setPixel(x, y, to);
        }
    }
}

// ---------------------------------------------------------------------------
// Data cells

void PlusDBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_grid->d->paintCell(painter, option, index);
}

void TPlusDBGridCustomPrivate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    const int row = index.row();
    const int col = index.column();
    const QScopedValueRollback drawing(drawnRow, row);
    const QRect rect = option.rect;
    const bool fixed = col < fixedCols;
    const bool isCurrent = row == currentRow();
    const bool rowSelect = options.testFlag(DBGridOption::dgRowSelect);
    const bool selected = isCurrent && !fixed && (rowSelect || col == q->currentIndex().column());
    const bool focused = selected && (options.testFlag(DBGridOption::dgAlwaysShowSelection) || q->hasFocus());
    TGridDrawState state;
    state.setFlag(GridDrawFlag::gdSelected, selected);
    state.setFlag(GridDrawFlag::gdFocused, focused && q->hasFocus());
    state.setFlag(GridDrawFlag::gdFixed, fixed);

    const bool highlight = focused || q->isRowSelected(row);
    QColor brush = fixed ? q->palette().color(QPalette::Button)
                         : (highlight ? q->palette().color(QPalette::Highlight) : baseColor());
    QColor fontColor = highlight && !fixed ? q->palette().color(QPalette::HighlightedText)
                                           : q->palette().color(QPalette::Text);
    drawColumnCell(painter, rect, row, col, state, brush, fontColor, q->font(), false);

    if (isCurrent && !fixed) {
        QFont font = q->font();
        if (select->SelectAllRow()) {
            QColor color = select->Color();
            QColor textColor = select->TextColor();
            TFontStyles style = select->TextStyle();
            bool paint = true;
            if (select->OnBeforePaintSelect)
                select->OnBeforePaintSelect(q, col, row - q->rowAt(0), color, textColor, style, paint);
            if (paint) {
                brush = color;
                fontColor = textColor;
                font = applyFontStyles(font, style);
            }
        }
        drawColumnCell(painter, rect, row, col, state, brush, fontColor, font, false);
        if (q->isIncEditVisible()) {
            const QFont searchFont = applyFontStyles(q->font(), search->TextStyle());
            drawColumnCell(painter, rect, row, col, state, search->Color(), search->TextColor(), searchFont, true);
        }
    }
    painter->setPen(q->palette().color(QPalette::Mid));
    if (options.testFlag(DBGridOption::dgColLines))
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (options.testFlag(DBGridOption::dgRowLines))
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

void TPlusDBGridCustomPrivate::plainDraw(QPainter *painter, const QRect &rect, int row, int dataCol,
                                         const TGridCanvas &canvas)
{
    painter->fillRect(rect, *canvas.brush);
    TPlusDBColumn *column = q->Columns(dataCol);
    db::Field *field = column ? column->Field() : nullptr;
    if (field && q->fGetImageIndex(field) >= 0)
        return;
    drawCellText(painter, rect, q->cellText(row, dataCol), column ? column->Alignment() : Qt::AlignLeft,
                 *canvas.fontColor, *canvas.font);
}

void TPlusDBGridCustomPrivate::drawColumnCell(QPainter *painter, const QRect &rect, int row, int dataCol,
                                              TGridDrawState state, QColor brush, QColor fontColor, QFont font,
                                              bool fromColourStep)
{
    TPlusDBColumn *column = q->Columns(dataCol);
    db::Field *field = column ? column->Field() : nullptr;
    TGridCanvas canvas{painter, &font, &fontColor, &brush};
    if (!fromColourStep) {
        // A handler's drawing on this first call is painted over at once.
        plainDraw(painter, rect, row, dataCol, canvas);
        if (q->OnDrawColumnCell)
            q->OnDrawColumnCell(q, canvas, rect, dataCol, column, state);
        plainDraw(painter, rect, row, dataCol, canvas);
    }

    const bool focused = state.testFlag(GridDrawFlag::gdSelected)
        && (options.testFlag(DBGridOption::dgAlwaysShowSelection) || q->hasFocus());
    const bool highlight = focused || q->isRowSelected(row);
    QColor background = brush;
    if (q->OnGetCellParams) {
        q->OnGetCellParams(q, field, font, fontColor, background, highlight);
    } else if (q->OnGetCellProps) {
        if (highlight) {
            // A highlighted cell keeps its colours; only the font's style and size may change.
            QColor ignored = background;
            const QColor keptColor = fontColor;
            q->OnGetCellProps(q, field, font, fontColor, ignored);
            fontColor = keptColor;
        } else {
            q->OnGetCellProps(q, field, font, fontColor, background);
        }
    }
    brush = background;
    if (q->isRowMarked(row)) {
        if (brush == baseColor() || brush == select->Color() || brush == mark->Color())
            brush = mark->Color();
        if (fontColor != search->TextColor())
            fontColor = mark->ColorText();
    }
    plainDraw(painter, rect, row, dataCol, canvas);
    if (defaultDrawing && field) {
        const GridRow &data = row == currentRow() ? reader.currentRow() : reader.row(row);
        const int glyph = q->fGetImageIndex(field);
        if (glyph >= 0) {
            const bool empty = data.texts.value(field->index()).isEmpty();
            int shown = glyph;
            if (glyph < kGlyphNotEmpty && empty)
                shown = glyph + kGlyphEmptyOffset;
            else if (glyph > kGlyphNotEmpty && glyph != kGlyphInterface && !empty)
                shown = glyph - kGlyphEmptyOffset;
            painter->fillRect(rect, brush);
            const QPixmap &pixmap = glyphPixmap(shown);
            painter->drawPixmap(rect.center() - QPoint(pixmap.width() / 2, pixmap.height() / 2), pixmap);
        }
    }
    if (row == currentRow() && dataCol == q->currentIndex().column())
        currentCellBrush = brush;

    brush = baseColor();
    if (q->OnDrawColumnCell)
        q->OnDrawColumnCell(q, canvas, rect, dataCol, column, state);
    if (defaultDrawing && focused && q->hasFocus() && !options.testFlag(DBGridOption::dgRowSelect)) {
        QStyleOptionFocusRect option;
        option.rect = rect;
        option.backgroundColor = brush;
        q->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, q);
    }
    if (q->OnDrawCollAfter)
        q->OnDrawCollAfter(q, canvas, rect, dataCol, column, state);
}

void TPlusDBGridCustomPrivate::drawFocusFrame(QPainter *painter)
{
    const QModelIndex current = q->currentIndex();
    if (!select->RepaintFocusRect() || !current.isValid() || current.column() < fixedCols
        || current.row() != currentRow())
        return;
    QColor color = select->FocusRectColor();
    bool paint = true;
    if (select->OnBeforePaintFocusR)
        select->OnBeforePaintFocusR(q, current.column(), current.row() - q->rowAt(0), currentCellBrush, color, paint);
    if (!paint)
        return;
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    QRect frame = q->visualRect(current).adjusted(-1, -1, 1, 1);
    for (int i = 0; i <= select->FocusRectHeight(); ++i) {
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        frame.adjust(1, 1, -1, -1);
    }
}

void TPlusDBGridCustom::paintEvent(QPaintEvent *event)
{
    d->checkDataSetAlive();
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    if (d->isPinning()) {
        d->paintPinnedCells(&painter);
        painter.setClipRect(viewport()->rect().adjusted(d->pinnedWidth(), 0, 0, 0));
    }
    d->drawFocusFrame(&painter);
}

// ---------------------------------------------------------------------------
// Title row

PlusDBGridHeader::PlusDBGridHeader(TPlusDBGridCustom *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setMouseTracking(true);
}

void PlusDBGridHeader::paintSection(QPainter *painter, const QRect &sectionRect, int logicalIndex) const
{
    TPlusDBGridCustomPrivate *d = m_grid->d.get();
    TPlusDBColumn *column = m_grid->Columns(logicalIndex);
    QRect rect = sectionRect;
    painter->fillRect(rect, palette().color(QPalette::Button));
    if (!column || !m_grid->isDataLinkActive())
        return;
    const bool pressed = d->tracking && d->trackPressed && d->trackedColumn == logicalIndex;
    const bool lines = m_grid->Options().testFlag(DBGridOption::dgColLines)
        && m_grid->Options().testFlag(DBGridOption::dgRowLines);
    if (d->titleGrid->TitleButtons() || lines) {
        qDrawShadePanel(painter, rect, palette(), pressed, 1);
        rect.adjust(1, 1, -1, -1);
    }
    if (pressed)
        rect.translate(1, 1);
    if (!column->Image().isNull()) {
        const QPixmap image = column->Image();
        painter->drawPixmap(rect.left(), rect.top() + (rect.height() - image.height()) / 2, image);
    }
    const QString caption = painter->fontMetrics().elidedText(column->Caption(), Qt::ElideRight, rect.width() - 1);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(rect.adjusted(2, 0, -2, 0), int(column->TitleAlignment() & Qt::AlignHorizontal_Mask)
                          | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    if (logicalIndex == d->sortedColumn && d->sortDirection > 0) {
        const QPixmap arrow = sortArrow(d->sortDirection == 2, palette().color(QPalette::ButtonText));
        const int w = arrow.width();
        const int textWidth = painter->fontMetrics().horizontalAdvance(column->Caption());
        const int x = textWidth < rect.width() - 2 * w ? rect.right() - w - w / 2
                                                        : rect.left() + 2 + textWidth + w / 2;
        painter->drawPixmap(x, rect.top() + (rect.height() - arrow.height()) / 2, arrow);
    }
}

bool TPlusDBGridCustomPrivate::isDivider(const QHeaderView *view, int x, int *section) const
{
    if (!options.testFlag(DBGridOption::dgColumnResize))
        return false;
    const int logical = view->logicalIndexAt(x);
    if (logical < 0)
        return false;
    const int left = view->sectionViewportPosition(logical);
    const int right = left + view->sectionSize(logical);
    if (right - x <= 3) {
        *section = logical;
        return true;
    }
    if (x - left <= 3) {
        const int visual = view->visualIndex(logical);
        for (int v = visual - 1; v >= 0; --v) {
            const int previous = view->logicalIndex(v);
            if (!view->isSectionHidden(previous)) {
                *section = previous;
                return true;
            }
        }
    }
    return false;
}

void PlusDBGridHeader::mousePressEvent(QMouseEvent *event)
{
    int section = -1;
    if (m_grid->d->isDivider(this, event->position().toPoint().x(), &section)) {
        m_grid->d->dividerPressed = true;
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_grid->d->titlePress(event, logicalIndexAt(event->position().toPoint()));
}

void PlusDBGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grid->d->dividerPressed || event->buttons() == Qt::NoButton) {
        QHeaderView::mouseMoveEvent(event);
        if (event->buttons() == Qt::NoButton)
            m_grid->d->titleMove(event);
        return;
    }
    m_grid->d->titleMove(event);
}

void PlusDBGridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_grid->d->dividerPressed) {
        m_grid->d->dividerPressed = false;
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    m_grid->d->titleRelease(event);
}

void PlusDBGridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    int section = -1;
    if (event->button() == Qt::LeftButton && m_grid->d->isDivider(this, event->position().toPoint().x(), &section)
        && m_grid->isDataLinkActive() && section >= m_grid->d->fixedCols) {
        m_grid->d->autoWidth(section, event->modifiers().testFlag(Qt::ControlModifier));
        return;
    }
    mousePressEvent(event);
}

bool PlusDBGridHeader::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return mouseEvent(static_cast<QMouseEvent *>(event));
    default:
        break;
    }
    if (event->type() == QEvent::ToolTip && m_grid->ShowTruncText()) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString text;
        if (m_grid->CMHintShow(help->globalPos(), text))
            QToolTip::showText(help->globalPos(), text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

// ---------------------------------------------------------------------------
// Indicator column

PlusDBGridIndicator::PlusDBGridIndicator(TPlusDBGridCustom *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

void PlusDBGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    TPlusDBGridCustomPrivate *d = m_grid->d.get();
    const QColor fixedColor = palette().color(QPalette::Button);
    painter->fillRect(rect, fixedColor);
    qDrawShadePanel(painter, rect, palette(), false, 1);
    if (!d->isBrowsing())
        return;
    const bool current = logicalIndex == d->currentRow();
    if (m_grid->MultiSelect() && m_grid->isRowSelected(logicalIndex)) {
        const QPixmap image = indicatorPixmap(current, Qt::black);
        painter->drawPixmap(rect.right() - 2 - image.width(), rect.top() + (rect.height() - image.height()) / 2,
                            image);
    } else if (current) {
        const QPixmap image = indicatorPixmap(true, palette().color(QPalette::ButtonText));
        painter->drawPixmap(rect.left() + 2, rect.top() + (rect.height() - image.height()) / 2, image);
    }
    if (m_grid->isRowMarked(logicalIndex)) {
        const QPixmap image = indicatorPixmap(current, d->mark->IndicatorColor());
        painter->drawPixmap(rect.right() - 2 - image.width(), rect.top() + (rect.height() - image.height()) / 2,
                            image);
    }
}

void PlusDBGridIndicator::mousePressEvent(QMouseEvent *event)
{
    const int row = logicalIndexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0 || !m_grid->isDataLinkActive())
        return;
    m_grid->dataSet()->setRecNo(row + 1);
    m_grid->d->pressInFixed = true;
    m_grid->setFocus();
}

void PlusDBGridIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && m_grid->d->pressInFixed && row >= 0)
        m_grid->d->indicatorClick(row);
    m_grid->d->pressInFixed = false;
}

// ---------------------------------------------------------------------------
// Grid-editor button

PlusDBGridCorner::PlusDBGridCorner(TPlusDBGridCustom *grid) : QWidget(grid), m_grid(grid)
{
    setMouseTracking(true);
}

void PlusDBGridCorner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fixedColor = palette().color(QPalette::Button);
    painter.fillRect(rect(), fixedColor);
    qDrawShadePanel(&painter, rect(), palette(), false, 1);
    TTitleGrid *title = m_grid->TitleGrid();
    if (!title->GridEditorBtn())
        return;
    QColor color = title->GridEditorColor();
    if (title->OnGridEditorDraw)
        title->OnGridEditorDraw(m_grid, color);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), color);
    bool canDraw = title->GridEditorIconView();
    if (canDraw && title->OnGridEditorIconDraw)
        title->OnGridEditorIconDraw(m_grid, canDraw);
    if (canDraw)
        painter.drawPixmap(1, 1, title->Image().isNull() ? editorIcon() : title->Image());
    if (title->editorButtonState() == 2)
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
}

void PlusDBGridCorner::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_grid->TitleGrid()->GridEditorBtn())
        return;
    m_grid->TitleGrid()->setEditorButtonState(2);
    update();
}

void PlusDBGridCorner::mouseMoveEvent(QMouseEvent *event)
{
    TTitleGrid *title = m_grid->TitleGrid();
    if (title->editorButtonState() == 0)
        return;
    title->setEditorButtonState(rect().contains(event->position().toPoint()) ? 2 : 1);
    update();
}

void PlusDBGridCorner::mouseReleaseEvent(QMouseEvent *event)
{
    TTitleGrid *title = m_grid->TitleGrid();
    const bool wasPressed = title->editorButtonState() != 0;
    title->setEditorButtonState(0);
    update();
    if (!wasPressed || !rect().contains(event->position().toPoint()) || !title->GridEditorBtn())
        return;
    bool show = true;
    if (title->OnGridEditorClick)
        title->OnGridEditorClick(m_grid, show);
    if (show)
        GetColumn(m_grid, m_grid->ColumnActions()->OnChangeViewStateCol);
}

bool PlusDBGridCorner::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString text;
        if (m_grid->ShowTruncText() && m_grid->CMHintShow(help->globalPos(), text))
            QToolTip::showText(help->globalPos(), text, this);
        else if (m_grid->ShowTruncText())
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// Hints

bool TPlusDBGridCustom::CMHintShow(const QPoint &globalPos, QString &text)
{
    text.clear();
    if (!isDataLinkActive())
        return false;
    try {
        if (d->corner->isVisible() && d->corner->rect().contains(d->corner->mapFromGlobal(globalPos))) {
            if (!d->titleGrid->GridEditorBtn())
                return false;
            text = d->titleGrid->GridEditorHint() + QLatin1String(" (")
                + ShortCutToText(d->columnActions->ColRepShortCut()) + QLatin1Char(')');
            return true;
        }
        QHeaderView *title = horizontalHeader();
        const QPoint inTitle = title->viewport()->mapFromGlobal(globalPos);
        if (title->isVisible() && title->viewport()->rect().contains(inTitle)) {
            TPlusDBColumn *column = Columns(title->logicalIndexAt(d->scrolledX(inTitle.x())));
            if (!column)
                return false;
            if (!column->Hint().isEmpty()) {
                text = column->Hint();
                return true;
            }
            text = column->Caption();
            return fontMetrics().horizontalAdvance(text) >= columnWidth(column->Index());
        }
        const QModelIndex index = indexAt(viewport()->mapFromGlobal(globalPos));
        TPlusDBColumn *column = Columns(index.column());
        db::Field *field = column ? column->Field() : nullptr;
        if (!field || fGetImageIndex(field) >= 0)
            return false;
        text = cellText(index.row(), index.column());
        const int t = fontMetrics().horizontalAdvance(text);
        const int c = columnWidth(index.column());
        const int v = c + 2;
        if (c <= v && t < c)
            return false;
        return t >= v || !(column->Alignment() & Qt::AlignLeft);
    } catch (const std::exception &error) {
        qWarning("TPlusDBGridCustom.CMHintShow: %s", error.what());
        return false;
    }
}

bool TPlusDBGridCustom::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && d->showTruncText) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString text;
        if (CMHintShow(help->globalPos(), text))
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(indexAt(help->pos())).adjusted(-1, -1, 1, 1));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

QVariant TPlusDBGridCustom::DrawnRowValue(const QString &fieldName) const
{
    const db::DataSet *ds = dataSet();
    if (d->drawnRow < 0 || !ds || !ds->isActive())
        return {};
    const db::Field *field = ds->findField(fieldName);
    if (!field)
        return {};
    return ds->valueAt(d->drawnRow + 1, field->index());
}
