#include "RButtonEdit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

TRButton::TRButton(QWidget *parent)
    : QWidget(parent)
    , m_button(new QToolButton(this))
{
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->resize(17, m_button->height());
    m_button->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonClick(); });
    setFocusPolicy(Qt::NoFocus);
    resize(17, 21);
}

void TRButton::SetFlat(bool value)
{
    m_flat = value;
    m_button->setAutoRaise(value);
}

void TRButton::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TRButton::RepositionButton()
{
    if (m_button->isHidden())
        return;
    m_button->setGeometry(0, 0, m_button->width(), height() - 1);
}

void TRButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RepositionButton();
}

void TRButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_button->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

bool TRButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        BtnMouseDownHandler();
    return QWidget::eventFilter(watched, event);
}

void TRButton::BtnMouseDownHandler()
{
    QWidget *target = m_focusControl.data();
    if (target && target->focusPolicy() & Qt::TabFocus && target->isEnabled() && target->isVisible()) {
        if (!target->hasFocus())
            target->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (focusPolicy() & Qt::TabFocus && isEnabled() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

TRButtonEdit::TRButtonEdit(QWidget *parent)
    : TZavEdit(parent)
    , m_host(new TRButton(this))
{
    m_host->resize(17, 10);
    m_host->SetFocusControl(this);
    m_host->OnButtonClick = [this](QObject *) { ButtonClick(); };
    resize(121, height());
    SetEditRect();
    ResizeButton();
}

QToolButton *TRButtonEdit::GetButton() const
{
    return m_host->Button();
}

QRect TRButtonEdit::GetEditRect() const
{
    return rect().adjusted(0, 0, -(m_host->width() + 2), 0);
}

void TRButtonEdit::SetAlignment(TLeftRight value)
{
    TZavEdit::SetAlignment(value);
    SetEditRect();
}

void TRButtonEdit::SetEditRect()
{
    setTextMargins(0, 0, m_host->width() + 2, 0);
}

void TRButtonEdit::ResizeButton()
{
    const int minHeight = GetMinFontHeight(font());
    if (height() < minHeight) {
        resize(width(), minHeight); // lays the control out again
        return;
    }
    const int w = m_buttonVisible ? m_buttonWidth : 0;
    GetButton()->setVisible(m_buttonVisible);
    GetButton()->resize(w, GetButton()->height());
    m_host->setGeometry(width() - w - 1, 1, w, height() - 3);
    SetEditRect();
    update();
}

void TRButtonEdit::ButtonClick()
{
    if (OnButtonClick)
        OnButtonClick(this);
}

void TRButtonEdit::SetButtonGlyph(const QPixmap &value)
{
    m_glyph = value;
    applyGlyph();
}

void TRButtonEdit::SetButtonNumGlyphs(int value)
{
    m_numGlyphs = qBound(1, value, 4);
    applyGlyph();
}

void TRButtonEdit::applyGlyph()
{
    // A glyph bitmap holds NumGlyphs images side by side; the first is the normal one.
    if (m_glyph.isNull()) {
        GetButton()->setIcon(QIcon());
        return;
    }
    const int w = m_glyph.width() / m_numGlyphs;
    GetButton()->setIcon(QIcon(m_glyph.copy(0, 0, w, m_glyph.height())));
}

QString TRButtonEdit::ButtonHint() const
{
    return GetButton()->toolTip();
}

void TRButtonEdit::SetButtonHint(const QString &value)
{
    GetButton()->setToolTip(value);
}

bool TRButtonEdit::ButtonVisible() const
{
    return m_buttonVisible;
}

void TRButtonEdit::SetButtonVisible(bool value)
{
    m_buttonVisible = value;
    ResizeButton();
}

int TRButtonEdit::ButtonWidth() const
{
    return m_buttonWidth;
}

void TRButtonEdit::SetButtonWidth(int value)
{
    m_buttonWidth = value;
    ResizeButton();
}

bool TRButtonEdit::FlatButton() const
{
    return m_host->Flat();
}

void TRButtonEdit::SetFlatButton(bool value)
{
    m_host->SetFlat(value);
    ResizeButton();
}

void TRButtonEdit::resizeEvent(QResizeEvent *event)
{
    TZavEdit::resizeEvent(event);
    ResizeButton();
}

void TRButtonEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        m_host->setEnabled(isEnabled());
    TZavEdit::changeEvent(event);
}

void TRButtonEdit::keyPressEvent(QKeyEvent *event)
{
    // Paste and cut only when keyboard editing of the whole text is allowed.
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        && (!m_allowKeyEdit || isReadOnly())) {
        event->accept();
        return;
    }
    TZavEdit::keyPressEvent(event);
}

void TRButtonEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_allowKeyEdit) {
        TZavEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut"))
            action->setEnabled(false);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TRButtonEdit::focusInEvent(QFocusEvent *event)
{
    SetEditRect();
    TZavEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason && QApplication::mouseButtons() == Qt::NoButton)
        selectAll();
}

void TRButtonEdit::focusOutEvent(QFocusEvent *event)
{
    SetEditRect();
    TZavEdit::focusOutEvent(event);
}
