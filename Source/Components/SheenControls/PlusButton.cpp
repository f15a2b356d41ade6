#include "PlusButton.h"

#include "sheenpaint_p.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

#include <cmath>
#include <random>

namespace {

QColor lerp(const QColor &first, const QColor &last, int i, int steps)
{
    auto channel = [&](int a, int b) { return int(std::lround(a + double(i) * (b - a) / (steps - 1))); };
    return QColor(channel(first.red(), last.red()), channel(first.green(), last.green()),
                  channel(first.blue(), last.blue()));
}

} // namespace

void CreateGradientRect(int width, int height, const QColor &startColor, const QColor &endColor,
                        int colors, TGradientStyle style, bool dithered, QImage &bitmap)
{
    colors = qBound(2, colors, 255);
    bitmap = QImage(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    if (bitmap.isNull())
        return;
    bitmap.fill(startColor);
    const bool reversed = style == gsRight || style == gsBottom;
    const QColor first = reversed ? endColor : startColor;
    const QColor last = reversed ? startColor : endColor;
    QList<QRgb> table;
    for (int i = 0; i < colors; ++i)
        table.append(lerp(first, last, i, colors).rgb());

    const bool horizontal = style == gsLeft || style == gsRight; // axis along the width
    const int length = horizontal ? width : height;
    const int across = horizontal ? height : width;
    auto setPixel = [&](int along, int other, QRgb c) {
        if (horizontal)
            bitmap.setPixel(along, other, c);
        else
            bitmap.setPixel(other, along, c);
    };
    for (int i = 0; i < colors; ++i) {
        const int from = int(qint64(length) * i / colors);
        const int to = int(qint64(length) * (i + 1) / colors);
        for (int a = from; a < to; ++a) {
            for (int o = 0; o < across; ++o)
                setPixel(a, o, table.at(i));
        }
    }
    if (!dithered)
        return;
    std::minstd_rand random(12345);
    const int strip = qMin(16, across);
    for (int i = 1; i < colors; ++i) {
        const int start = int(qint64(length) * i / colors);
        for (int line = 0; line < strip; ++line) {
            for (int j = 0; j <= length / (colors - 1); ++j) {
                const int offset = j == 0 ? 0 : int(random() % unsigned(j));
                if (start + offset < length)
                    setPixel(start + offset, line, table.at(i - 1));
            }
        }
    }
    for (int o = 16; o < across; ++o) {
        for (int a = 0; a < length; ++a) {
            const QRgb c = horizontal ? bitmap.pixel(a, o % 16) : bitmap.pixel(o % 16, a);
            setPixel(a, o, c);
        }
    }
}

void RenderText(const QWidget *control, QPainter &painter, const QString &text, const QFont &font,
                bool enabled, bool showAccelChar, QRect &rect, int flags)
{
    QString shown = text;
    if (shown.isEmpty() || (showAccelChar && shown == QLatin1String("&")))
        shown += QLatin1Char(' ');
    flags |= showAccelChar ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    if (control && control->layoutDirection() == Qt::RightToLeft)
        flags |= Qt::TextForceRightToLeft;
    painter.setFont(font);
    if (!enabled)
        painter.setPen(SheenPaint::rgb(0xA0A090));
    if (flags & Qt::TextSingleLine)
        shown = painter.fontMetrics().elidedText(shown, Qt::ElideRight, rect.width(), Qt::TextShowMnemonic);
    painter.drawText(rect, flags, shown);
}

TGradient::TGradient(QWidget *control)
    : m_control(control)
{
}

void TGradient::changed(bool rebuild)
{
    if (rebuild)
        RecreateBands();
    if (m_control)
        m_control->update();
}

void TGradient::SetColorSteps(int value)
{
    value = qBound(2, value, 255);
    if (value == m_colorSteps)
        return;
    m_colorSteps = value;
    changed(m_enabled);
}

void TGradient::SetDithered(bool value)
{
    if (value == m_dithered)
        return;
    m_dithered = value;
    changed(true);
}

void TGradient::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    changed(value);
}

void TGradient::SetEndColor(TColor value)
{
    if (value == m_endColor)
        return;
    m_endColor = value;
    changed(m_enabled);
}

void TGradient::SetStartColor(TColor value)
{
    if (value == m_startColor)
        return;
    m_startColor = value;
    changed(m_enabled);
}

void TGradient::SetStyle(TGradientStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    changed(m_enabled);
}

void TGradient::RecreateBands()
{
    if (!m_control)
        return;
    CreateGradientRect(m_control->width(), m_control->height(), ColorToQColor(m_startColor),
                       ColorToQColor(m_endColor), m_colorSteps, m_style, m_dithered, m_bitmap);
}

