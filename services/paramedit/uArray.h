#pragma once

// The editor of one array parameter's value: a grid whose columns are the array's
// element parameters and whose rows are the array's rows. Every change reaches the
// database at once, inside a savepoint ("SP_ARRAY_" and the parameter) set when the
// editor is shown, so Cancel undoes exactly this editor's work; the caller commits or
// rolls back the rest. A rubber array lets the user insert, delete and move rows up to
// its maximum. A cell that is itself an array opens a further editor.

#include "uKivDlgBaseForm.h"

#include <QtCore/QList>

#include <memory>

class CellGrid;
class QLabel;
class QSplitter;
class QToolBar;
class TArrayData;
struct TArrayHead;

class TfmArray : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmArray(QWidget *parent, db::Session *session, const QString &schema);
    ~TfmArray() override;

    // Inputs, set before exec().
    QList<int> GroupIds; // the templates (configurations) of a group edit; empty otherwise
    int VersionId = 0;
    int TemplateId = 0;
    int ConfigId = -1;
    int ParamId = 0;
    int ParLink = -1; // the row link of the outer row of a nested array
    bool ReadOnly = false;
    bool ConfigMode = false;
    int BuildId = 0;        // limits the terminal picker to the build's models; 0 = none
    int TerminalColumn = 0; // configuration mode: the column of a conversion row's terminal

    // Output: a row operation or a cell write happened.
    bool Saved = false;

    // Replaces where the rows come from (the configuration mode's data); the editor
    // owns it. Without it the template's rows are edited.
    void SetData(std::unique_ptr<TArrayData> Data);

    QAction *acFirstRow = nullptr;
    QAction *acPriorRow = nullptr;
    QAction *acNextRow = nullptr;
    QAction *acLastRow = nullptr;
    QAction *acFirstCol = nullptr;
    QAction *acPriorCol = nullptr;
    QAction *acNextCol = nullptr;
    QAction *acLastCol = nullptr;
    QAction *acIns = nullptr;
    QAction *acDel = nullptr;
    QAction *acUp = nullptr;
    QAction *acDown = nullptr;
    QAction *acUnDo = nullptr;
    QAction *acViewDesc = nullptr;
    QAction *acViewLegend = nullptr;

    CellGrid *Grid = nullptr;
    QToolBar *barArray = nullptr;
    QLabel *lbDesc = nullptr;
    QWidget *pnLegend = nullptr;

    void accept() override;
    void reject() override;
    // Sets the enabled state of the commands, as the idle handler does.
    void UpdateActions();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    void changeEvent(QEvent *e) override;

private:
    class Private;
    std::unique_ptr<Private> p;
};
