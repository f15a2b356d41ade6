// The grid's construction, its link to the data set, columns and published properties.

#include "plusdbgrid_p.h"

#include "uIncEdit.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridKeys.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSelect.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"

#include "columnfit.h"
#include "datetime.h"
#include "datasource.h"
#include "dialogs.h"
#include "error.h"
#include "field.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kTransCaptCount = 7;
constexpr int kIndicatorWidth = 12;

const TDBGridOptions kCreatedOptions = DBGridOption::dgTitles | DBGridOption::dgIndicator
    | DBGridOption::dgColumnResize | DBGridOption::dgColLines | DBGridOption::dgRowLines | DBGridOption::dgTabs
    | DBGridOption::dgAlwaysShowSelection | DBGridOption::dgConfirmDelete;

} // namespace

// ---------------------------------------------------------------------------
// Row reader

const GridRow &GridRowReader::row(int row)
{
    const int block = row / kBlockRows;
    auto it = m_blocks.find(block);
    if (it != m_blocks.end() && !it.value().empty() && it.value().front().rowId < 0 && m_grid->needsRowIds()) {
        // Read without bookmarks, and a bookmark mark or a selection came since.
        m_blocks.erase(it);
        m_blockOrder.erase(std::find(m_blockOrder.begin(), m_blockOrder.end(), block));
        it = m_blocks.end();
    }
    if (it == m_blocks.end()) {
        readBlock(block);
        it = m_blocks.find(block);
        if (it == m_blocks.end())
            return m_empty;
    }
    const std::vector<GridRow> &rows = it.value();
    const int offset = row - block * kBlockRows;
    return offset < int(rows.size()) ? rows[offset] : m_empty;
}

const GridRow *GridRowReader::cachedRow(int row) const
{
    auto it = m_blocks.constFind(row / kBlockRows);
    if (it == m_blocks.constEnd())
        return nullptr;
    const int offset = row - (row / kBlockRows) * kBlockRows;
    return offset < int(it.value().size()) ? &it.value()[offset] : nullptr;
}

GridRow GridRowReader::currentRow() const
{
    GridRow result;
    db::DataSet *ds = m_grid->q->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return result;
    const int count = ds->fieldCount();
    result.texts.reserve(count);
    for (int i = 0; i < count; ++i)
        result.texts.append(ds->field(i)->asString());
    result.rowId = ds->bookmark().rowId;
    result.valid = true;
    return result;
}

void GridRowReader::clear()
{
    m_blocks.clear();
    m_blockOrder.clear();
}

void GridRowReader::forgetRow(int row)
{
    m_blocks.remove(row / kBlockRows);
}

void GridRowReader::readBlock(int block)
{
    db::DataSet *ds = m_grid->q->dataSet();
    if (!ds || !ds->isActive() || ds->state() != db::DataSetState::Browse || m_reading)
        return;
    const int first = block * kBlockRows;
    const int total = ds->recordCount();
    if (first >= total)
        return;
    const int last = qMin(total, first + kBlockRows);
    std::vector<GridRow> rows;
    rows.reserve(last - first);
    try {
        if (m_grid->needsRowIds())
            readVisiting(first, last, rows);
        else
            readInPlace(ds, first, last, rows);
    } catch (const std::exception &error) {
        // Reading runs while painting: the rows stay blank and are tried again next time.
        qWarning("TPlusDBGridCustom: cannot read rows for painting: %s", error.what());
        return;
    }
    if (m_blockOrder.size() >= kMaxBlocks) {
        m_blocks.remove(m_blockOrder.front());
        m_blockOrder.pop_front();
    }
    m_blocks.insert(block, std::move(rows));
    m_blockOrder.push_back(block);
}

// The texts alone are read where they lie, without moving the current record.
void GridRowReader::readInPlace(db::DataSet *ds, int first, int last, std::vector<GridRow> &rows)
{
    const int count = ds->fieldCount();
    for (int i = first; i < last; ++i) {
        GridRow row;
        row.texts.reserve(count);
        for (int field = 0; field < count; ++field)
            row.texts.append(db::canonicalText(ds->valueAt(i + 1, field)));
        row.valid = true;
        rows.push_back(std::move(row));
    }
}

