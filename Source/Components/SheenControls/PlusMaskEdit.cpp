#include "PlusMaskEdit.h"

#include "sheenflat_p.h"

#include <QtGui/QPainter>

TPlusCustomMaskEdit::TPlusCustomMaskEdit(QWidget *parent)
    : TRCustomEdit(parent)
{
}

void TPlusCustomMaskEdit::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    update();
}

void TPlusCustomMaskEdit::SetBorderFocusColor(TColor value)
{
    if (value == m_borderFocusColor)
        return;
    m_borderFocusColor = value;
    update();
}

QList<QRect> TPlusCustomMaskEdit::FocusBands() const
{
    return SheenFlat::focusBands(SheenFlat::Kind::MaskEdit, size());
}

QColor TPlusCustomMaskEdit::BandColor() const
{
    return m_hovered ? ColorToQColor(m_borderFocusColor) : palette().color(QPalette::Base);
}

void TPlusCustomMaskEdit::MouseEnter()
{
    m_hovered = true;
    update();
    TRCustomEdit::MouseEnter();
}

void TPlusCustomMaskEdit::MouseLeave()
{
    m_hovered = false;
    update();
    TRCustomEdit::MouseLeave();
}

void TPlusCustomMaskEdit::paintEvent(QPaintEvent *event)
{
    TRCustomEdit::paintEvent(event);
    QPainter p(this);
    SheenFlat::paintBorder(p, SheenFlat::Kind::MaskEdit, size(), palette().color(QPalette::Base),
                           BandColor(), ColorToQColor(m_borderColor));
}
