#pragma once

// The editor of one table parameter's value: a grid of a fixed number of rows and
// columns in which every cell is a parameter of its own. Nothing is written until OK,
// which writes every changed cell inside the caller's open transaction; Cancel closes
// without writing. A cell that is itself a table opens a further editor.

#include "uKivDlgBaseForm.h"

#include <QtCore/QList>

#include <memory>

class CellGrid;
class QLabel;
class QToolBar;
class TTableData;

class TfmTable : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmTable(QWidget *parent, db::Session *session, const QString &schema);
    ~TfmTable() override;

    // Inputs, set before exec().
    QList<int> GroupIds;
    int VersionId = 0;
    int TemplateId = 0;
    int ConfigId = -1;
    int ParamId = 0;
    bool ReadOnly = false;
    bool ConfigMode = false;

    // Output: OK wrote at least one cell, or a nested table reported a save.
    bool Saved = false;

    // Replaces where the cells come from (the configuration mode's data); the editor
    // owns it. Without it the template's cells are edited.
    void SetData(std::unique_ptr<TTableData> Data);

    QAction *acFirstRow = nullptr;
    QAction *acPriorRow = nullptr;
    QAction *acNextRow = nullptr;
    QAction *acLastRow = nullptr;
    QAction *acFirstCol = nullptr;
    QAction *acPriorCol = nullptr;
    QAction *acNextCol = nullptr;
    QAction *acLastCol = nullptr;
    QAction *acIns = nullptr; // hidden: a table has no row operations
    QAction *acDel = nullptr; // hidden
    QAction *acUnDo = nullptr;
    QAction *acViewDesc = nullptr;
    QAction *acViewLegend = nullptr;

    CellGrid *Grid = nullptr;
    QToolBar *barArray = nullptr;
    QLabel *lbDesc = nullptr;
    QWidget *pnLegend = nullptr;

    void accept() override;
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
