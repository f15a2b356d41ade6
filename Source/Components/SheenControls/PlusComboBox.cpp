#include "PlusComboBox.h"

#include "sheenflat_p.h"

#include <QtGui/QPainter>

namespace {
SheenFlat::Kind kindOf(TComboBoxStyle style)
{
    return style == csSimple ? SheenFlat::Kind::ComboSimple : SheenFlat::Kind::Combo;
}
} // namespace

TPlusComboBox::TPlusComboBox(QWidget *parent)
    : QComboBox(parent)
{
    SetStyle(csDropDown);
}

void TPlusComboBox::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    update();
}

void TPlusComboBox::SetBorderFocusColor(TColor value)
{
    if (value == m_borderFocusColor)
        return;
    m_borderFocusColor = value;
    update();
}

void TPlusComboBox::SetStyle(TComboBoxStyle value)
{
    m_style = value;
    setEditable(value != csDropDownList);
    update();
}

QList<QRect> TPlusComboBox::FocusBands() const
{
    return SheenFlat::focusBands(kindOf(m_style), size());
}

QColor TPlusComboBox::BandColor() const
{
    return m_hovered ? ColorToQColor(m_borderFocusColor) : palette().color(QPalette::Base);
}

void TPlusComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter p(this);
    const QColor color = palette().color(QPalette::Base);
    const QColor border = ColorToQColor(m_borderColor);
    if (m_style != csSimple)
        SheenFlat::paintButton(p, kindOf(m_style), size(), isEnabled(), color, BandColor(), border);
    SheenFlat::paintBorder(p, kindOf(m_style), size(), color, BandColor(), border);
}

void TPlusComboBox::enterEvent(QEnterEvent *event)
{
    QComboBox::enterEvent(event);
    m_hovered = true;
    update();
}

void TPlusComboBox::leaveEvent(QEvent *event)
{
    QComboBox::leaveEvent(event);
    m_hovered = false;
    update();
}
