#pragma once

// The contract through which forms and the shared forms library work on a data grid
// without knowing its class. Every module that passes or receives an IDBGrid compiles
// this one declaration; the operation order below is part of the contract.

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QFont;
class QPainter;
class QWidget;
class IDBGrid;

namespace db {
class DataSet;
class DataSource;
class Field;
}

// The grid's options and a cell's draw state travel as the bits of the grid's own
// option and draw-state flags (dgEditing 0x1 ... dgMultiSelect 0x1000; gdSelected 0x1,
// gdFocused 0x2, gdFixed 0x4), so this declaration needs no grid header.
using TDBGridOptionBits = int;
using TGridDrawStateBits = int;

using TNotifyEvent = std::function<void(QObject *sender)>;
using TKeyEvent = std::function<void(QObject *sender, quint16 &key, Qt::KeyboardModifiers shift)>;
// The grid's window procedure: every event of the grid widget passes through it.
using TWndMethod = std::function<void(QEvent *message)>;
// Asked to paint one data cell; True when it painted the cell itself.
using TDrawCheckEvent = std::function<bool(QObject *Sender, QPainter *Canv, db::Field *fld, const QRect &Rect,
                                           TGridDrawStateBits State)>;
using TCellClickEvent = std::function<void(QObject *Sender, db::Field *fld)>;
// Called before the interface switches to another data set or data source.
using TChangeDataSetEvent = std::function<void(IDBGrid *Sender, db::DataSet *NewDataset)>;
using TChangeDataSourceEvent = std::function<void(IDBGrid *Sender, db::DataSource *NewDataSource)>;

class IDBGrid
{
public:
    virtual ~IDBGrid() = default;

    virtual int GetColumnCount() = 0;
    virtual QString GetColumnTitle(int Index) = 0;
    virtual int GetColumnWidth(int Index) = 0;
    virtual db::Field *GetColumnField(int Index) = 0;
    virtual TDBGridOptionBits GetOptions() = 0;
    virtual void SetOptions(TDBGridOptionBits Value) = 0;
    virtual TDrawCheckEvent GetOnDrawCheck() = 0;
    virtual void SetOnDrawCheck(TDrawCheckEvent Value) = 0;
    virtual QFont *GetFont() = 0;
    virtual TCellClickEvent GetOnCellClick() = 0;
    virtual void SetOnCellClick(TCellClickEvent Value) = 0;
    virtual TKeyEvent GetOnKeyDown() = 0;
    virtual void SetOnKeyDown(TKeyEvent Value) = 0;
    virtual db::DataSet *GetDataSet() = 0;
    virtual QWidget *GetGrid() = 0;
    virtual QString GetCheckFieldName() = 0;
    virtual void SetCheckFieldName(const QString &Value) = 0;
    virtual bool IsCheckFieldVisible() = 0;
    virtual bool GetCheckValue() = 0;
    virtual bool GetColumnVisible(int Index) = 0;
    virtual void SetCheckValue(bool Value) = 0;
    virtual void SelectAll() = 0;
    virtual void UnselectAll() = 0;
    virtual void InvertSelection() = 0;
    virtual void SelectAllEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) = 0;
    virtual void UnselectAllEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) = 0;
    virtual void InvertSelectionEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) = 0;
    virtual db::DataSource *GetDataSource() = 0;
    virtual void SetDataSource(db::DataSource *Value) = 0;
    virtual void SetDataSet(db::DataSet *Value) = 0;
    virtual TWndMethod GetWindowProc() = 0;
    virtual void SetWindowProc(TWndMethod Value) = 0;
    virtual TChangeDataSetEvent GetOnChangeDataSet() = 0;
    virtual void SetOnChangeDataSet(TChangeDataSetEvent Value) = 0;
    virtual TChangeDataSourceEvent GetOnChangeDataSource() = 0;
    virtual void SetOnChangeDataSource(TChangeDataSourceEvent Value) = 0;
    virtual void StretchLastColumn(int MinWidth) = 0;
    virtual void StretchColumn(int Index, int MinWidth) = 0;
    virtual TNotifyEvent GetOnResize() = 0;
    virtual void SetOnResize(TNotifyEvent Value) = 0;
};

#define IDBGrid_iid "{45E61263-A5C6-461C-B10A-6C1CF8961E1E}"
Q_DECLARE_INTERFACE(IDBGrid, IDBGrid_iid)

// The base of every object that wraps a grid. It provides no IDBGrid itself: a form
// keeps one for a grid it cannot wrap, so that every grid of the form has an entry.
// Descendants implement IDBGrid (Q_INTERFACES) and are asked for it by qobject_cast.
class TGridInterfaced : public QObject
{
    Q_OBJECT
public:
    explicit TGridInterfaced(QWidget *grid = nullptr);
    ~TGridInterfaced() override;
};

// How a form chooses the wrapping class at run time.
using TGridInterfacedClass = std::function<TGridInterfaced *(QWidget *grid)>;

// The grid-interface objects of one form; the list owns them.
class TDBIntList
{
public:
    TDBIntList();
    ~TDBIntList();
    TDBIntList(const TDBIntList &) = delete;
    TDBIntList &operator=(const TDBIntList &) = delete;

    int Add(TGridInterfaced *obj);
    int Count() const { return int(m_items.size()); }
    // The interface of entry Index; throws when the entry provides none.
    IDBGrid *GetItem(int Index) const;
    // The interface of the first entry whose grid is Control; nullptr when none.
    IDBGrid *GetInterfaceByHandle(QWidget *Control) const;
    QString GetGridList() const;
    void ShowGridList() const;

private:
    std::vector<std::unique_ptr<TGridInterfaced>> m_items;
};

// The smallest width StretchColumn may give a column.
extern int ColumnMinVariableWidth;
