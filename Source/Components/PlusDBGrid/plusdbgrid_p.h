#pragma once

// Internals of the data grid: its state, the model over the data set, the row
// reader, the cell painter and the title and indicator headers.

#include "uPlusDBGridCustom.h"
#include "uPlusDBGridMark.h"

#include "dataset.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>

#include <deque>
#include <memory>
#include <vector>

class QLabel;

// What the grid keeps of one record for painting: every field's text and its bookmark.
struct GridRow
{
    QStringList texts;
    qint64 rowId = -1;
    bool valid = false;
};

// Reads records of the data set for painting without telling anybody: controls and
// scroll handlers are held off while the cursor visits the rows, and the current record
// is restored. Rows are kept in blocks; the current record is always read afresh.
class GridRowReader
{
public:
    explicit GridRowReader(TPlusDBGridCustomPrivate *grid) : m_grid(grid) {}

    const GridRow &row(int row);
    // The row when it was read already, else nullptr.
    const GridRow *cachedRow(int row) const;
    GridRow currentRow() const;
    void clear();
    void forgetRow(int row);
    bool isReading() const { return m_reading; }
    // Runs work with the cursor free to move; the current record and handlers come back.
    template<typename Work>
    void withQuietCursor(Work work);

private:
    static constexpr int kBlockRows = 128;
    static constexpr size_t kMaxBlocks = 256;
    void readBlock(int block);
    void readInPlace(db::DataSet *ds, int first, int last, std::vector<GridRow> &rows);
    void readVisiting(int first, int last, std::vector<GridRow> &rows);

    TPlusDBGridCustomPrivate *m_grid;
    QHash<int, std::vector<GridRow>> m_blocks;
    std::deque<int> m_blockOrder;
    GridRow m_empty;
    bool m_reading = false;
};

class PlusDBGridModel : public QAbstractTableModel
{
public:
    explicit PlusDBGridModel(TPlusDBGridCustomPrivate *grid) : m_grid(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void reset(int rows);
    void columnsReset();
    void rowChanged(int row);

private:
    TPlusDBGridCustomPrivate *m_grid;
    int m_rows = 0;
};

class PlusDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit PlusDBGridDelegate(TPlusDBGridCustom *grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    TPlusDBGridCustom *m_grid;
};

// The title row: titles as buttons with pictures and the sort arrow; presses are the grid's.
class PlusDBGridHeader : public QHeaderView
{
public:
    explicit PlusDBGridHeader(TPlusDBGridCustom *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool mouseEvent(QMouseEvent *event);

    TPlusDBGridCustom *m_grid;
    bool m_pinnedGesture = false; // the press was on a pinned title: the whole drag is
};

// The indicator column: current-record arrow, mark and multi-selection images.
class PlusDBGridIndicator : public QHeaderView
{
public:
    explicit PlusDBGridIndicator(TPlusDBGridCustom *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *) override {}
    void mouseDoubleClickEvent(QMouseEvent *) override {}

private:
    TPlusDBGridCustom *m_grid;
};

// The grid-editor button in the top-left corner.
class PlusDBGridCorner : public QWidget
{
public:
    explicit PlusDBGridCorner(TPlusDBGridCustom *grid);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    TPlusDBGridCustom *m_grid;
};

// Tells the grid that its data source died. The source keeps the grid's link handlers
// until it is destroyed, and they hold the only reference to this object, so its end is
// the source's end. Disarmed when the grid removes its link itself.
class SourceSentinel
{
public:
    explicit SourceSentinel(TPlusDBGridCustomPrivate *grid) : m_grid(grid) {}
    ~SourceSentinel();
    SourceSentinel(const SourceSentinel &) = delete;
    SourceSentinel &operator=(const SourceSentinel &) = delete;
    void disarm() { m_grid = nullptr; }

private:
    TPlusDBGridCustomPrivate *m_grid;
};

class TPlusDBGridCustomPrivate
{
public:
    explicit TPlusDBGridCustomPrivate(TPlusDBGridCustom *q);
    ~TPlusDBGridCustomPrivate();

    // Data link.
    void attach(db::DataSource *source);
    void detach();
    void sourceDestroyed();
    // Catches up when the data set went away without a word (its source was disabled).
    void checkDataSetAlive();
    void activeChanged();
    void recordChanged();
    void dataChanged(db::Field *field);
    void syncCurrentRow();
    void resetRows(int count);
    void rebuildDefaultColumns();
    void fitColumns();
    void applyColumnToView(int index);
    void sectionResized(int index, int width);
    int currentRow() const; // 0-based, -1 without records
    // Painting needs each row's bookmark: bookmark marks or a multi-selection exist.
    bool needsRowIds() const;
    bool isBrowsing() const;

    // Marks.
    QString rowIdentity(const GridRow &row, TMark::Kind kind) const;
    QString currentIdentity(TMark::Kind kind) const;
    TMark::Kind markKind() const;
    TMark::Entry currentEntry() const;
    void toggleMark(bool fromKeyboard);
    bool goToEntry(const TMark::Entry &entry);
    void markAll();
    bool canMarkInPlace();
    void markAllVisiting();
    void markAllInPlace();
    void removeAllMarks();
    void invertMarks();

