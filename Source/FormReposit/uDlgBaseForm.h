#pragma once

// The base of the services' dialogs: created with the schema and session of the form
// that opens it, OK and Cancel at the bottom, no record navigation, and a view-only
// mode in which one close button remains.

#include "uBaseForm.h"

class QFrame;
class QPushButton;
class QWidget;
class TKivFormLayout;

class TDlgBaseForm : public TBaseForm
{
    Q_OBJECT
public:
    TDlgBaseForm(QWidget *AOwner, quint8 DlgMode, bool KeepButtons, const QString &Schema, db::Session *Session);
    ~TDlgBaseForm() override;

    quint8 DlgMode() const { return m_dlgMode; }
    bool KeepButtons() const { return m_keepButtons; }
    int ButtonsGap() const { return m_buttonsGap; }
    void SetDlgMode(quint8 Mode);
    void CenterButtons();
    void HideNavigation();

    QWidget *Panel1 = nullptr;
    QFrame *BaseBevelDlg = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    virtual int GetButtonsGap() { return 40; }
    // Grows the dialog to show its bars and lists (TKivFormLayout::FitWindow) and places
    // the buttons again at the new width. True when the size changed.
    bool FitToContents(TKivFormLayout &Layout);
    void InitImages() override;
    void FormCreate() override;
    void FormShow() override;

private:
    quint8 m_dlgMode = 0;
    bool m_keepButtons = false;
    int m_buttonsGap = 40;
};

// Halves go to the even neighbour, as the dialog's button placement rounds.
int RoundHalfEven(double value);
