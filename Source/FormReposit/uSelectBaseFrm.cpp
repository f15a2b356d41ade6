#include "uSelectBaseFrm.h"

#include "dbnavigator.h"
#include "uFormImages.h"

#include "datasource.h"
#include "dialogs.h"
#include "field.h"
#include "uComExceptions.h"
#include "uComFunctions.h"
#include "uComLanguages.h"
#include "uItemID.h"
#include "uKivFormLayout.h"
#include "uOraQuery.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>

namespace {

// Marking modes of the picker's commands.
enum MarkMode { MarkAll = 0, MarkNone = 1, MarkInvert = 3 };

// A mark command's picture: its place in the form's image list, which the resource
// module fills when it is loaded, or the picture the picker is designed with.
QIcon markImage(int index, QStyle::StandardPixmap designed)
{
    const QIcon fromModule = FormBaseImage(index);
    return fromModule.isNull() ? QApplication::style()->standardIcon(designed) : fromModule;
}

QString tr_(const char16_t *text)
{
    QString s = QString::fromUtf16(text);
    return TranslateAplText(s);
}

// Re-enables a data set's controls however the scan ends.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(db::DataSet *dataSet) : m_dataSet(dataSet) { m_dataSet->disableControls(); }
    ~ControlsDisabled() { m_dataSet->enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    db::DataSet *m_dataSet;
};

} // namespace

TSelectBaseFrm::TSelectBaseFrm(QWidget *AOwner, bool MultiSelect, const QString &Schema, db::Session *Session)
    : TDlgBaseForm(AOwner, 0, false, Schema, Session)
    , m_dataSource1(std::make_unique<db::DataSource>(OraQuery1))
{
    ToolBar3 = new QToolBar(this);
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    DBNavigator3 = new TDBNavigator(ToolBar3);
    DBNavigator3->setObjectName(QStringLiteral("DBNavigator3"));
    DBNavigator3->setDataSource(m_dataSource1.get());
    ToolBar3->addWidget(DBNavigator3);
    ToolButton1 = ToolBar3->addSeparator();
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    // The mark commands show pictures only; each caption is its button's hint.
    ToolBar3->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto addAction = [this](const char *name, const QString &text, int mode, const QIcon &image) {
        QAction *action = ToolBar3->addAction(image, text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, mode] { guarded([this, mode] { markAll(mode); }); });
        return action;
    };
    actSelectAll = addAction("actSelectAll", QStringLiteral("Отметить все"), MarkAll,
                             markImage(9, QStyle::SP_DialogYesButton));
    actRemSelection = addAction("actRemSelection", QStringLiteral("Снять все отметки"), MarkNone,
                                markImage(11, QStyle::SP_DialogNoButton));
    actInvertSelection = addAction("actInvertSelection", QStringLiteral("Инвертировать отметки"), MarkInvert,
                                   markImage(10, QStyle::SP_BrowserReload));
    btnSeparator = ToolBar3->addSeparator();
    btnSeparator->setObjectName(QStringLiteral("btnSeparator"));
    SetMultiSelect(MultiSelect);
}

TSelectBaseFrm::~TSelectBaseFrm()
{
    // The navigator is a child and outlives the source otherwise.
    DBNavigator3->setDataSource(nullptr);
}

void TSelectBaseFrm::ChangeQuery(TOraQuery *Query)
{
    TDlgBaseForm::ChangeQuery(Query);
    m_dataSource1->setDataSet(Query);
}

void TSelectBaseFrm::FormCreate()
{
    TDlgBaseForm::FormCreate();
    AutoClose = true;
    if (KeyFieldName.isEmpty())
        KeyFieldName = QStringLiteral("ID");
}

void TSelectBaseFrm::GetFieldNames(QStringList &Names)
{
    Names.clear();
    Names << KeyFieldName << QStringLiteral("NAME");
}

void TSelectBaseFrm::SetMultiSelect(bool Value)
{
    m_multiSelect = Value;
    for (QAction *action : {actSelectAll, actRemSelection, actInvertSelection, btnSeparator})
        action->setVisible(Value);
}

TDBItem *TSelectBaseFrm::GetDBItem()
{
    db::DataSet *query = CurrentQuery();
    if (!query)
        return nullptr;
    return new TDBItem(double(query->fieldByName(KeyFieldName)->value().toLongLong()),
                       query->fieldByName(QStringLiteral("NAME"))->value().toString());
}

void TSelectBaseFrm::MarkItem(const TDBItem *Item)
{
    db::DataSet *query = CurrentQuery();
    if (!query || !Item || Item->isEmpty())
        return;
    // An exact key: a partial one would find 12 for 1.
    if (query->locate(KeyFieldName, qint64(Item->GetID())) && m_multiSelect)
        SetRCheck(query);
}

bool TSelectBaseFrm::isChecked()
{
    db::Field *field = CurrentQuery()->findField(CheckFieldName);
    return field && GetCheckFldValue(field);
}

bool TSelectBaseFrm::checkedRecordExists()
{
    if (!m_multiSelect) {
        ShowText(tr_(u"Вы не в режиме множественного выбора") + QStringLiteral("!!"), 1);
        return false;
    }
    db::DataSet *query = CurrentQuery();
    if (!query->findField(CheckFieldName))
        return false;
    ControlsDisabled guard(query);
    for (query->first(); !query->isEof(); query->next())
        if (isChecked())
            return true;
    query->first();
    return false;
}