    // Keys and actions.
    void viewColumns(quint16 key, TShiftState shift);
    void resizeColumns(quint16 key, TShiftState shift);
    void sortColumn(quint16 key, TShiftState shift);
    void viewAllFld(quint16 key, TShiftState shift);
    void markKeys(quint16 &key, TShiftState shift);
    bool gridKeys(quint16 &key, TShiftState shift);
    void ctrlDelete();
    void moveWithSelection(int distance, bool extend);
    void clearMultiSelection();
    int columnOfField(db::Field *field) const;

    // Sorting.
    bool isLarge() const;
    bool sortByMacro(db::Field *field, int aCol);
    void sortByWrapping(db::Field *field, int aCol);

    // Title mouse handling.
    void titlePress(QMouseEvent *event, int logical);
    void titleMove(QMouseEvent *event);
    void titleRelease(QMouseEvent *event);
    void stopTracking();
    void autoWidth(int column, bool fromZero);
    void indicatorClick(int row);

    // In-place editing.
    bool canEditShow(const QModelIndex &index) const;
    bool isBrowsingOrEditing() const;
    void updateEditTriggers();
    void postText(const QModelIndex &index, const QString &text);

    // Fixed columns stay at the left edge while the others scroll under them.
    int pinnedWidth() const;
    bool isPinning() const;
    // The viewport x where a point on the pinned columns really lies; others unchanged.
    int scrolledX(int x) const;
    void paintPinnedCells(QPainter *painter);
    void keepRightOfPinned(int column);

    // Painting.
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    void drawColumnCell(QPainter *painter, const QRect &rect, int row, int dataCol, TGridDrawState state,
                        QColor brush, QColor fontColor, QFont font, bool fromColourStep);
    void plainDraw(QPainter *painter, const QRect &rect, int row, int dataCol, const TGridCanvas &canvas);
    bool isDivider(const QHeaderView *view, int x, int *section) const;
    void drawFocusFrame(QPainter *painter);
    QColor baseColor() const;

    TPlusDBGridCustom *q;
    db::DataSource *source = nullptr;
    int linkId = -1;
    std::weak_ptr<SourceSentinel> sentinel;
    db::DataSet *linkedSet = nullptr; // compared only, never used: it may be gone
    PlusDBGridModel *model = nullptr;
    PlusDBGridHeader *header = nullptr;
    PlusDBGridIndicator *indicator = nullptr;
    PlusDBGridCorner *corner = nullptr;
    GridRowReader reader{this};
    bool syncing = false;
    int drawnRow = -1; // the row a cell of which is being drawn
    bool applyingWidth = false; // the view's sizes follow the columns, not the operator
    QHash<QString, int> keptDefaultWidths; // the operator's widths of the grid's own columns, by field
    int keptColumn = -1; // the current column across a reset of the rows
    int rowCountSeen = 0;

    std::unique_ptr<TMark> mark;
    std::unique_ptr<TSearch> search;
    std::unique_ptr<TSort> sort;
    std::unique_ptr<TColumnActions> columnActions;
    std::unique_ptr<TKeys> keys;
    std::unique_ptr<TSelect> select;
    std::unique_ptr<TTitleGrid> titleGrid;

    bool baseCanMarkRan = false; // the grid's own CanMark answered: no override looks at records

    std::vector<std::unique_ptr<TPlusDBColumn>> columns;
    bool defaultColumns = true;
    int fixedCols = 0;

    int rowsHeight = 17;
    bool showTruncText = true;
    bool flatBorder = false;
    bool showGlyphs = true;
    bool defaultDrawing = true;
    bool multiSelect = false;
    bool clearSelection = true;
    bool readOnly = true;
    TDBGridOptions options;
    TDefaultEditor defaultEditor = TDefaultEditor::deColumnsEditor;
    QStringList transCapt;

    // Sort state, and what the grid did to a query's text for the wrapping sort.
    int sortedColumn = -1;
    int sortDirection = 0;
    QString sortBaseSql;
    QString sortAppliedSql;
    QString sortAppliedField;
    bool sortAppliedDesc = false;

    // Multi-selection.
    QList<db::Bookmark> selection;
    QHash<qint64, int> selectionIndex;
    int anchorRecNo = 0;
    bool extending = false;
    int scrollLock = 0;

    // Incremental search.
    QPointer<TIncEdit> incEdit;
    db::Bookmark incBookmark;
    bool incBookmarkSet = false;

    // Title tracking and column moves.
    bool tracking = false;
    int trackedColumn = -1;
    bool trackPressed = false;
    bool autoSized = false;
    int movingColumn = -1;
    bool moveShown = false;
    bool dividerPressed = false;
    bool pressInFixed = false;
    QColor currentCellBrush;
    QPoint pressPos;
    QLabel *movePicture = nullptr;
    QLabel *moveLabel = nullptr;
};

template<typename Work>
void GridRowReader::withQuietCursor(Work work)
{
    db::DataSet *ds = m_grid->q->dataSet();
    const db::DataSet::Handler before = ds->beforeScroll();
    const db::DataSet::Handler after = ds->afterScroll();
    const int saved = ds->recNo();
    m_reading = true;
    ds->disableControls();
    ds->setBeforeScroll({});
    ds->setAfterScroll({});
    try {
        work(ds);
        if (saved > 0)
            ds->setRecNo(saved);
    } catch (...) {
        ds->setBeforeScroll(before);
        ds->setAfterScroll(after);
        ds->enableControls();
        m_reading = false;
        throw;
    }
    ds->setBeforeScroll(before);
    ds->setAfterScroll(after);
    ds->enableControls();
    m_reading = false;
}
