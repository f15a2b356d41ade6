#pragma once

#include "IZavDataGrid.h"
#include "uPlusDBGridTypes.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QTableView>

#include <memory>
#include <vector>

namespace db {
class DataSet;
class Field;
class DataSource;
struct Bookmark;
}

class TColumnActions;
class TIncEdit;
class TKeys;
class TMark;
class TSearch;
class TSelect;
class TSort;
class TTitleGrid;
class TPlusDBGridCustomPrivate;

// The data grid of every service list: a read-only table over a data set with record
// marks, title-click sorting, incremental search, current-row painting, column actions,
// a column chooser and its own key and mouse rules. The view follows the data set's
// current record and moves it; Qt's own sorting, key handling and selection painting
// are replaced by the grid's rules.
class MARKTABLECORE_EXPORT TPlusDBGridCustom : public QTableView, public IZavDataGrid
{
    Q_OBJECT
    Q_INTERFACES(IZavDataGrid)
    // What a form description stores of the grid beyond QTableView's own properties.
    // The columns and each settings object travel as JSON text (empty: the defaults),
    // so a form loaded at run time without generated code gets them back.
    Q_PROPERTY(int RowsHeight READ RowsHeight WRITE setRowsHeight)
    Q_PROPERTY(bool ShowTruncText READ ShowTruncText WRITE setShowTruncText)
    Q_PROPERTY(bool FlatBorder READ FlatBorder WRITE setFlatBorder)
    Q_PROPERTY(bool ShowGlyphs READ ShowGlyphs WRITE setShowGlyphs)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE setDefaultDrawing)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool ClearSelection READ ClearSelection WRITE setClearSelection)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(PlusDBGridEnums::TDBGridOptions Options READ Options WRITE setOptions)
    Q_PROPERTY(PlusDBGridEnums::TDefaultEditor DefaultEditor READ DefaultEditor WRITE setDefaultEditor)
    Q_PROPERTY(QString Columns READ columnsText WRITE setColumnsText)
    Q_PROPERTY(QString Mark READ markText WRITE setMarkText)
    Q_PROPERTY(QString Search READ searchText WRITE setSearchText)
    Q_PROPERTY(QString Sort READ sortText WRITE setSortText)
    Q_PROPERTY(QString Select READ selectText WRITE setSelectText)
    Q_PROPERTY(QString ColumnActions READ columnActionsText WRITE setColumnActionsText)
    Q_PROPERTY(QString TitleGrid READ titleGridText WRITE setTitleGridText)

