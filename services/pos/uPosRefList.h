#pragma once

// The modal reference lists of the points-of-sale service (business kinds, contact job
// titles, legal entities): a marked grid over one view with Add, Edit and Delete, that
// also serves as the picker of its records. A list derives from it with its view, its
// columns, its editor and its deletion texts.

#include "uKivDlgBaseForm.h"
#include "uPosDeletion.h"

#include <memory>

class QToolBar;
class TRefItemEditor;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TPosRefList : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    // View: the view's name after the schema; Columns: the grid's fields with their titles.
    TPosRefList(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &View,
                const QString &KeyField, const QString &NameField,
                const QList<std::pair<QString, QString>> &Columns);
    ~TPosRefList() override;

    TOraQuery *qList = nullptr;
    TPlusDBGrid *grdList = nullptr;
    QToolBar *barList = nullptr;
    QAction *actIns = nullptr;
    QAction *actUpd = nullptr;
    QAction *actDel = nullptr;

    int CurrentId() const;
    QString CurrentName() const;
    bool HasRecords() const;
    // Shows the list modally on the record Id: the current record's key when the operator
    // accepts a record, otherwise Id.
    int RunPicker(int Id);
    // Refreshes the list and goes to the record Id.
    void RefreshAt(int Id);

    void InsExecute();
    void UpdExecute();
    void DelExecute();

protected:
    void InitForm() override;
    void FormCreate() override;
    // The list's editor: true when accepted; Id is the record edited and, after an
    // addition, the new record.
    virtual bool RunEditor(bool Add, int &Id) = 0;
    virtual TDeleteSteps DeleteSteps() = 0;
    // Runs a name editor for a new row or, with the current row's name and Description,
    // for that row; Id becomes the row's key.
    bool RunItemEditor(std::unique_ptr<TRefItemEditor> Editor, bool Add, int &Id, const QString &Description);
    // Names the actions after the list ("actSClassIns", ...).
    void NameActions(const char *Ins, const char *Upd, const char *Del);
    void UpdateActions();
    // Moves to the first marked record when records are marked.
    void GoToFirstMark();

private:
    QString m_keyField;
    QString m_nameField;
    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
};

// Creates a list of class List, shows it as a picker on Id and returns the chosen key,
// or Id when the operator cancelled.
template<typename List>
int PickFromList(QWidget *Owner, const QString &Schema, db::Session *Session, int Id)
{
    std::unique_ptr<List> list(CreateForm<List>(Owner, Schema, Session));
    return list->RunPicker(Id);
}
