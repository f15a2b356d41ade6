#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"

#include <QtWidgets/QWidget>

enum TPlusCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Painting and the focus rectangle shared by the restyled check box and radio button.
class SHEENCONTROLS_EXPORT TPlusBoxControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BoxSize = 13;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    TLeftRight Alignment() const { return m_alignment; }
    void SetAlignment(TLeftRight value);
    bool IsPressed() const { return m_pressed; }
    bool IsHovered() const { return m_hovered; }

    // Where the box and the caption go, and the dotted focus rectangle.
    QPoint BoxPosition() const;
    QRect CaptionRect() const;
    QRect FocusRect() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnMouseDown;
    TNotifyEvent OnMouseUp;

protected:
    explicit TPlusBoxControl(QWidget *parent);

    // Draws the box for the current state.
    virtual void DrawBox(QPainter &p, const QPoint &at) const = 0;
    // The control's own reaction to a completed press (mouse or Space).
    virtual void Released() = 0;
    virtual void Pressed() = 0;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    void fireClick();

    bool m_pressed = false;
    bool m_hovered = false;

private:
    QString m_caption;
    TLeftRight m_alignment = taLeftJustify;
};

// A check box painted from small images, with an optional grayed third state.
class SHEENCONTROLS_EXPORT TPlusCheckBox : public TPlusBoxControl
{
    Q_OBJECT
public:
    explicit TPlusCheckBox(QWidget *parent = nullptr);

    TPlusCheckBoxState State() const { return m_state; }
    void SetState(TPlusCheckBoxState value);
    bool Checked() const { return m_state == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool value) { m_allowGrayed = value; }
    virtual void Toggle();

protected:
    void DrawBox(QPainter &p, const QPoint &at) const override;
    void Released() override { Toggle(); }
    void Pressed() override;

private:
    bool m_allowGrayed = false;
    TPlusCheckBoxState m_state = cbUnchecked;
};
