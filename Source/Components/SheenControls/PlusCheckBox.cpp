#include "PlusCheckBox.h"

#include "sheenpaint_p.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

namespace {

QColor frameColor()
{
    return ColorToQColor(ZavColor::clSystemColor | 27); // clGradientActiveCaption
}

void drawFace(QPainter &p, const QPoint &at, const QColor &top, const QColor &bottom)
{
    p.fillRect(QRect(at, QSize(13, 13)), frameColor());
    QLinearGradient g(at + QPoint(1, 1), at + QPoint(1, 12));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRect(at + QPoint(1, 1), QSize(11, 11)), g);
}

void drawTick(QPainter &p, const QPoint &at, const QColor &color)
{
    p.setPen(QPen(color, 2));
    p.drawPolyline(QPolygon({at + QPoint(0, 3), at + QPoint(2, 5), at + QPoint(6, 1)}));
}

} // namespace

TPlusBoxControl::TPlusBoxControl(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void TPlusBoxControl::SetCaption(const QString &value)
{
    m_caption = value;
    update();
}

void TPlusBoxControl::SetAlignment(TLeftRight value)
{
    m_alignment = value;
    update();
}

QPoint TPlusBoxControl::BoxPosition() const
{
    const int x = m_alignment == taLeftJustify ? 0 : width() - BoxSize;
    return QPoint(x, height() / 2 - BoxSize / 2);
}

QRect TPlusBoxControl::CaptionRect() const
{
    const int th = fontMetrics().boundingRect(QStringLiteral("W")).height();
    const int h = height();
    const int top = h / 2 - th / 2 - 1;
    const int bottom = h / 2 + th / 2;
    if (m_alignment == taLeftJustify)
        return QRect(QPoint(BoxSize + 5, top), QPoint(width() - 1, bottom - 1));
    return QRect(QPoint(2, top), QPoint(width() - BoxSize - 5 - 1, bottom - 1));
}

QRect TPlusBoxControl::FocusRect() const
{
    const QRect text = fontMetrics().boundingRect(m_caption);
    const int tw = text.width();
    const int tc = text.height();
    const int th = fontMetrics().boundingRect(QStringLiteral("W")).height();
    const int w = width();
    const int h = height();
    const int t0 = h / 2 - th / 2;
    const int fw = BoxSize;
    auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
    if (m_alignment == taLeftJustify) {
        if (fw + 4 + tw <= w && t0 + tc + 1 <= h)
            return r(fw + 4, t0 - 1, fw + tw + 6, t0 + tc);
        if (2 * fw + tw + 10 > w && t0 + tc + 2 > h)
            return r(fw + 4, 0, w, h);
        if (fw + 4 + tw > w)
            return r(fw + 4, t0, w, t0 + tc);
        return r(fw + 4, 0, fw + tw + 6, h);
    }
    if (fw + 4 + tw <= w && t0 + tc + 1 <= h)
        return r(0, t0 - 1, tw + 4, t0 + tc);
    if (2 * fw + tw + 9 > w && t0 + tc + 2 > h)
        return r(0, 0, w - fw - 4, h);
    if (fw + 3 + tw > w)
        return r(0, t0, w - fw - 4, t0 + tc);
    if (t0 + tc + 2 > h)
        return r(0, 0, tw + 6, h);
    return rect();
}

void TPlusBoxControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setFont(font());
    DrawBox(p, BoxPosition());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setClipRect(CaptionRect());
    p.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, m_caption);
    p.setClipping(false);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = FocusRect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TPlusBoxControl::fireClick()
{
    update();
    if (OnClick)
        OnClick(this);
}

void TPlusBoxControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_pressed) {
        m_pressed = true;
        Pressed();
        update();
    }
    if (OnMouseDown)
        OnMouseDown(this);
}

void TPlusBoxControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        Released();
        update();
    }
    if (OnMouseUp)
        OnMouseUp(this);
}

void TPlusBoxControl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !m_pressed) {
        m_pressed = true;
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPlusBoxControl::keyReleaseEvent(QKeyEvent *event)
{
    if (m_pressed && !event->isAutoRepeat()) {
        m_pressed = false;
        Released();
        update();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TPlusBoxControl::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPlusBoxControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

TPlusCheckBox::TPlusCheckBox(QWidget *parent)
    : TPlusBoxControl(parent)
{
    resize(97, 17);
}

void TPlusCheckBox::SetState(TPlusCheckBoxState value)
{
    if (value == m_state)
        return;
    m_state = value;
    fireClick();
}

void TPlusCheckBox::Toggle()
{
    switch (m_state) {
    case cbUnchecked: SetState(m_allowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TPlusCheckBox::Pressed()
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void TPlusCheckBox::DrawBox(QPainter &p, const QPoint &at) const
{
    using SheenPaint::rgb;
    p.save();
    if (isEnabled()) {
        if (m_pressed)
            drawFace(p, at, rgb(0xC8C8C8), rgb(0xA8A8A8));
        else
            drawFace(p, at, rgb(0xFFFFFF), rgb(0xDCDCDC));
        if (m_hovered && !m_pressed) {
            p.setPen(QPen(rgb(0xFFA500), 2));
            p.drawRect(QRect(at + QPoint(2, 2), QSize(9, 9)));
        }
        if (m_state == cbChecked)
            drawTick(p, at + QPoint(3, 3), rgb(0x21A121));
        else if (m_state == cbGrayed)
            p.fillRect(QRect(at + QPoint(3, 3), QSize(7, 7)), rgb(0x9CE39C));
    } else {
        p.fillRect(QRect(at, QSize(13, 13)), ColorToQColor(ZavColor::clBtnFace));
        p.setPen(frameColor());
        p.drawRect(QRect(at, QSize(12, 12)));
        if (m_state == cbChecked)
            drawTick(p, at + QPoint(3, 3), rgb(0x8C8C8C));
        else if (m_state == cbGrayed)
            p.fillRect(QRect(at + QPoint(3, 3), QSize(7, 7)), rgb(0xB4B4B4));
    }
    p.restore();
}
