#include "REdit.h"

#include "delphiformat.h"
#include "uZavComFunctions.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>

namespace EditModeRules {

namespace {

QString textAfterDigitKey(const Caret &c, QChar key)
{
    // teNumber takes no account of a selection when deleting.
    QString t = c.text;
    if (key.unicode() == 8) {
        if (c.position > 0)
            t.remove(c.position - 1, 1);
        return t;
    }
    int at = c.position;
    if (c.selectionLength > 0) {
        t.remove(c.selectionStart, c.selectionLength);
        at = c.selectionStart;
    }
    t.insert(at, key);
    return t;
}

QString textAfterFloatKey(const Caret &c, QChar key)
{
    QString t = c.text;
    if (c.selectionLength > 0) {
        t.remove(c.selectionStart, c.selectionLength);
        if (key.unicode() != 8)
            t.insert(c.selectionStart, key);
        return t;
    }
    if (key.unicode() == 8) {
        if (c.position > 0)
            t.remove(c.position - 1, 1);
    } else {
        t.insert(c.position, key);
    }
    return t;
}

bool askCondition(double value, const TFloatCondition &condition)
{
    bool accept = true;
    if (condition)
        condition(value, accept);
    return accept;
}

bool acceptNumberKey(const Caret &c, QChar key, const TFloatCondition &condition)
{
    if (key.unicode() != 8 && !(key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return false;
    const QString after = textAfterDigitKey(c, key);
    if (after.isEmpty() || !condition)
        return true;
    bool ok = false;
    const double value = rtl::strToFloat(after, &ok, DecimalSeparator());
    return ok && askCondition(value, condition);
}

bool acceptFloatKey(bool currency, const Caret &c, QChar key, const TFloatCondition &condition)
{
    const QChar dec = DecimalSeparator();
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    if (key.unicode() != 8 && !digit && key != dec && key != ThousandSeparator())
        return false;
    QString after = textAfterFloatKey(c, key);
    const qsizetype sep = after.indexOf(dec);
    if (currency && sep >= 0 && after.size() - sep - 1 > 2)
        return false;
    if (after.isEmpty())
        return true;
    if (after.startsWith(dec))
        after.prepend(QLatin1Char('0'));
    bool ok = false;
    const double value = rtl::strToFloat(after, &ok, dec);
    return ok && askCondition(value, condition);
}

} // namespace

bool acceptKey(TEditMode mode, const Caret &caret, QChar key, const TFloatCondition &condition)
{
    switch (mode) {
    case teText:
        return true;
    case teNumber:
        return acceptNumberKey(caret, key, condition);
    case teFloat:
        return acceptFloatKey(false, caret, key, condition);
    case teCurrency:
        return acceptFloatKey(true, caret, key, condition);
    }
    return true;
}

QString exitText(TEditMode mode, const QString &text)
{
    const QChar dec = DecimalSeparator();
    QString t = text;
    if (mode != teNumber && t.startsWith(dec))
        t.prepend(QLatin1Char('0'));
    bool ok = false;
    const double value = rtl::strToFloat(t, &ok, dec);
    switch (mode) {
    case teText:
        return text;
    case teFloat:
        return ok ? rtl::floatToStr(value, dec) : QStringLiteral("0") + dec + QStringLiteral("0");
    case teCurrency:
        return ok ? rtl::formatFloat(u"0.00", value, dec, ThousandSeparator())
                  : QStringLiteral("0") + dec + QStringLiteral("00");
    case teNumber:
        return ok ? rtl::formatFloat(u"0", value, dec, ThousandSeparator()) : QStringLiteral("0");
    }
    return text;
}

} // namespace EditModeRules

QChar KeyPressChar(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return QChar();
    switch (event->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return QChar();
    default: break;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.front().unicode() >= 32 && text.front().unicode() != 127)
        return text.front();
    return QChar();
}

int GetMinFontHeight(const QFont &font)
{
    return QFontMetrics(font).height() + 2;
}

TRCustomEdit::TRCustomEdit(QWidget *parent)
    : QLineEdit(parent)
{
    OnExit = [this](QObject *sender) { EditExit(sender); };
    OnKeyPress = [this](QObject *sender, QChar &key) { EditKeyPress(sender, key); };
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    SetAlignment(taLeftJustify);
}

TRCustomEdit::~TRCustomEdit() = default;

void TRCustomEdit::SetAlignment(TLeftRight value)
{
    m_alignment = value;
    setAlignment(Qt::AlignVCenter | (value == taRightJustify ? Qt::AlignRight : Qt::AlignLeft));
}

void TRCustomEdit::SetEditMode(TEditMode value)
{
    m_editMode = value;
    SetAlignment(value == teText ? taLeftJustify : taRightJustify);
}

void TRCustomEdit::EditExit(QObject *)
{
    if (m_editMode != teText)
        setText(EditModeRules::exitText(m_editMode, text()));
}

void TRCustomEdit::EditKeyPress(QObject *, QChar &key)
{
    EditModeRules::Caret caret;
    caret.text = text();
    caret.position = cursorPosition();
    caret.selectionStart = selectionStart();
    caret.selectionLength = int(selectedText().size());
    if (!EditModeRules::acceptKey(m_editMode, caret, key, OnValueCondition)) {
        key = QChar();
        MessageBeep();
    }
}

void TRCustomEdit::KeyPress(QChar &key)
{
    if (m_tabOnEnter && key.unicode() == 13) {
        key = QChar();
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, key);
    // The digits-only window style of teNumber holds even when a form replaced
    // the key handler.
    if (m_editMode == teNumber && !key.isNull() && key.unicode() >= 32
        && !(key >= QLatin1Char('0') && key <= QLatin1Char('9'))) {
        key = QChar();
        MessageBeep();
    }
}

void TRCustomEdit::keyPressEvent(QKeyEvent *event)
{
    const QChar typed = KeyPressChar(event);
    // Esc is the window's first (its Cancel), whatever the key filter of the mode says.
    if (typed.isNull() || event->key() == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed;
    KeyPress(key);
    if (key.isNull()) {
        event->accept();
        return;
    }
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A handler typed another character in its place.
    QKeyEvent replaced(QEvent::KeyPress, key.unicode() == 8 ? Qt::Key_Backspace : Qt::Key_unknown,
                       Qt::NoModifier, QString(key));
    QLineEdit::keyPressEvent(&replaced);
}

void TRCustomEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        DoEnter();
}

void TRCustomEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the window or opening a menu is not leaving the control.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        DoExit();
}

void TRCustomEdit::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TRCustomEdit::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TRCustomEdit::enterEvent(QEnterEvent *event)
{
    QLineEdit::enterEvent(event);
    MouseEnter();
}

void TRCustomEdit::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    MouseLeave();
}

void TRCustomEdit::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TRCustomEdit::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}