public:
    explicit TPlusDBGridCustom(QWidget *parent = nullptr);
    ~TPlusDBGridCustom() override;

    // Data.
    db::DataSource *DataSource() const;
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;
    bool isDataLinkActive() const;
    db::Field *fieldByName(const QString &name) const;
    // True when the data link is active and holds at least one record.
    bool fHasRecord() const;

    // Settings objects; the setters copy into the owned object.
    TMark *Mark() const;
    void setMark(const TMark &value);
    TSearch *Search() const;
    void setSearch(const TSearch &value);
    TSort *Sort() const;
    void setSort(const TSort &value);
    TColumnActions *ColumnActions() const;
    void setColumnActions(const TColumnActions &value);
    TSelect *Select() const;
    void setSelect(const TSelect &value);
    TKeys *Keys() const;
    TTitleGrid *TitleGrid() const;

    // Columns: built from the data set's visible fields until a column is added in code.
    int ColumnsCount() const;
    TPlusDBColumn *Columns(int index) const;
    TPlusDBColumn *addColumn(const QString &fieldName);
    void moveColumn(int from, int to);
    void clearColumns();
    int columnIndex(const TPlusDBColumn *column) const;
    // The current data column and its field.
    int SelectedIndex() const;
    void setSelectedIndex(int index);
    db::Field *SelectedField() const;

    // Published properties.
    int MarkCount() const { return GetCount(); }
    int RowsHeight() const;
    void setRowsHeight(int value);
    bool ShowTruncText() const;
    void setShowTruncText(bool value);
    bool FlatBorder() const;
    void setFlatBorder(bool value);
    bool ShowGlyphs() const;
    void setShowGlyphs(bool value);
    bool DefaultDrawing() const;
    void setDefaultDrawing(bool value);
    bool MultiSelect() const;
    void setMultiSelect(bool value);
    bool ClearSelection() const;
    void setClearSelection(bool value);
    TDBGridOptions Options() const;
    void setOptions(TDBGridOptions value);
    bool ReadOnly() const;
    void setReadOnly(bool value);
    TDefaultEditor DefaultEditor() const;
    void setDefaultEditor(TDefaultEditor value);

    // The stored form of the columns and settings objects. Reading a text applies what
    // it names through the setters and keeps the rest; a text that is no JSON, or a value
    // out of range, is skipped with a warning, since a form must still load.
    QString columnsText() const;
    void setColumnsText(const QString &text);
    QString markText() const;
    void setMarkText(const QString &text);
    QString searchText() const;
    void setSearchText(const QString &text);
    QString sortText() const;
    void setSortText(const QString &text);
    QString selectText() const;
    void setSelectText(const QString &text);
    QString columnActionsText() const;
    void setColumnActionsText(const QString &text);
    QString titleGridText() const;
    void setTitleGridText(const QString &text);

    // While a cell is drawn, the value of a field in the row being drawn, which need not
    // be the current record: handlers of the drawing events colour a row by its own values.
    // Outside the drawing, or for an unknown field, the value is null.
    QVariant DrawnRowValue(const QString &fieldName) const;

    // Events.
    TDrawColumnCellEvent OnDrawColumnCell;
    TDrawColumnCellEvent OnDrawCollAfter;
    TGetCellParamsEvent OnGetCellParams;
    TGetCellPropsEvent OnGetCellProps;
    TDBEditShowEvent OnShowEditor;
    TCheckTitleBtnEvent OnCheckButton;
    TNotifyEvent OnEditChange;
    TNotifyEvent OnTopLeftChanged;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown; // the control's own key event
    TMouseWheelEvent OnMouseWheelDown;
    TMouseWheelEvent OnMouseWheelUp;
    // Ctrl+Delete deletes through this handler only; without one it deletes nothing.
    TDeleteRecordEvent OnDeleteRecord;

    // The seven translatable texts: chooser caption, its OK and Cancel captions, the
    // hints of its select-all, clear and invert buttons, the question before a large sort.
    void SetTransCapt(const QStringList &texts);
    QString transCapt(int index) const;
    // Opens the column chooser exactly as its key does.
    void ColumnView();

    // Record marks.
    int GetCount() const;
    bool fRowsSelected() const;
    virtual int IndexMark();
    void AddMark();
    void DeleteMark(int n);
    void ClearMark();
    bool GoToMark(int n);
    QVariant GoToMarkNoMove(int n, const QString &resultFields, const QString &keyFields);
    void InsertMark(const QVariant &values);
    void InsertMarkSec();
    bool fEOF();
    // The texts mark n holds (key fields, all fields, or nothing for a bookmark mark).
    QStringList MarkValues(int n) const;
    // Is the record shown in this row marked (row counts from 0)?
    bool isRowMarked(int row) const;

    // Sorting, search and column actions.
    void pTitleBtnClick(QObject *sender, int aCol, db::Field *field);
    int sortedColumn() const;
    int sortDirection() const; // 0 none, 1 ascending, 2 descending
    bool fIncSearch();
    void pPlaseIncEdit();
    bool fFindRecord(const QString &text);
    bool fIsValidChar(QChar ch) const;
    TIncEdit *incEdit() const;
    bool isIncEditVisible() const;
    void incEditClosed(TIncEdit *edit);

    // Multi-selection by bookmarks.
    void SelectAll();
    void UnselectAll();
    void ToggleRowSelection();
    int GetSelCount() const;
    void GotoSelection(int index);
    bool fActiveRowSelected() const;
    bool isRowSelected(int row) const;
    void DisableScroll();
    void EnableScroll();
    bool ScrollDisabled() const;

    // The key dispatcher: key events, column actions and mark keys.
    void MarkKeyDown(QObject *sender, quint16 &key, TShiftState shift);
    // The control's key handling for a virtual key (what a key press runs).
    void KeyDown(quint16 &key, TShiftState shift);

    // What the quick search asks of the grid.
    bool HasDataSource() const override;
    bool HasDataSet() const override;
    int RecordCount() const override;
    QString SelectedFieldName() const override;
    FieldState FieldStateOf(const QString &fieldName, QString *displayLabel) const override;
    bool Locate(const QString &fieldName, const QString &value, bool caseInsensitive, bool partialKey) override;

    int GetTitleOffset() const;
    int fGetImageIndex(db::Field *field) const;
    int fCalcLeftColumn() const;
    static void ChangeColorBitmap(QImage &bitmap, const QColor &newColor, const QColor &oldColor);

    // Opens the in-place editor where the grid, the field and OnShowEditor allow it.
    using QTableView::edit;

    // The fixed columns are pinned to the left edge: these see them where they are painted.
    QModelIndex indexAt(const QPoint &pos) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Bookkeeping for the settings objects and columns.
    int fixedColumnCount() const;
    void setFixedColumnCount(int count);
    void columnChanged(TPlusDBColumn *column);
    void columnWidthChanged(TPlusDBColumn *column);
    void columnVisibilityChanged(TPlusDBColumn *column);
    // What the cell of a column in a row (counted from 0) shows (dates and times as the operator's locale writes them), and the
    // field's stored text that an editor of the cell starts from.
    QString cellText(int row, int dataCol) const;
    QString storedCellText(int row, int dataCol) const;
    // A value of a date, time or date-and-time field as the cells show it: by the
    // operator's locale, to the second; the forms library's dialogs show and read dates
    // the same way. Any other field type gives an empty text.
    static QString dateTimeText(const db::Field *field, const QDateTime &value);

protected:
    virtual bool CanMark();
    virtual void DoTitleClick(int aCol, db::Field *field);
    virtual void pCheckTitleButton(int aCol, int aDepth, bool &enabled);
    // The hint for a point of the viewport or the title row; false: no hint.
    bool CMHintShow(const QPoint &globalPos, QString &text);

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    // Typing never jumps to a matching row: the incremental search does that.
    void keyboardSearch(const QString &) override {}
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    friend class TPlusDBGridCustomPrivate;
    friend class PlusDBGridDelegate;
    friend class PlusDBGridHeader;
    friend class PlusDBGridIndicator;
    friend class PlusDBGridCorner;
    friend class TIncEdit;
    std::unique_ptr<TPlusDBGridCustomPrivate> d;
};
