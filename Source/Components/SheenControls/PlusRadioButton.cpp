#include "PlusRadioButton.h"

#include "sheenpaint_p.h"

#include <QtGui/QPainter>

TPlusRadioButton::TPlusRadioButton(QWidget *parent)
    : TPlusBoxControl(parent)
{
    resize(113, 17);
}

void TPlusRadioButton::SetChecked(bool value)
{
    if (value == m_checked)
        return;
    if (QWidget *parent = parentWidget()) {
        const auto siblings = parent->findChildren<TPlusRadioButton *>(Qt::FindDirectChildrenOnly);
        for (TPlusRadioButton *sibling : siblings) {
            if (sibling != this)
                sibling->SetChecked(false);
        }
    }
    m_checked = value;
    fireClick();
}

void TPlusRadioButton::checkAndUncheckSiblings()
{
    SetChecked(true);
}

void TPlusRadioButton::Released()
{
    checkAndUncheckSiblings();
}

void TPlusRadioButton::Pressed()
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void TPlusRadioButton::focusInEvent(QFocusEvent *event)
{
    TPlusBoxControl::focusInEvent(event);
    checkAndUncheckSiblings();
    update();
}

void TPlusRadioButton::DrawBox(QPainter &p, const QPoint &at) const
{
    using SheenPaint::rgb;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(at, QSize(13, 13)), palette().color(QPalette::Window));
    const QRectF ring(at.x() + 0.5, at.y() + 0.5, 12, 12);
    if (isEnabled()) {
        p.setPen(rgb(0x1C5180));
        p.setBrush(m_pressed ? rgb(0xB0B0B0) : rgb(0xF4F4F4));
        p.drawEllipse(ring);
        if (m_hovered && !m_pressed) {
            p.setPen(QPen(rgb(0xFFA500), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(at.x() + 1.5, at.y() + 1.5, 10, 10));
        }
        if (m_checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(0x21A121));
            p.drawEllipse(QRectF(at.x() + 4, at.y() + 4, 5, 5));
        }
    } else {
        p.setPen(rgb(0xA0A0A0));
        p.setBrush(rgb(0xE8E8E8));
        p.drawEllipse(ring);
        if (m_checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(0x8C8C8C));
            p.drawEllipse(QRectF(at.x() + 4, at.y() + 4, 5, 5));
        }
    }
    p.restore();
}
