#pragma once

// The terminals of one configuration with their last loads and the state of their
// cached parameter document: viewed, or one of them chosen (for an export or a cache
// command).

#include "uKivDlgBaseForm.h"

#include <memory>

class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfTerminalGoupView : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfTerminalGoupView(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfTerminalGoupView() override;

    TOraQuery *qTerminals = nullptr;
    TPlusDBGrid *pdbgrSelectItemVal = nullptr;
    QToolBar *barNavigation = nullptr;

    // A double click chooses only in selection mode.
    bool SelectMode = true;
    // The chosen terminal's number as text; empty until one is chosen.
    QString SelectedTerminal;

    // Opens the list of the configuration's terminals; returns how many it has.
    int OpenGroup(int ConfigId);
    // Viewing only: OK hidden and disabled, Cancel becomes the close button.
    void SetViewOnly();
    void acSelectExecute();
    void OkBtnClick();

protected:
    void FormCreate() override;

private:
    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
};
