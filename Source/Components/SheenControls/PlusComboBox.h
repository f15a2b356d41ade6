#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"
#include "zavcolor.h"

#include <QtWidgets/QComboBox>

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A combo box with a flat border and button and bands while the mouse is over it.
class SHEENCONTROLS_EXPORT TPlusComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPlusComboBox(QWidget *parent = nullptr);

    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    TColor BorderFocusColor() const { return m_borderFocusColor; }
    void SetBorderFocusColor(TColor value);
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle value);
    bool IsHovered() const { return m_hovered; }
    QList<QRect> FocusBands() const;
    // The colour the bands are painted in now: BorderFocusColor while hovered.
    QColor BandColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
    TColor m_borderColor = ZavColor::clBtnShadow;
    TColor m_borderFocusColor = 0x88C4FF; // #FFC488
    TComboBoxStyle m_style = csDropDown;
};
