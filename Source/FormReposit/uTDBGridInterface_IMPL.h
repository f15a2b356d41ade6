#pragma once

// IDBGrid over the data grid. A form creates one object per data grid and keeps it in
// its TDBIntList, which owns it; from then on the form and the shared forms library reach
// the grid's columns, data set, check field and events through the interface only.
// Child controls placed on the grid (the filter indicator) are hidden while it scrolls.

#include "DBGridInterface.h"

#include <QtCore/QPointer>

class TPlusDBGridCustom;

class TDBGridIntObj : public TGridInterfaced, public IDBGrid
{
    Q_OBJECT
    Q_INTERFACES(IDBGrid)
public:
    // Throws "Invalid class typecast" for a widget that is not a data grid.
    explicit TDBGridIntObj(QWidget *Grid);
    ~TDBGridIntObj() override;

    static TGridInterfaced *Create(QWidget *Grid) { return new TDBGridIntObj(Grid); }
    static bool IsDataGrid(const QWidget *Grid);

    int GetColumnCount() override;
    QString GetColumnTitle(int Index) override;
    int GetColumnWidth(int Index) override;
    db::Field *GetColumnField(int Index) override;
    TDBGridOptionBits GetOptions() override;
    void SetOptions(TDBGridOptionBits Value) override;
    TDrawCheckEvent GetOnDrawCheck() override { return m_onDrawCheck; }
    void SetOnDrawCheck(TDrawCheckEvent Value) override;
    QFont *GetFont() override;
    TCellClickEvent GetOnCellClick() override { return m_onCellClick; }
    void SetOnCellClick(TCellClickEvent Value) override;
    TKeyEvent GetOnKeyDown() override;
    void SetOnKeyDown(TKeyEvent Value) override;
    db::DataSet *GetDataSet() override;
    QWidget *GetGrid() override;
    QString GetCheckFieldName() override { return m_checkFieldName; }
    void SetCheckFieldName(const QString &Value) override { m_checkFieldName = Value; }
    bool IsCheckFieldVisible() override;
    bool GetCheckValue() override;
    bool GetColumnVisible(int Index) override;
    void SetCheckValue(bool Value) override;
    void SelectAll() override;
    void UnselectAll() override;
    void InvertSelection() override;
    void SelectAllEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) override;
    void UnselectAllEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) override;
    void InvertSelectionEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) override;
    db::DataSource *GetDataSource() override;
    void SetDataSource(db::DataSource *Value) override;
    void SetDataSet(db::DataSet *Value) override;
    TWndMethod GetWindowProc() override { return m_windowProc; }
    void SetWindowProc(TWndMethod Value) override { m_windowProc = std::move(Value); }
    TChangeDataSetEvent GetOnChangeDataSet() override { return m_onChangeDataSet; }
    void SetOnChangeDataSet(TChangeDataSetEvent Value) override { m_onChangeDataSet = std::move(Value); }
    TChangeDataSourceEvent GetOnChangeDataSource() override { return m_onChangeDataSource; }
    void SetOnChangeDataSource(TChangeDataSourceEvent Value) override { m_onChangeDataSource = std::move(Value); }
    void StretchLastColumn(int MinWidth) override;
    void StretchColumn(int Index, int MinWidth) override;
    TNotifyEvent GetOnResize() override { return m_onResize; }
    void SetOnResize(TNotifyEvent Value) override { m_onResize = std::move(Value); }

    // The hide and show steps around one scroll step.
    void HideChildControls();
    void ShowChildControls();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NewWindowProc(QEvent *message);
    void runSelect(int mode);
    void runMySelect(int mode, const TNotifyEvent &markProc, const TNotifyEvent &moveProc);

    QPointer<TPlusDBGridCustom> m_grid;
    QString m_checkFieldName;
    TDrawCheckEvent m_onDrawCheck;
    TCellClickEvent m_onCellClick;
    TChangeDataSetEvent m_onChangeDataSet;
    TChangeDataSourceEvent m_onChangeDataSource;
    TNotifyEvent m_onResize;
    TWndMethod m_windowProc;
    QList<QPointer<QWidget>> m_hiddenControls;
    db::DataSet *m_dataSet = nullptr;
    db::DataSource *m_dataSource = nullptr;
    bool m_ownDrawing = false;
    bool m_ownCellClick = false;
};