// A row's bookmark is known only on the row itself: the cursor visits the rows.
void GridRowReader::readVisiting(int first, int last, std::vector<GridRow> &rows)
{
    withQuietCursor([&](db::DataSet *set) {
        set->setRecNo(first + 1);
        for (int i = first; i < last; ++i) {
            rows.push_back(currentRow());
            set->next();
        }
    });
}

// ---------------------------------------------------------------------------
// Model

int PlusDBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PlusDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grid->columns.size());
}

QVariant PlusDBGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->q->cellText(index.row(), index.column());
    if (role == Qt::EditRole)
        return m_grid->q->storedCellText(index.row(), index.column());
    return {};
}

QVariant PlusDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_grid->columns.size()))
        return m_grid->columns[section]->Caption();
    return {};
}

Qt::ItemFlags PlusDBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void PlusDBGridModel::reset(int rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void PlusDBGridModel::columnsReset()
{
    beginResetModel();
    endResetModel();
}

void PlusDBGridModel::rowChanged(int row)
{
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---------------------------------------------------------------------------
// Private

TPlusDBGridCustomPrivate::TPlusDBGridCustomPrivate(TPlusDBGridCustom *grid) : q(grid) {}

TPlusDBGridCustomPrivate::~TPlusDBGridCustomPrivate() = default;

SourceSentinel::~SourceSentinel()
{
    if (m_grid)
        m_grid->sourceDestroyed();
}

void TPlusDBGridCustomPrivate::attach(db::DataSource *newSource)
{
    detach();
    source = newSource;
    if (!source) {
        activeChanged();
        return;
    }
    auto guard = std::make_shared<SourceSentinel>(this);
    sentinel = guard;
    db::DataSource::Link link;
    link.activeChanged = [this, guard] { activeChanged(); };
    link.recordChanged = [this] { recordChanged(); };
    link.dataChanged = [this](db::Field *field) { dataChanged(field); };
    link.stateChanged = [this] { q->viewport()->update(); };
    linkId = source->addLink(std::move(link));
    activeChanged();
}

void TPlusDBGridCustomPrivate::detach()
{
    if (auto guard = sentinel.lock())
        guard->disarm();
    sentinel.reset();
    if (source && linkId >= 0)
        source->removeLink(linkId);
    source = nullptr;
    linkId = -1;
}

void TPlusDBGridCustomPrivate::sourceDestroyed()
{
    // The source is being destroyed: forget it without touching it, and show nothing.
    source = nullptr;
    linkId = -1;
    sentinel.reset();
    activeChanged();
}

void TPlusDBGridCustomPrivate::checkDataSetAlive()
{
    if (linkedSet && q->dataSet() != linkedSet)
        activeChanged();
}

void TPlusDBGridCustomPrivate::activeChanged()
{
    if (reader.isReading())
        return;
    if (q->currentIndex().isValid())
        keptColumn = q->currentIndex().column();
    reader.clear();
    selection.clear();
    selectionIndex.clear();
    extending = false;
    db::DataSet *ds = q->dataSet();
    linkedSet = ds;
    const bool active = ds && ds->isActive();
    if (defaultColumns)
        rebuildDefaultColumns();
    rowCountSeen = active ? ds->recordCount() : 0;
    resetRows(rowCountSeen);
    if (active)
        fitColumns();
    for (int i = 0; i < int(columns.size()); ++i)
        applyColumnToView(i);
    if (active)
        q->ColumnActions()->SetFixedCols(columnActions->storedFixedCols());
    syncCurrentRow();
    q->viewport()->update();
}

void TPlusDBGridCustomPrivate::recordChanged()
{
    if (reader.isReading() || scrollLock > 0)
        return;
    db::DataSet *ds = q->dataSet();
    if (!ds || !ds->isActive()) {
        activeChanged();
        return;
    }
    const int count = ds->recordCount();
    if (count != rowCountSeen) {
        reader.clear();
        rowCountSeen = count;
        resetRows(count);
    } else {
        // A refresh that changed the current record changed the others too.
        const int row = currentRow();
        if (row >= 0) {
            const GridRow *cached = reader.cachedRow(row);
            if (cached && cached->valid) {
                const GridRow fresh = reader.currentRow();
                if (cached->texts != fresh.texts || cached->rowId != fresh.rowId)
                    reader.clear();
            }
        }
    }
    syncCurrentRow();
    q->viewport()->update();
    indicator->viewport()->update();
}

void TPlusDBGridCustomPrivate::dataChanged(db::Field *field)
{
    if (reader.isReading())
        return;
    if (!field) {
        reader.clear();
        recordChanged();
        return;
    }
    const int row = currentRow();
    if (row >= 0)
        reader.forgetRow(row);
    q->viewport()->update();
}

void TPlusDBGridCustomPrivate::resetRows(int count)
{
    // A reopened or re-sorted data set keeps the column the user was in.
    if (q->currentIndex().isValid())
        keptColumn = q->currentIndex().column();
    model->reset(count);
}

bool TPlusDBGridCustomPrivate::needsRowIds() const
{
    return mark->kindCount(TMark::Kind::Bookmark) > 0 || !selection.isEmpty();
}

int TPlusDBGridCustomPrivate::currentRow() const
{
    db::DataSet *ds = q->dataSet();
    if (!ds || !ds->isActive())
        return -1;
    return ds->recNo() - 1;
}

bool TPlusDBGridCustomPrivate::isBrowsing() const
{
    db::DataSet *ds = q->dataSet();
    return ds && ds->isActive() && ds->state() == db::DataSetState::Browse;
}

void TPlusDBGridCustomPrivate::syncCurrentRow()
{
    const int row = currentRow();
    if (row < 0 || row >= model->rowCount())
        return;
    int col = q->currentIndex().isValid() ? q->currentIndex().column() : qMax(keptColumn, fixedCols);
    col = qBound(0, col, qMax(0, int(columns.size()) - 1));
    if (q->currentIndex().row() == row && q->currentIndex().column() == col)
        return;
    syncing = true;
    q->setCurrentIndex(model->index(row, col));
    syncing = false;
}

void TPlusDBGridCustomPrivate::rebuildDefaultColumns()
{
    // A reopened list keeps the widths the operator gave its columns.
    QHash<QString, int> &kept = keptDefaultWidths;
    for (const auto &column : columns)
        if (column->isWidthKept())
            kept.insert(column->FieldName(), column->Width());
    columns.clear();
    db::DataSet *ds = q->dataSet();
    if (ds && ds->isActive()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            db::Field *field = ds->field(i);
            if (!field->isVisible())
                continue;
            auto column = std::make_unique<TPlusDBColumn>(q, field->fieldName());
            // Narrow to begin with: the fit on opening widens it to what it shows.
            if (const auto width = kept.constFind(field->fieldName()); width != kept.cend())
                column->setKeptWidth(*width);
            else
                column->setWidth(q->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 4 + 4);
            columns.push_back(std::move(column));
        }
    }
    model->columnsReset();
}

// A form's widths are a minimum: on opening, a column the operator has not sized widens
// to its title and first rows, within a limit, so that a list opens readable rather than
// cut to a few letters. Widening only, so that a refresh never makes a column jump back.
void TPlusDBGridCustomPrivate::fitColumns()
{
    constexpr int rowsMeasured = 50;
    const QFontMetrics text = q->fontMetrics();
    const QFontMetrics title = q->horizontalHeader()->fontMetrics();
    const int rows = qMin(model->rowCount(), rowsMeasured);
    for (int c = 0; c < int(columns.size()); ++c) {
        TPlusDBColumn *column = columns[c].get();
        if (column->isWidthKept() || !column->Visible())
            continue;
        int widest = title.horizontalAdvance(column->Caption());
        for (int row = 0; row < rows; ++row)
            widest = qMax(widest, text.horizontalAdvance(q->cellText(row, c)));
        const int fitted = win::fittedColumnWidth(q, widest);
        if (fitted > column->Width())
            column->setWidth(fitted);
    }
}

void TPlusDBGridCustomPrivate::applyColumnToView(int index)
{
    if (index < 0 || index >= int(columns.size()))
        return;
    const QScopedValueRollback applying(applyingWidth, true);
    q->setColumnWidth(index, columns[index]->Width());
    q->setColumnHidden(index, !columns[index]->Visible());
}

// The operator dragged a title's divider: the column keeps that width.
void TPlusDBGridCustomPrivate::sectionResized(int index, int width)
{
    if (applyingWidth || width <= 0 || index < 0 || index >= int(columns.size()))
        return;
    if (columns[index]->Width() != width) {
        const QScopedValueRollback applying(applyingWidth, true);
        columns[index]->setKeptWidth(width);
    }
}

QColor TPlusDBGridCustomPrivate::baseColor() const
{
    return q->palette().color(QPalette::Base);
}

int TPlusDBGridCustomPrivate::columnOfField(db::Field *field) const
{
    if (!field)
        return -1;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[i]->FieldName().compare(field->fieldName(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Grid

TPlusDBGridCustom::TPlusDBGridCustom(QWidget *parent)
    : QTableView(parent), d(std::make_unique<TPlusDBGridCustomPrivate>(this))
{
    d->model = new PlusDBGridModel(d.get());
    setModel(d->model);
    setItemDelegate(new PlusDBGridDelegate(this));
    d->header = new PlusDBGridHeader(this);
    setHorizontalHeader(d->header);
    connect(d->header, &QHeaderView::sectionResized, this,
            [this](int index, int, int width) { d->sectionResized(index, width); });
    d->indicator = new PlusDBGridIndicator(this);
    setVerticalHeader(d->indicator);
    d->corner = new PlusDBGridCorner(this);
    setCornerButtonEnabled(false);
    // Qt's own sorting, selection and editing give way to the grid's rules.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    // Pixel steps, so that a column can be brought just right of the pinned ones.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    d->mark = std::make_unique<TMark>(this);
    d->search = std::make_unique<TSearch>(this);
    d->sort = std::make_unique<TSort>(this);
    d->columnActions = std::make_unique<TColumnActions>(this);
    d->keys = std::make_unique<TKeys>(this);
    d->select = std::make_unique<TSelect>(this);
    d->titleGrid = std::make_unique<TTitleGrid>(this);

    d->readOnly = true;
    setOptions(kCreatedOptions);
    d->transCapt = QStringList(kTransCaptCount, QString());
    d->transCapt[0] = QString::fromUtf8("столбики");

    int height = QFontMetrics(font()).height() + 3;
    if (d->options.testFlag(DBGridOption::dgRowLines))
        ++height;
    d->titleGrid->setHeight(height);
    setRowsHeight(height);
    setFlatBorder(false);
    setMinimumSize(kIndicatorWidth * 3, height * 2);
}

TPlusDBGridCustom::~TPlusDBGridCustom()
{
    // The search box lives on the grid's parent; it must not outlive its grid.
    delete d->incEdit.data();
    d->detach();
    d->mark->clear();
}

db::DataSource *TPlusDBGridCustom::DataSource() const
{
    return d->source;
}

void TPlusDBGridCustom::setDataSource(db::DataSource *source)
{
    d->attach(source);
}

db::DataSet *TPlusDBGridCustom::dataSet() const
{
    return d->source ? d->source->dataSet() : nullptr;
}

bool TPlusDBGridCustom::isDataLinkActive() const
{
    db::DataSet *ds = dataSet();
    return ds && ds->isActive() && (!d->source || d->source->isEnabled());
}

db::Field *TPlusDBGridCustom::fieldByName(const QString &name) const
{
    db::DataSet *ds = dataSet();
    return ds && ds->isActive() ? ds->findField(name) : nullptr;
}

bool TPlusDBGridCustom::fHasRecord() const
{
    return isDataLinkActive() && !dataSet()->isEmpty();
}

TMark *TPlusDBGridCustom::Mark() const { return d->mark.get(); }
void TPlusDBGridCustom::setMark(const TMark &value) { d->mark->assign(value); }
TSearch *TPlusDBGridCustom::Search() const { return d->search.get(); }
void TPlusDBGridCustom::setSearch(const TSearch &value) { d->search->assign(value); }
TSort *TPlusDBGridCustom::Sort() const { return d->sort.get(); }
void TPlusDBGridCustom::setSort(const TSort &value) { d->sort->assign(value); }
TColumnActions *TPlusDBGridCustom::ColumnActions() const { return d->columnActions.get(); }
void TPlusDBGridCustom::setColumnActions(const TColumnActions &value) { d->columnActions->assign(value); }
TSelect *TPlusDBGridCustom::Select() const { return d->select.get(); }
void TPlusDBGridCustom::setSelect(const TSelect &value) { d->select->assign(value); }
TKeys *TPlusDBGridCustom::Keys() const { return d->keys.get(); }
TTitleGrid *TPlusDBGridCustom::TitleGrid() const { return d->titleGrid.get(); }

int TPlusDBGridCustom::ColumnsCount() const
{
    return int(d->columns.size());
}

TPlusDBColumn *TPlusDBGridCustom::Columns(int index) const
{
    return index >= 0 && index < ColumnsCount() ? d->columns[index].get() : nullptr;
}

TPlusDBColumn *TPlusDBGridCustom::addColumn(const QString &fieldName)
{
    if (d->defaultColumns) {
        // The first column added in code replaces the columns made from the fields.
        d->defaultColumns = false;
        d->columns.clear();
    }
    d->columns.push_back(std::make_unique<TPlusDBColumn>(this, fieldName));
    d->model->columnsReset();
    for (int i = 0; i < ColumnsCount(); ++i)
        d->applyColumnToView(i);
    return d->columns.back().get();
}

void TPlusDBGridCustom::moveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= ColumnsCount() || to >= ColumnsCount() || from == to)
        return;
    d->defaultColumns = false;
    auto column = std::move(d->columns[from]);
    d->columns.erase(d->columns.begin() + from);
    d->columns.insert(d->columns.begin() + to, std::move(column));
    if (d->sortedColumn == from)
        d->sortedColumn = to;
    d->model->columnsReset();
    for (int i = 0; i < ColumnsCount(); ++i)
        d->applyColumnToView(i);
    d->syncCurrentRow();
}

void TPlusDBGridCustom::clearColumns()
{
    d->columns.clear();
    d->defaultColumns = true;
    d->rebuildDefaultColumns();
    for (int i = 0; i < ColumnsCount(); ++i)
        d->applyColumnToView(i);
}

int TPlusDBGridCustom::columnIndex(const TPlusDBColumn *column) const
{
    for (int i = 0; i < ColumnsCount(); ++i) {
        if (d->columns[i].get() == column)
            return i;
    }
    return -1;
}

int TPlusDBGridCustom::SelectedIndex() const
{
    return currentIndex().isValid() ? currentIndex().column() : (ColumnsCount() > 0 ? d->fixedCols : -1);
}

void TPlusDBGridCustom::setSelectedIndex(int index)
{
    if (index < 0 || index >= ColumnsCount())
        return;
    const int row = qMax(0, d->currentRow());
    if (row < d->model->rowCount())
        setCurrentIndex(d->model->index(row, index));
}

db::Field *TPlusDBGridCustom::SelectedField() const
{
    TPlusDBColumn *column = Columns(SelectedIndex());
    return column ? column->Field() : nullptr;
}

int TPlusDBGridCustom::RowsHeight() const
{
    return d->rowsHeight;
}

void TPlusDBGridCustom::setRowsHeight(int value)
{
    d->rowsHeight = qMax(1, value);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(d->rowsHeight);
    viewport()->update();
}

bool TPlusDBGridCustom::ShowTruncText() const { return d->showTruncText; }
void TPlusDBGridCustom::setShowTruncText(bool value) { d->showTruncText = value; }

bool TPlusDBGridCustom::FlatBorder() const
{
    return d->flatBorder;
}

void TPlusDBGridCustom::setFlatBorder(bool value)
{
    d->flatBorder = value;
    setFrameShape(value ? QFrame::Box : QFrame::StyledPanel);
    setFrameShadow(value ? QFrame::Plain : QFrame::Sunken);
}

bool TPlusDBGridCustom::ShowGlyphs() const { return d->showGlyphs; }
void TPlusDBGridCustom::setShowGlyphs(bool value)
{
    d->showGlyphs = value;
    viewport()->update();
}

bool TPlusDBGridCustom::DefaultDrawing() const { return d->defaultDrawing; }
void TPlusDBGridCustom::setDefaultDrawing(bool value)
{
    d->defaultDrawing = value;
    viewport()->update();
}

bool TPlusDBGridCustom::MultiSelect() const
{
    return d->multiSelect;
}

void TPlusDBGridCustom::setMultiSelect(bool value)
{
    d->multiSelect = value;
    if (!value) {
        d->selection.clear();
        d->selectionIndex.clear();
        d->extending = false;
    }
    viewport()->update();
}

bool TPlusDBGridCustom::ClearSelection() const { return d->clearSelection; }
void TPlusDBGridCustom::setClearSelection(bool value) { d->clearSelection = value; }

TDBGridOptions TPlusDBGridCustom::Options() const
{
    TDBGridOptions result = d->options;
    result.setFlag(DBGridOption::dgMultiSelect, d->multiSelect);
    return result;
}

void TPlusDBGridCustom::setOptions(TDBGridOptions value)
{
    d->options = value;
    d->options.setFlag(DBGridOption::dgMultiSelect, false);
    horizontalHeader()->setVisible(value.testFlag(DBGridOption::dgTitles));
    verticalHeader()->setVisible(value.testFlag(DBGridOption::dgIndicator));
    verticalHeader()->setFixedWidth(kIndicatorWidth);
    horizontalHeader()->setSectionResizeMode(value.testFlag(DBGridOption::dgColumnResize) ? QHeaderView::Interactive
                                                                                          : QHeaderView::Fixed);
    setTabKeyNavigation(value.testFlag(DBGridOption::dgTabs));
    d->updateEditTriggers();
    if (d->multiSelect != value.testFlag(DBGridOption::dgMultiSelect))
        setMultiSelect(value.testFlag(DBGridOption::dgMultiSelect));
    viewport()->update();
}

bool TPlusDBGridCustom::ReadOnly() const { return d->readOnly; }
void TPlusDBGridCustom::setReadOnly(bool value)
{
    d->readOnly = value;
    d->updateEditTriggers();
}
TDefaultEditor TPlusDBGridCustom::DefaultEditor() const { return d->defaultEditor; }
void TPlusDBGridCustom::setDefaultEditor(TDefaultEditor value) { d->defaultEditor = value; }

void TPlusDBGridCustom::SetTransCapt(const QStringList &texts)
{
    if (texts.size() != kTransCaptCount)
        throw std::invalid_argument("TPlusDBGridCustom.SetTransCapt: exactly seven texts are expected");
    d->transCapt = texts;
}

QString TPlusDBGridCustom::transCapt(int index) const
{
    return d->transCapt.value(index);
}

void TPlusDBGridCustom::ColumnView()
{
    quint16 key = 'V';
    MarkKeyDown(this, key, Qt::ShiftModifier | Qt::ControlModifier);
}

int TPlusDBGridCustom::GetTitleOffset() const
{
    return d->options.testFlag(DBGridOption::dgTitles) ? 1 : 0;
}

int TPlusDBGridCustom::fixedColumnCount() const
{
    return d->fixedCols;
}

void TPlusDBGridCustom::setFixedColumnCount(int count)
{
    d->fixedCols = qMax(0, count);
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() < d->fixedCols)
        setCurrentIndex(d->model->index(current.row(), fCalcLeftColumn()));
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

int TPlusDBGridCustom::fCalcLeftColumn() const
{
    for (int i = d->fixedCols; i < ColumnsCount(); ++i) {
        if (d->columns[i]->Visible() && d->columns[i]->Width() > 0)
            return i;
    }
    return qMin(d->fixedCols, ColumnsCount() - 1);
}

void TPlusDBGridCustom::columnChanged(TPlusDBColumn *)
{
    horizontalHeader()->viewport()->update();
    viewport()->update();
}

void TPlusDBGridCustom::columnWidthChanged(TPlusDBColumn *column)
{
    d->applyColumnToView(columnIndex(column));
}

void TPlusDBGridCustom::columnVisibilityChanged(TPlusDBColumn *column)
{
    d->applyColumnToView(columnIndex(column));
}

namespace {

// Dates and times as the operator's locale writes them, to the second; the rows keep the
// stored text, which is their identity.
QString shownText(const db::Field *field, const QString &stored)
{
    const db::FieldType type = field->dataType();
    if (stored.isEmpty()
        || (type != db::FieldType::Date && type != db::FieldType::DateTime && type != db::FieldType::Time))
        return stored;
    QString iso = stored;
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    QDateTime value = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime(QDate(1899, 12, 30), QTime::fromString(stored, Qt::ISODateWithMs));
    if (!value.isValid())
        return stored;
    return TPlusDBGridCustom::dateTimeText(field, value);
}

} // namespace

QString TPlusDBGridCustom::dateTimeText(const db::Field *field, const QDateTime &value)
{
    switch (field->dataType()) {
    case db::FieldType::Date:
        return rtl::formatDateTime(u"ddddd", value);
    case db::FieldType::Time:
        return rtl::formatDateTime(u"tt", value);
    case db::FieldType::DateTime:
        return rtl::dateTimeText(value);
    default:
        return QString();
    }
}

QString TPlusDBGridCustom::cellText(int row, int dataCol) const
{
    TPlusDBColumn *column = Columns(dataCol);
    db::Field *field = column ? column->Field() : nullptr;
    return field ? shownText(field, storedCellText(row, dataCol)) : QString();
}

QString TPlusDBGridCustom::storedCellText(int row, int dataCol) const
{
    TPlusDBColumn *column = Columns(dataCol);
    db::Field *field = column ? column->Field() : nullptr;
    if (!field || row < 0)
        return {};
    if (row == d->currentRow())
        return field->asString();
    const GridRow &data = d->reader.row(row);
    return data.valid ? data.texts.value(field->index()) : QString();
}

void TPlusDBGridCustom::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (d->syncing || !current.isValid())
        return;
    db::DataSet *ds = dataSet();
    if (ds && ds->isActive() && current.row() != d->currentRow()) {
        d->syncing = true;
        try {
            ds->setRecNo(current.row() + 1);
        } catch (const db::Error &error) {
            // Leaving a record that cannot be posted: the user is told and stays on it.
            win::Dialogs::instance().messageDlg(error.message(), win::MessageDlgType::Error,
                                                {win::DialogAnswer::Ok}, this);
        }
        d->syncing = false;
        d->syncCurrentRow();
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TPlusDBGridCustom::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && d->fixedCols > 0) {
        // Scrolling moved the pinned columns' pixels too: paint them again in place.
        viewport()->update();
        horizontalHeader()->viewport()->update();
    }
    d->stopTracking();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TPlusDBGridCustom::updateGeometries()
{
    QTableView::updateGeometries();
    if (d->corner) {
        const QRect r(frameWidth(), frameWidth(), verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                      horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0);
        d->corner->setGeometry(r);
        d->corner->setVisible(r.width() > 0 && r.height() > 0);
        d->corner->raise();
    }
}
