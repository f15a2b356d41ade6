#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"
#include "zavcolor.h"

#include <QtWidgets/QDateTimeEdit>

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };

// A date and time picker with a flat border and button and bands while the mouse
// is over it.
class SHEENCONTROLS_EXPORT TPlusDateTimePicker : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit TPlusDateTimePicker(QWidget *parent = nullptr);

    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    TColor BorderFocusColor() const { return m_borderFocusColor; }
    void SetBorderFocusColor(TColor value);
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind value);
    TDTDateMode DateMode() const { return m_dateMode; }
    void SetDateMode(TDTDateMode value);
    bool IsHovered() const { return m_hovered; }
    // Whether the flat drop-down button is painted: a date shown as a combo box.
    bool HasButton() const { return m_kind == dtkDate && m_dateMode == dmComboBox; }
    QList<QRect> FocusBands() const;
    QColor BandColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyKind();

    bool m_hovered = false;
    TColor m_borderColor = ZavColor::clBtnShadow;
    TColor m_borderFocusColor = 0x88C4FF; // #FFC488
    TDateTimeKind m_kind = dtkDate;
    TDTDateMode m_dateMode = dmComboBox;
};
