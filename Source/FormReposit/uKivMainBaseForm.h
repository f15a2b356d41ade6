#pragma once

// The base of every service's main form: the main form base with Esc closing the form,
// the column chooser of the focused grid, the operator's layout kept per database user
// and form class, and the current record found again after a refresh.

#include "uKivFormLayout.h"
#include "uMainBaseForm.h"

class QAction;
class QHideEvent;
class QShowEvent;

class TKivMainBaseForm : public TMainBaseForm
{
    Q_OBJECT
public:
    TKivMainBaseForm(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                     TICallback *Callback);
    // Without the host: see TMainBaseForm.
    TKivMainBaseForm(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode = {});
    ~TKivMainBaseForm() override;

    QAction *actEventKeyDownEsc = nullptr;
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
    void createActions();

    TKivFormLayout m_layout;
};