TPlusButton::TPlusButton(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(73, 25);
    connect(qApp, &QApplication::focusChanged, this, [this] {
        updateOtherButtonActive();
        repaintUnlessLocked();
    });
}

void TPlusButton::SetCaption(const QString &value)
{
    m_caption = value;
    delete m_accelerator;
    m_accelerator = nullptr;
    const QKeySequence key = QKeySequence::mnemonic(value);
    if (!key.isEmpty()) {
        m_accelerator = new QShortcut(key, this);
        connect(m_accelerator, &QShortcut::activated, this, [this] {
            if (canClick())
                Click();
        });
    }
    update();
}

void TPlusButton::SetDefault(bool value)
{
    if (value == m_default)
        return;
    m_default = value;
    // Every button of the form re-evaluates whether another button is active.
    updateOtherButtonActive();
    update();
}

void TPlusButton::SetGlyph(const QPixmap &value)
{
    m_glyph = value;
    update();
}

void TPlusButton::SetShowFocusRect(bool value)
{
    if (value != m_showFocusRect) {
        m_showFocusRect = value;
        update();
    }
}

void TPlusButton::SetFocusRectOffset(int value)
{
    if (value != m_focusRectOffset) {
        m_focusRectOffset = value;
        update();
    }
}

void TPlusButton::SetMouseBorderWidth(int value)
{
    if (value != m_mouseBorderWidth) {
        m_mouseBorderWidth = value;
        update();
    }
}

void TPlusButton::SetOffsetOnClick(int value)
{
    if (value != m_offsetOnClick) {
        m_offsetOnClick = value;
        update();
    }
}

void TPlusButton::UnlockUpdate()
{
    m_updateLock = false;
    update();
}

void TPlusButton::repaintUnlessLocked()
{
    if (!m_updateLock)
        update();
}

void TPlusButton::setState(quint16 bit, bool on)
{
    m_state = on ? (m_state | bit) : (m_state & ~bit);
    repaintUnlessLocked();
}

bool TPlusButton::IsSpecialDrawState(bool ignoreDefault) const
{
    const bool special = IsPressed() ? !IsHovered() : (IsHovered() || IsFocusedState());
    return special || (!ignoreDefault && m_default && !m_otherButtonActive);
}

void TPlusButton::updateOtherButtonActive()
{
    QWidget *form = window();
    QWidget *active = form ? form->focusWidget() : nullptr;
    m_otherButtonActive = qobject_cast<TPlusButton *>(active) != nullptr;
}

bool TPlusButton::canClick() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

void TPlusButton::Click()
{
    if (OnClick)
        OnClick(this);
    // The form closes with the button's result after the click, as a modal form does.
    if (m_modalResult != 0) {
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(m_modalResult);
    }
}

void TPlusButton::HookFocusedChanged()
{
    const bool focused = hasFocus();
    if (!focused)
        m_state &= ~Pressed;
    updateOtherButtonActive();
    setState(Focused, focused);
}

void TPlusButton::HookMouseDown()
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    setState(Pressed, true);
}

void TPlusButton::HookMouseEnter()
{
    setState(Hovered, true);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TPlusButton::HookMouseLeave()
{
    setState(Hovered, false);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TPlusButton::HookMouseUp()
{
    if (!IsPressed())
        return;
    setState(Pressed, false);
    if (IsHovered() && IsFocusedState())
        Click();
}

void TPlusButton::HookResized()
{
    const int w = width();
    const int h = height();
    const int s = IsSpecialDrawState(true) ? 1 : 0;
    using SheenPaint::rgb;
    CreateGradientRect(w - 2 - 4 * s, h - 2 - 4 * s, rgb(0xFFFFFF), rgb(0xEFEBE7), 32, gsTop, true, m_face);
    CreateGradientRect(w - 2, h - 2, rgb(0xD6CFC6), rgb(0xF7F3EB), 32, gsTop, true, m_pressedFace);
    CreateGradientRect(w - 2, h - 2, rgb(0xFFF3CE), rgb(0xE79600), 32, gsTop, true, m_hoverRim);
    CreateGradientRect(w - 2, h - 2, rgb(0xCEE7FF), rgb(0x6D84EF), 32, gsTop, true, m_focusRim);
    repaintUnlessLocked();
}

void TPlusButton::watchForm()
{
    QWidget *form = window();
    if (form == m_watchedForm || form == this)
        return;
    if (m_watchedForm)
        m_watchedForm->removeEventFilter(this);
    m_watchedForm = form;
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, this, [this] { m_watchedForm = nullptr; });
}

bool TPlusButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchForm();
    return QWidget::event(event);
}

