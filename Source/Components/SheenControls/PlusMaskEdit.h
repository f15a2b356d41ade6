#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"
#include "zavcolor.h"

// The edit with input modes, Enter-as-Tab and hover events of TZavEdit, with a
// flat border and bands while the mouse is over it.
class SHEENCONTROLS_EXPORT TPlusCustomMaskEdit : public TRCustomEdit
{
    Q_OBJECT
public:
    explicit TPlusCustomMaskEdit(QWidget *parent = nullptr);

    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    TColor BorderFocusColor() const { return m_borderFocusColor; }
    void SetBorderFocusColor(TColor value);
    bool IsHovered() const { return m_hovered; }
    QList<QRect> FocusBands() const;
    QColor BandColor() const;

protected:
    void MouseEnter() override;
    void MouseLeave() override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
    TColor m_borderFocusColor = 0x88C4FF; // #FFC488
    TColor m_borderColor = ZavColor::clBtnShadow;
};

class SHEENCONTROLS_EXPORT TPlusMaskEdit : public TPlusCustomMaskEdit
{
    Q_OBJECT
public:
    using TPlusCustomMaskEdit::TPlusCustomMaskEdit;
};