bool TSelectBaseFrm::CheckSelection()
{
    if (!HasRecords()) {
        ShowNoRecords();
        return false;
    }
    if (!m_multiSelect)
        return true;
    if (checkedRecordExists())
        return true;
    ShowNoSelection();
    return false;
}

void TSelectBaseFrm::AppendList(TDBItemList *List)
{
    TDBItem *item = GetDBItem();
    if (!item)
        throw EMyException(QStringLiteral("TSelectBaseFrm.AppendList: GetDBItem returned nil"));
    if (List->Add(item) < 0)
        delete item;
}

bool TSelectBaseFrm::HasRecords()
{
    return CurrentQuery() && CurrentQuery()->recordCount() > 0;
}

void TSelectBaseFrm::ShowNoRecords()
{
    ShowText(tr_(u"Нет записей"), 1);
}

void TSelectBaseFrm::ShowNoSelection()
{
    ShowText(tr_(u"Не отмечены записи"), 1);
}

void TSelectBaseFrm::ShowEmptyInfo()
{
    ShowText(tr_(u"Нет записей"), 2);
}

bool TSelectBaseFrm::IsAllSelected(const TDBItemList *List)
{
    TOraQuery *query = CurrentQuery();
    if (!query || !query->filterSql().isEmpty())
        return false;
    return query->recordCount() == List->GetCount() && (!query->isFiltered() || query->filter().isEmpty());
}

int TSelectBaseFrm::exec()
{
    if (m_inGetList)
        return TDlgBaseForm::exec();
    ShowText(QStringLiteral("Не вызызвайте эту функцию вручную!!\rВызывается в GetList"),
             QStringLiteral("TSelectBaseFrm.ShowModal"), 0);
    return QDialog::Rejected;
}

void TSelectBaseFrm::done(int r)
{
    m_closingWith = r;
    TDlgBaseForm::done(r);
}

bool TSelectBaseFrm::FormCloseQuery()
{
    TDlgBaseForm::FormCloseQuery();
    return m_closingWith != QDialog::Accepted || CheckSelection();
}

// A picker keeps no layout of the operator's: it opens as wide as its list's columns and
// its bars need.
void TSelectBaseFrm::showEvent(QShowEvent *e)
{
    TDlgBaseForm::showEvent(e); // the dialog's show opens its list
    guarded([this] {
        TKivFormLayout fit(this);
        FitToContents(fit);
    });
}

void TSelectBaseFrm::FormShow()
{
    TDlgBaseForm::FormShow();
    if (m_list && m_list->GetCount() > 0)
        remarkList();
    else if (m_list && m_list->isAll())
        remarkList();
    TOraQuery *query = CurrentQuery();
    if (m_multiSelect || !query)
        return;
    if (db::Field *check = query->findField(CheckFieldName))
        check->setVisible(false);
    for (QTableView *grid : findChildren<QTableView *>()) {
        if (GetGridDataSet(grid) != query || grid->property("kivPickOnDoubleClick").toBool())
            continue;
        grid->setProperty("kivPickOnDoubleClick", true);
        connect(grid, &QTableView::doubleClicked, this, [this] {
            if (HasRecords())
                done(QDialog::Accepted);
        });
    }
}

void TSelectBaseFrm::remarkList()
{
    TOraQuery *query = CurrentQuery();
    if (!query || !query->findField(CheckFieldName))
        return;
    if (m_list->isAll()) {
        SelectAllQuery(query, true);
        return;
    }
    if (m_multiSelect)
        UnselectAllQuery(query, true);
    for (int i = m_list->GetCount() - 1; i >= 0; --i)
        MarkItem(m_list->GetItems(i));
}

// The commands work on the grid of the current query through the form base.
void TSelectBaseFrm::markAll(int mode)
{
    QWidget *grid = CurrentQuery() ? FindGridByDataSet(CurrentQuery()) : nullptr;
    try {
        if (mode == MarkAll)
            SelectAllGrid(grid);
        else if (mode == MarkNone)
            UnselectAllGrid(grid);
        else
            InvertSelectionGrid(grid);
    } catch (const std::exception &e) {
        if (!fIsUserBreak(e))
            throw;
        ShowUserBreak();
    }
}

void TSelectBaseFrm::collectMarked(TDBItemList *List)
{
    TOraQuery *query = CurrentQuery();
    ControlsDisabled guard(query);
    query->first();
    const int count = query->recordCount();
    BeginScan(count);
    for (int i = 0; i < count; ++i) {
        ScanRecord();
        if (isChecked())
            AppendList(List);
        if (i < count - 1)
            query->next();
    }
    List->setAll(IsAllSelected(List));
    GetFieldNames(List->names());
    EndScan();
}

bool TSelectBaseFrm::GetList(TDBItemList *List)
{
    if (!List)
        throw EMyException(QStringLiteral("TSelectBaseFrm.GetList: pList=nil"));
    m_list = List;
    try {
        if (TOraQuery *query = CurrentQuery())
            query->open();
        if (AutoClose && !HasRecords()) {
            ShowEmptyInfo();
            return false;
        }
        m_inGetList = true;
        const int result = win::Dialogs::instance().exec(this);
        m_inGetList = false;
        if (result != QDialog::Accepted)
            return false;
        List->Clear();
        if (!m_multiSelect)
            AppendList(List);
        else
            collectMarked(List);
        return true;
    } catch (const std::exception &e) {
        m_inGetList = false;
        if (!fIsUserBreak(e))
            throw;
        ShowUserBreak();
        return false;
    }
}
