#pragma once

// The form base of every service form: binds the form's data sets to one session and
// one schema, applies the service's access-mode string, wraps each data grid in an
// IDBGrid object, tags the fields for the shared forms library's dialogs, gives every
// form the find, sort, filter, report and navigation commands, and keeps closing,
// saving and message boxes in one place.
//
// A derived form creates its controls and queries in its constructor (as children of
// the form), adds its access setters in InitAccessList and its own set-up in InitForm
// or FormCreate (calling the inherited one first).

#include "uComBaseForm.h"
#include "uComExceptions.h"
#include "uComFunctions.h"

#include "DBGridInterface.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class QRect;
class TChkStateList;
class TDBGridOfQuery;
class TFrmQSearch;
class TOraQuery;
class TScrollComponentList;
class TScrollComponent;

namespace db {
class DataSet;
class Field;
class Session;
}

// The framework's exception: a message and nothing else.
class EMyException : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EMyException"); }
};

// Where the saved ORDER BY lists of the queries live; the form base keeps none itself.
class TQueryOrderStore
{
public:
    virtual ~TQueryOrderStore() = default;
    virtual bool ValueExists(const QString &key) = 0;
    virtual QString ReadValue(const QString &key) = 0;
    virtual void WriteValue(const QString &key, const QString &value) = 0;
    virtual void DeleteKey(const QString &key) = 0;
};

class TBaseForm : public TComBaseForm
{
    Q_OBJECT
public:
    TBaseForm(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode = {});
    ~TBaseForm() override;

    // Shows "Сессия не определена!" and returns nullptr when there is none.
    db::Session *GetSession();
    // Shows "TBaseForm.GetShema: Схема не определена!" when empty.
    QString GetShema();
    // The session and schema as they stand, without the error boxes of the getters.
    db::Session *FormSession() const { return m_session; }
    QString FormShema() const { return m_schema; }
    QString AccessMode() const { return m_accessMode; }
    bool IsBound() const { return m_bound; }
    bool CanClose = false;
    QString CloseRefusal;
    bool SavingDone() const { return m_savingDone; }
    QString CheckFieldName = QStringLiteral("RCHECK");

    // Host and callers; the host calls these through IDorvalex.
    virtual void SetShema(const QString &Schema);
    virtual void SetSession(db::Session *Session);
    virtual void Find();
    virtual void Sort();
    virtual void Filter();
    virtual void Report();

    QString FillAccess();
    TAccessList *FuncAccessList() const { return m_funcAccessList.get(); }
    void SetFieldTags(db::DataSet *DataSet);
    void ShowGridFields(IDBGrid *Grid);
    QString GridCaption(QWidget *Grid) const;
    db::DataSet *GetGridDataSet(QWidget *Grid);
    QWidget *FindGridByDataSet(const db::DataSet *DataSet);
    QWidget *GetCurQueryGrid();
    TOraQuery *CurrentQuery() const { return m_currentQuery; }
    void SetCurrentQuery(TOraQuery *Query);
    void SetRCheck(db::DataSet *DataSet);
    bool DoCheckIfNeed(db::Field *Field);
    TDBIntList &GridInterfaces() { return m_gridInterfaces; }
    // The SQL-filter indicator of a grid over a plain query; nullptr for other grids.
    TDBGridOfQuery *FilterIndicatorOf(const QWidget *Grid) const;
    // The component name, SQL text and macro values of a query, for error reports.
    void GetQueryDebugText(db::DataSet *DataSet, QString &Text);
    TChkStateList *CheckStates() const { return m_checkStates.get(); }
    TScrollComponentList *SettingsList() const { return m_settingsList.get(); }
    TScrollComponent *Queries() const { return m_queries; }
    db::Field *SearchedField(const db::DataSet *DataSet) const { return m_searchedFields.value(DataSet); }

    // The control that has the focus in this form (the form's active control).
    QWidget *ActiveControl() const;
    void SetActiveControl(QWidget *Control);

    // Message boxes over the form; Kind 0 warning, 1 error, 2 information, 3 confirmation.
    void ShowText(const QString &Text, const QString &Caption, int Kind);
    void ShowText(const QString &Text, int Kind);
    void ShowError(const QString &Text);
    bool AskYesNo(const QString &Text);

    // The framework's message for an interrupted loading (a user break).
    void ShowUserBreak();

    // Record selection through the shared forms library's record picker, with the form
    // disabled meanwhile: on a query (Flag: show the wait window on long runs) or on the
    // grid's interface (a grid without one, or with its check field hidden, only beeps).
    // The form's own mark and move callbacks are used when IsMySelect says so.
    void SelectAllQuery(db::DataSet *Query, bool Flag);
    void UnselectAllQuery(db::DataSet *Query, bool Flag);
    void SelectAllGrid(QWidget *Grid);
    void UnselectAllGrid(QWidget *Grid);
    void InvertSelectionGrid(QWidget *Grid);

    void RefreshLayout();
    void SetBusy(bool Value);
    bool IsBusy() const { return m_busy; }

    // The saved ORDER BY of a query: the key and the two steps of its life.
    QString GetQueryKey(TOraQuery *Query);
    void ApplySavedOrder(QObject *Query);
    void SaveOrder(TOraQuery *Query);
    // The user's application language, 9 when it cannot be read.
    int UserLangId();

