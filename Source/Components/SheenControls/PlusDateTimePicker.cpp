#include "PlusDateTimePicker.h"

#include "sheenflat_p.h"

#include <QtCore/QLocale>
#include <QtGui/QPainter>

TPlusDateTimePicker::TPlusDateTimePicker(QWidget *parent)
    : QDateTimeEdit(QDateTime::currentDateTime(), parent)
{
    applyKind();
}

void TPlusDateTimePicker::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    update();
}

void TPlusDateTimePicker::SetBorderFocusColor(TColor value)
{
    if (value == m_borderFocusColor)
        return;
    m_borderFocusColor = value;
    update();
}

void TPlusDateTimePicker::SetKind(TDateTimeKind value)
{
    m_kind = value;
    applyKind();
}

void TPlusDateTimePicker::SetDateMode(TDTDateMode value)
{
    m_dateMode = value;
    applyKind();
}

void TPlusDateTimePicker::applyKind()
{
    const QLocale locale;
    setDisplayFormat(m_kind == dtkDate ? locale.dateFormat(QLocale::ShortFormat)
                                       : locale.timeFormat(QLocale::LongFormat));
    setCalendarPopup(HasButton());
    update();
}

QList<QRect> TPlusDateTimePicker::FocusBands() const
{
    return SheenFlat::focusBands(SheenFlat::Kind::DatePicker, size());
}

QColor TPlusDateTimePicker::BandColor() const
{
    return m_hovered ? ColorToQColor(m_borderFocusColor) : palette().color(QPalette::Base);
}

void TPlusDateTimePicker::paintEvent(QPaintEvent *event)
{
    QDateTimeEdit::paintEvent(event);
    QPainter p(this);
    const QColor color = palette().color(QPalette::Base);
    const QColor border = ColorToQColor(m_borderColor);
    if (HasButton())
        SheenFlat::paintButton(p, SheenFlat::Kind::DatePicker, size(), isEnabled(), color, BandColor(), border);
    SheenFlat::paintBorder(p, SheenFlat::Kind::DatePicker, size(), color, BandColor(), border);
}

void TPlusDateTimePicker::enterEvent(QEnterEvent *event)
{
    QDateTimeEdit::enterEvent(event);
    m_hovered = true;
    update();
}

void TPlusDateTimePicker::leaveEvent(QEvent *event)
{
    QDateTimeEdit::leaveEvent(event);
    m_hovered = false;
    update();
}
