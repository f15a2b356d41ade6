#pragma once

// The base of the services' edit dialogs: the dialog base with the operator's layout
// kept per database user and dialog class, the column chooser of the focused grid, the
// current record found again after a refresh, a tree panel width, and a view-only mode
// in which only a close button remains.

#include "uDlgBaseForm.h"
#include "uKivFormLayout.h"

class QAction;
class QHideEvent;
class QShowEvent;

class TKivDlgBaseForm : public TDlgBaseForm
{
    Q_OBJECT
public:
    TKivDlgBaseForm(QWidget *AOwner, quint8 DlgMode, bool KeepButtons, const QString &Schema, db::Session *Session);
    ~TKivDlgBaseForm() override;

    // Set before the dialog is shown.
    bool ViewOnly = false;
    QAction *actGetColumnSee = nullptr;

    QString GetLayoutSection();
    TKivFormLayout &Layout() { return m_layout; }

protected:
    void FormCreate() override;
    void FormShow() override;
    virtual void FormHide();
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    TQueryOrderStore *QueryOrderStore() override;

private:
    void SaveLayout();
    void RestoreLayout();
    void showAsViewOnly();

    TKivFormLayout m_layout;
};