    // The published components of the form base.
    TOraQuery *OraQuery1 = nullptr;
    QAction *pFind = nullptr;
    QAction *pSort = nullptr;
    QAction *pReport = nullptr;
    QAction *pFilter = nullptr;
    QAction *pFirst = nullptr;
    QAction *pPrev = nullptr;
    QAction *pNext = nullptr;
    QAction *pLast = nullptr;
    QAction *pRefresh = nullptr;
    QAction *EmptyAction = nullptr;
    QAction *EmptyAction1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // Alt+letter on any grid of the form searches its selected column.
    TFrmQSearch *FrmQSearch1 = nullptr;

protected:
    virtual void DefBeforeDelete(db::DataSet &DataSet);
    virtual void ChangeQuery(TOraQuery *) {}
    virtual void InitAccessList() {}
    virtual bool GetCheckFldValue(db::Field *Field);
    virtual void SetCheckFldValue(db::Field *Field, bool Value);
    virtual void DBGridKeyDown(QObject *Sender, quint16 &Key, Qt::KeyboardModifiers Shift);
    virtual void RefreshDataSet(db::DataSet *DataSet);
    virtual void RefreshDataSetLast(db::DataSet *DataSet);
    virtual void GetFindField(db::DataSet *, db::Field *&) {}
    virtual bool IsMySelect(db::DataSet *DataSet, int Mode);
    virtual void GetMoveProc(db::DataSet *, int, TNotifyEvent &) {}
    virtual void GetMarkProc(db::DataSet *, int, TNotifyEvent &) {}
    virtual QWidget *GetCurrentGrid();
    virtual void DynamicAssignGridIntClass(QWidget *Grid, TGridInterfacedClass &GridClass);
    virtual void InitForm() {}
    virtual void ChkStateChanged(db::DataSet *, int) {}
    virtual void SettQuery(QObject *Query);
    virtual void UpdateGridActions(db::DataSet *DataSet);
    virtual void SettMacro(TOraQuery *, const QString &) {}
    virtual void SettEdit(QObject *Edit);
    virtual void SettLabel(QObject *) {}
    // Qt's tool bars neither wrap nor draw edge borders: nothing to set in the base.
    virtual void SettToolBar(QObject *) {}
    // Glyphs from the resource module, translated hints, and no automatic translation.
    virtual void SettDBNavigator(QObject *Navigator);
    virtual void SetNavigatorHints(QObject *Navigator);
    virtual void SettDBGrid(QObject *Grid);
    virtual void GetAllWords(QObject *Sender, QStringList &List);
    virtual void DoSaveSettings() {}
    // Where query orders are saved; none in the form base, so orders are not kept. Asked
    // once, when the form is created; the store outlives the form.
    virtual TQueryOrderStore *QueryOrderStore() { return nullptr; }
    // The close-time saving of a form destroyed without being closed. The form base's
    // destructor runs it, when DoSaveSettings is the base's; a form that overrides
    // DoSaveSettings calls it from its own destructor.
    void BeforeDestruction();

    void InitTexts() override;
    void CreationSteps() override;
    void AfterCreationSteps() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose(TCloseAction &Action) override;
    void ApplicationEventsException(const std::exception &e) override;

    void AssignInterfacedClass(QWidget *Grid, TGridInterfacedClass &GridClass);
    void SettComponents();
    void AddSettEvents();
    void RemoveSettEvents();
    void ActionList1Update();

private:
    bool drawCheckCell(QPainter *painter, db::Field *field, const QRect &rect);
    void attachFilterIndicator(IDBGrid *intf, TOraQuery *query);
    QString prepareFailureText(TOraQuery *query, const std::exception &e);
    void createActions();
    bool formCallbacks(db::DataSet *DataSet, int Mode, TNotifyEvent &MarkProc, TNotifyEvent &MoveProc);
    void selectQuery(db::DataSet *Query, int Mode, bool Flag);
    void selectGrid(QWidget *Grid, int Mode);
    void whileBusy(const std::function<void()> &Work);
    void connectAction(QAction *action, void (TBaseForm::*handler)());
    void bindComponents();
    IDBGrid *currentGridInterface(QWidget **gridOut = nullptr);
    db::DataSet *activeGridDataSet();
    void navigate(void (db::DataSet::*step)());
    void pFirstExecute();
    void pPrevExecute();
    void pNextExecute();
    void pLastExecute();
    void pRefreshExecute();
    void registerQueries();
    void runCloseSaving();
    void NotFindFieldForOrder(const QString &Name);
    void settQueryHandler(QObject *Query) { SettQuery(Query); }
    void settEditHandler(QObject *Edit) { SettEdit(Edit); }
    void settGridHandler(QObject *Grid) { SettDBGrid(Grid); }
    void settLabelHandler(QObject *Label) { SettLabel(Label); }
    void settToolBarHandler(QObject *ToolBar) { SettToolBar(ToolBar); }
    void settNavigatorHandler(QObject *Navigator) { SettDBNavigator(Navigator); }
    void applySavedOrderHandler(QObject *Query) { ApplySavedOrder(Query); }

    db::Session *m_session = nullptr;
    QString m_schema;
    QString m_accessMode;
    bool m_bound = false;
    bool m_savingDone = false;
    bool m_busy = false;
    std::unique_ptr<TAccessList> m_funcAccessList;
    TDBIntList m_gridInterfaces;
    // After the grid interfaces: indicators give their grids' handlers back first.
    std::vector<std::unique_ptr<TDBGridOfQuery>> m_filterIndicators;
    QHash<const db::DataSet *, db::Field *> m_searchedFields;
    std::unique_ptr<TChkStateList> m_checkStates;
    std::unique_ptr<TScrollComponentList> m_settingsList;
    TScrollComponent *m_queries = nullptr;
    TOraQuery *m_currentQuery = nullptr;
    TQueryOrderStore *m_orderStore = nullptr;
    QPointer<QWidget> m_activeControl;
    QObject *m_readOnlyBeep = nullptr; // the key filter of read-only edits, a child of the form
};
