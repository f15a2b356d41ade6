#pragma once

// The base of the modal record pickers: a descendant supplies the grid and the query
// text; GetList opens the query, shows the dialog and returns the chosen record (single
// choice) or every marked record (multiple choice) as a TDBItemList.

#include "uDlgBaseForm.h"

#include <memory>

namespace db {
class DataSource;
}

class QAction;
class QShowEvent;
class QToolBar;
class TDBNavigator;
class TDBItem;
class TDBItemList;

class TSelectBaseFrm : public TDlgBaseForm
{
    Q_OBJECT
public:
    TSelectBaseFrm(QWidget *AOwner, bool MultiSelect, const QString &Schema, db::Session *Session);
    ~TSelectBaseFrm() override;

    // True when the operator accepted; List then holds the choice.
    virtual bool GetList(TDBItemList *List);
    // Direct use is refused: only GetList shows the picker.
    int exec() override;
    void done(int r) override;

    bool MultiSelect() const { return m_multiSelect; }
    QString KeyFieldName;
    bool AutoClose = true;

    QToolBar *ToolBar3 = nullptr;
    // Over the current query (OraQuery1 until a descendant chooses its own).
    db::DataSource *DataSource1() const { return m_dataSource1.get(); }
    TDBNavigator *DBNavigator3 = nullptr;
    QAction *ToolButton1 = nullptr;
    QAction *btnSeparator = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actRemSelection = nullptr;
    QAction *actInvertSelection = nullptr;

    virtual void GetFieldNames(QStringList &Names);
    virtual void SetMultiSelect(bool Value);
    // A new item of the current record; the caller owns it.
    virtual TDBItem *GetDBItem();
    virtual void MarkItem(const TDBItem *Item);
    virtual bool CheckSelection();
    virtual void AppendList(TDBItemList *List);
    virtual void BeginScan(int) {}
    virtual void ScanRecord() {}
    virtual void EndScan() {}
    virtual bool HasRecords();
    virtual void ShowNoRecords();
    virtual void ShowNoSelection();
    virtual void ShowEmptyInfo();
    virtual bool IsAllSelected(const TDBItemList *List);

protected:
    void FormCreate() override;
    void FormShow() override;
    void showEvent(QShowEvent *e) override;
    bool FormCloseQuery() override;
    void ChangeQuery(TOraQuery *Query) override;

private:
    bool checkedRecordExists();
    bool isChecked();
    void markAll(int mode);
    void remarkList();
    void collectMarked(TDBItemList *List);

    std::unique_ptr<db::DataSource> m_dataSource1;
    bool m_multiSelect = false;
    bool m_inGetList = false;
    int m_closingWith = 0;
    TDBItemList *m_list = nullptr;
};
