#pragma once

#include "EditPanel.h"

class QLabel;
class QToolButton;

// The simpler edit panel: a caption line, a read-only edit, a run button and a
// delete button.
class ZAVCOMPONENTS_EXPORT TEditPanelFrameEx : public QWidget
{
    Q_OBJECT
public:
    explicit TEditPanelFrameEx(QWidget *parent = nullptr);

    QLabel *Label1() const { return m_label; }
    QFrame *Panel1() const { return m_panel; }
    QToolButton *BtnRun() const { return m_btnRun; }
    QToolButton *BtnDelete() const { return m_btnDelete; }
    TZavEdit *Edit1() const { return m_edit; }

    QString Caption() const;
    void SetCaption(const QString &value);
    bool CanDelete() const { return m_canDelete; }
    void SetCanDelete(bool value);
    void SetEnabled(bool value);

    TNotifyEvent OnClick;
    TDelClick OnDeleteClick;

    void LayoutParts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deleteClicked();

    QLabel *m_label;
    QFrame *m_panel;
    QToolButton *m_btnRun;
    QToolButton *m_btnDelete;
    TZavEdit *m_edit;
    bool m_canDelete = false;
    int m_labelHeight = 15;
};

// A panel wrapping one TEditPanelFrameEx.
class ZAVCOMPONENTS_EXPORT TEditPanelEx : public QFrame
{
    Q_OBJECT
public:
    explicit TEditPanelEx(QWidget *parent = nullptr);

    TEditPanelFrameEx *Frame() const { return m_frame; }
    TZavEdit *EditBox() const { return m_frame->Edit1(); }
    QToolButton *RunBtn() const { return m_frame->BtnRun(); }
    TNotifyEvent &OnClick() { return m_frame->OnClick; }
    TDelClick &OnDeleteClick() { return m_frame->OnDeleteClick; }
    bool CanDelete() const { return m_frame->CanDelete(); }
    void SetCanDelete(bool value) { m_frame->SetCanDelete(value); }
    QString Caption() const { return m_frame->Caption(); }
    void SetCaption(const QString &value) { m_frame->SetCaption(value); }
    void SetEnabled(bool value);

private:
    TEditPanelFrameEx *m_frame;
};
