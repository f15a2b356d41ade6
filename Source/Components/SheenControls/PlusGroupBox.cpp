#include "PlusGroupBox.h"

#include "sheenpaint_p.h"

#include <QtGui/QPainter>
#include <QtGui/QShortcut>

void installSilentAccelerator(QWidget *owner, QShortcut *&shortcut, const QString &caption)
{
    delete shortcut;
    shortcut = nullptr;
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (key.isEmpty())
        return;
    // Handled and nothing more: no other control gets the key, the focus stays.
    shortcut = new QShortcut(key, owner);
    shortcut->setContext(Qt::WindowShortcut);
}

TPlusGroupBox::TPlusGroupBox(QWidget *parent)
    : QWidget(parent)
{
    resize(185, 105);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, SheenPaint::rgb(0x0053D0));
    setPalette(pal);
}

void TPlusGroupBox::SetCaption(const QString &value)
{
    m_caption = value;
    installSilentAccelerator(this, m_accelerator, value);
    update();
}

void TPlusGroupBox::SetBorderWidth(int value)
{
    m_borderWidth = qBound(1, value, 10);
    update();
}

void TPlusGroupBox::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    update();
}

void TPlusGroupBox::SetCornersOffset(int value)
{
    m_cornersOffset = qBound(1, value, 30);
    update();
}

void TPlusGroupBox::SetCaptionOffset(int value)
{
    m_captionOffset = qBound(1, value, 30);
    update();
}

void TPlusGroupBox::SetAlignment(Qt::Alignment value)
{
    m_alignment = value & Qt::AlignHorizontal_Mask;
    update();
}

void TPlusGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor back = palette().color(QPalette::Window);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), back);
    p.setFont(font());
    p.setPen(QPen(ColorToQColor(m_borderColor), m_borderWidth));
    p.setBrush(back);
    const int th = SheenPaint::textHeight(p);
    const int corner = m_borderWidth - m_cornersOffset - 1;
    SheenPaint::roundRect(p, QRect(QPoint(0, th / 2), QPoint(w - 1, h - 1)), corner, corner);
    if (m_caption.isEmpty())
        return;
    const QRect area(QPoint(m_captionOffset, 0), QPoint(w - m_captionOffset - 1, h - m_borderWidth - 1));
    const int flags = int(m_alignment) | Qt::AlignTop | Qt::TextShowMnemonic;
    const QRect textRect = p.boundingRect(area, flags, m_caption);
    p.fillRect(textRect, back); // the caption covers the frame's top line
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(area, flags, m_caption);
}

void TPlusGroupBox::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPlusGroupBox::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}
