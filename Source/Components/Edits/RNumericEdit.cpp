#include "RNumericEdit.h"

#include "delphiformat.h"
#include "uZavComFunctions.h"

#include <QtGui/QFocusEvent>

#include <cmath>

TRNumericEdit::TRNumericEdit(QWidget *parent)
    : TZavEdit(parent)
{
    resize(65, 21);
    SetAlignment(taRightJustify);
    setText(FormatText(0));
}

void TRNumericEdit::SetIntegersOnly(bool value)
{
    if (value == m_integersOnly)
        return;
    m_integersOnly = value;
    if (value)
        SetValue(std::nearbyint(GetValue()));
}

void TRNumericEdit::SetMin(double value)
{
    if (value == m_min)
        return;
    m_min = value;
    if (value > m_max)
        m_max = value;
    update();
}

void TRNumericEdit::SetMax(double value)
{
    if (value == m_max)
        return;
    m_max = value;
    if (value < m_min)
        m_min = value;
    update();
}

void TRNumericEdit::SetDisplayFormat(const QString &value)
{
    if (value == m_displayFormat)
        return;
    m_displayFormat = value;
    setText(FormatText(GetValue()));
}

double TRNumericEdit::GetValue()
{
    if (text().isEmpty())
        setText(FormatText(m_min));
    bool ok = false;
    const double value = EvaluateText(&ok);
    return ok ? value : m_min;
}

void TRNumericEdit::SetValue(double value)
{
    if (value != EvaluateText())
        setText(FormatText(value));
}

qint64 TRNumericEdit::GetIntValue()
{
    // Halves go to the even neighbour, as the class library rounds.
    return qint64(std::nearbyint(GetValue()));
}

void TRNumericEdit::SetIntValue(qint64 value)
{
    SetValue(double(value));
}

double TRNumericEdit::CheckValue(double value)
{
    double result = value;
    if (m_min != m_max || m_checkRange) {
        if (result < m_min)
            result = m_min;
        else if (result > m_max)
            result = m_max;
    }
    m_lastValue = result;
    return result;
}

QString TRNumericEdit::FormatText(double value) const
{
    if (m_displayFormat.isEmpty())
        return rtl::floatToStr(value, DecimalSeparator());
    return rtl::formatFloat(m_displayFormat, value, DecimalSeparator(), ThousandSeparator());
}

double TRNumericEdit::EvaluateText(bool *ok) const
{
    if (ok)
        *ok = true;
    const QString t = text();
    if (t.isEmpty())
        return 0;
    const QChar dec = DecimalSeparator();
    const bool negative = t.contains(QLatin1Char('-')) || t.contains(QLatin1Char('('));
    QString digits;
    for (const QChar c : t) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == dec)
            digits += c;
    }
    if (negative)
        digits.prepend(QLatin1Char('-'));
    bool converted = false;
    const double value = rtl::strToFloat(digits, &converted, dec);
    if (converted)
        return value;
    MessageBeep();
    if (ok)
        *ok = false;
    return 0;
}

bool TRNumericEdit::IsValidChar(QChar key) const
{
    if (key.unicode() < 32)
        return key.unicode() != 13;
    const QChar dec = DecimalSeparator();
    const bool sign = key == QLatin1Char('+') || key == QLatin1Char('-');
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    const bool separator = !m_integersOnly && key == dec;
    if (!sign && !digit && !separator)
        return false;
    const QString t = text();
    if (separator)
        return !t.contains(dec) || (hasSelectedText() && selectedText().contains(dec));
    if (sign) {
        const bool atStart = cursorPosition() == 0 && !hasSelectedText()
            && !t.contains(QLatin1Char('+')) && !t.contains(QLatin1Char('-'));
        const bool allSelected = hasSelectedText() && selectedText() == t;
        return atStart || allSelected;
    }
    return true;
}

void TRNumericEdit::KeyPress(QChar &key)
{
    TZavEdit::KeyPress(key);
    if (!key.isNull() && !IsValidChar(key)) {
        key = QChar();
        MessageBeep();
    }
}

void TRNumericEdit::focusInEvent(QFocusEvent *event)
{
    m_lastValue = EvaluateText();
    setText(FormatText(m_lastValue));
    TZavEdit::focusInEvent(event);
}

void TRNumericEdit::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        bool ok = false;
        const double evaluated = EvaluateText(&ok);
        const double value = ok ? CheckValue(evaluated) : m_min;
        setText(FormatText(value));
    }
    TZavEdit::focusOutEvent(event);
}