bool TPlusButton::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Escape that no control took reach the form: the default and the
    // cancel button answer them as dialog keys.
    if (watched == m_watchedForm && event->type() == QEvent::KeyPress && canClick()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && m_default && !m_otherButtonActive) {
            Click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_cancel) {
            Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPlusButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && canClick()) {
        Click();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancel && canClick()) {
        Click();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        LockUpdate();
        HookMouseEnter();
        HookMouseDown();
        UnlockUpdate();
        return;
    }
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
    if (!mnemonic.isEmpty() && !event->text().isEmpty()
        && QKeySequence(QKeyCombination(Qt::ALT, Qt::Key(event->key()))) == mnemonic && canClick()) {
        Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPlusButton::keyReleaseEvent(QKeyEvent *event)
{
    if (IsPressed() && !event->isAutoRepeat()) {
        HookMouseUp();
        HookMouseLeave();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TPlusButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        HookMouseDown();
    QWidget::mousePressEvent(event);
}

void TPlusButton::mouseMoveEvent(QMouseEvent *event)
{
    // While pressed the button holds the mouse; it follows whether the pointer is over it.
    if (IsPressed()) {
        const bool over = rect().contains(event->position().toPoint());
        if (over && !IsHovered())
            HookMouseEnter();
        else if (!over && IsHovered())
            HookMouseLeave();
    }
    QWidget::mouseMoveEvent(event);
}

void TPlusButton::mouseReleaseEvent(QMouseEvent *event)
{
    HookMouseUp();
    QWidget::mouseReleaseEvent(event);
}

void TPlusButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!IsHovered())
        HookMouseEnter();
}

void TPlusButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (IsHovered())
        HookMouseLeave();
}

void TPlusButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    HookFocusedChanged();
}

void TPlusButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    HookFocusedChanged();
}

void TPlusButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        repaintUnlessLocked();
}

void TPlusButton::resizeEvent(QResizeEvent *)
{
    HookResized();
}

void TPlusButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (isEnabled())
        paintEnabled(p);
    else
        paintDisabled(p);
}

void TPlusButton::paintEnabled(QPainter &p)
{
    using SheenPaint::rgb;
    const int w = width();
    const int h = height();
    const bool special = IsSpecialDrawState(false);
    if (special)
        p.drawImage(1, 1, IsHovered() ? m_hoverRim : m_focusRim);
    if (IsHovered() && IsPressed()) {
        p.drawImage(1, 1, m_pressedFace);
    } else if (special) {
        const int b = m_mouseBorderWidth + 1;
        p.drawImage(QPoint(b, b), m_face, QRect(0, 0, w - 2 * b, h - 2 * b));
    } else {
        p.drawImage(QPoint(1, 1), m_face, QRect(0, 0, w - 2, h - 2));
    }
    if (IsFocusedState() && m_showFocusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(m_focusRectOffset, m_focusRectOffset, -m_focusRectOffset,
                                      -m_focusRectOffset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(rgb(0x003C73));
    SheenPaint::roundRect(p, rect(), 5, 5);
    p.setPen(rgb(0x7B96AD));
    p.drawPoint(0, 1);
    p.drawPoint(1, 0);
    p.drawLine(w - 2, 0, w - 1, 1);
    p.drawLine(0, h - 2, 1, h - 1);
    p.drawLine(w - 3, h - 1, w - 1, h - 3);
    QRect text = rect().adjusted(4, 0, -4, 0);
    if (IsHovered() && IsPressed())
        text.translate(m_offsetOnClick, m_offsetOnClick);
    if (!m_glyph.isNull()) {
        p.drawPixmap(text.left() + 3, text.top() + (h - m_glyph.height()) / 2, m_glyph);
        text.setLeft(text.left() + m_glyph.width() + 3);
    }
    p.setPen(palette().color(QPalette::ButtonText));
    RenderText(this, p, m_caption, font(), true, true, text,
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
}

void TPlusButton::paintDisabled(QPainter &p)
{
    using SheenPaint::rgb;
    const int w = width();
    const int h = height();
    p.fillRect(QRect(QPoint(2, 2), QPoint(w - 3, h - 3)), rgb(0xF0F7EF));
    p.setBrush(Qt::NoBrush);
    p.setPen(rgb(0xCFC7BF));
    SheenPaint::roundRect(p, rect(), -6, -6);
    QRect text(QPoint(2, 2), QPoint(w - 3, h - 3));
    if (!m_glyph.isNull()) {
        p.drawPixmap(7, 2 + (h - m_glyph.height()) / 2 - 2, m_glyph);
        text.setLeft(text.left() + m_glyph.width() + 3);
    }
    RenderText(this, p, m_caption, font(), false, true, text,
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
}
