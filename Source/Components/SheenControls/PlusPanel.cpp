#include "PlusPanel.h"

#include "PlusGroupBox.h"
#include "sheenpaint_p.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

TPlusPanel::TPlusPanel(QWidget *parent)
    : QWidget(parent)
{
    resize(185, 41);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, SheenPaint::rgb(0x0053D0));
    setPalette(pal);
}

void TPlusPanel::SetCaption(const QString &value)
{
    m_caption = value;
    installSilentAccelerator(this, m_accelerator, value);
    update();
}

void TPlusPanel::SetBorderColor(TColor value)
{
    m_borderColor = value;
    update();
}

void TPlusPanel::SetBorderWidth(int value)
{
    m_borderWidth = qBound(1, value, 10);
    update();
}

void TPlusPanel::SetAlignment(Qt::Alignment value)
{
    m_alignment = value & Qt::AlignHorizontal_Mask;
    update();
}

void TPlusPanel::SetCaptionOffset(int value)
{
    m_captionOffset = qBound(1, value, 30);
    update();
}

void TPlusPanel::SetCornersOffset(int value)
{
    m_cornersOffset = qBound(1, value, 30);
    update();
}

QRect TPlusPanel::CaptionRect() const
{
    const int th = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
    const int inset = m_borderWidth + m_captionOffset;
    const int top = inset;
    const int bottom = height() - inset;
    const int centredTop = (top + bottom - th) / 2;
    return QRect(QPoint(inset, centredTop), QPoint(width() - inset - 1, centredTop + th - 1));
}

void TPlusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor back = palette().color(QPalette::Window);
    p.fillRect(rect(), back);
    p.setFont(font());
    p.setPen(QPen(ColorToQColor(m_borderColor), m_borderWidth));
    p.setBrush(back);
    const int corner = m_borderWidth - m_cornersOffset - 1;
    SheenPaint::roundRect(p, rect(), corner, corner);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect area = CaptionRect();
    p.setClipRect(area); // one text line: further lines are cut off
    p.drawText(area, int(m_alignment) | Qt::AlignTop | Qt::TextShowMnemonic, m_caption);
}

void TPlusPanel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPlusPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}
