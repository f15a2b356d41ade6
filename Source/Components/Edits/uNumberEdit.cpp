#include "uNumberEdit.h"

#include "delphiformat.h"
#include "uZavComFunctions.h"
#include "zavdialogs_p.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <cmath>
#include <stdexcept>

namespace {

QString fixedText(double value, int decimals)
{
    QString s = QString::number(value, 'f', decimals);
    s.replace(QLatin1Char('.'), DecimalSeparator());
    return s;
}

bool isEmptyFormat(const QString &format)
{
    return format.isEmpty() || format == QString(QChar(0));
}

// Groups the integer part of a plain number by threes.
QString groupedText(const QString &text)
{
    const QChar dec = DecimalSeparator();
    QString sign;
    QString rest = text;
    if (!rest.isEmpty() && (rest.front() == QLatin1Char('-') || rest.front() == QLatin1Char('+'))) {
        sign = rest.left(1);
        rest.remove(0, 1);
    }
    qsizetype end = rest.size();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        if (c == dec || c == QLatin1Char('E') || c == QLatin1Char('e')) {
            end = i;
            break;
        }
    }
    QString integer = rest.left(end);
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, ThousandSeparator());
    return sign + integer + rest.mid(end);
}

} // namespace

TCustomNumberEdit::TCustomNumberEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(this)
{
    resize(width(), 21);
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    m_displayFormat = DefaultDisplayFormat();
    connect(this, &QLineEdit::textChanged, this, &TCustomNumberEdit::onTextChanged);
    DataChanged();
}

TCustomNumberEdit::~TCustomNumberEdit()
{
    m_link.release();
}

void TCustomNumberEdit::UpdateSource(TZavSources *)
{
    // The one text of the control, the range message, is read when it is needed.
}

QString TCustomNumberEdit::TextToValText(const QString &text)
{
    const QChar dec = DecimalSeparator();
    const QChar thousand = ThousandSeparator();
    QString s = text.trimmed();
    if (dec != thousand)
        s.remove(thousand);
    if (dec != QLatin1Char('.') && thousand != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), dec);
    if (dec != QLatin1Char(',') && thousand != QLatin1Char(','))
        s.replace(QLatin1Char(','), dec);
    if (s.isEmpty())
        return QStringLiteral("0");
    if (s == QLatin1String("-"))
        return QStringLiteral("-0");
    return s;
}

double TCustomNumberEdit::textValue(const QString &text) const
{
    bool ok = false;
    const QString valText = TextToValText(text);
    const double value = rtl::strToFloat(valText, &ok, DecimalSeparator());
    if (!ok) {
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid floating point value").arg(valText).toStdString());
    }
    return value;
}

double TCustomNumberEdit::CheckValue(bool raise, double value)
{
    if (OnValidateValue) {
        QString errorText;
        bool isError = false;
        OnValidateValue(this, value, errorText, isError);
        if (isError) {
            if (raise)
                throw std::runtime_error(errorText.toStdString());
            return value;
        }
    }
    double result = value;
    if (m_minValue < m_maxValue) {
        result = qBound(m_minValue, value, m_maxValue);
    } else if (m_minValue > m_maxValue) {
        // A bound of 0 counts as absent when the bounds are crossed.
        if (m_maxValue == 0)
            result = qMax(value, m_minValue);
        else if (m_minValue == 0)
            result = qMin(value, m_maxValue);
    }
    if (result != value && raise) {
        const QString text = ZavFillText(GetTextOfID(GetSources(), 107),
                                         {fixedText(m_minValue, m_decimalPlaces),
                                          fixedText(m_maxValue, m_decimalPlaces)});
        throw std::runtime_error(text.toStdString());
    }
    return result;
}

QString TCustomNumberEdit::EditText() const
{
    if (m_value == 0 && m_zeroEmpty)
        return QString();
    QString format = QStringLiteral("0");
    if (m_decimalPlaces > 0)
        format += QLatin1Char('.') + QString(m_decimalPlaces, QLatin1Char('#'));
    return rtl::formatFloat(format, m_value, DecimalSeparator(), ThousandSeparator());
}

QString TCustomNumberEdit::GetDisplayText() const
{
    if (isEmptyFormat(m_displayFormat))
        return rtl::floatToStr(m_value, DecimalSeparator());
    return rtl::formatFloat(m_displayFormat, m_value, DecimalSeparator(), ThousandSeparator());
}

QString TCustomNumberEdit::DefaultDisplayFormat() const
{
    return QStringLiteral(",0.##");
}

void TCustomNumberEdit::DataChanged()
{
    const bool was = m_formatting;
    m_formatting = true;
    QLineEdit::setText(EditText());
    m_formatting = was;
}

void TCustomNumberEdit::UpdateData()
{
    m_value = CheckValue(false, textValue(text()));
}

double TCustomNumberEdit::Value()
{
    try {
        UpdateData();
    } catch (const std::exception &) {
        // An edit text that is no number reads as the lower bound.
        m_value = m_minValue;
    }
    return m_value;
}

void TCustomNumberEdit::SetValue(double value)
{
    m_value = CheckValue(false, value);
    DataChanged();
    update();
}

void TCustomNumberEdit::SetText(const QString &text)
{
    m_value = CheckValue(false, textValue(text));
    DataChanged();
    update();
}

void TCustomNumberEdit::SetMinValue(double value)
{
    if (value == m_minValue)
        return;
    m_minValue = value;
    SetValue(m_value);
}

void TCustomNumberEdit::SetMaxValue(double value)
{
    if (value == m_maxValue)
        return;
    m_maxValue = value;
    SetValue(m_value);
}

void TCustomNumberEdit::SetDecimalPlaces(int value)
{
    m_decimalPlaces = qBound(0, value, 255);
    DataChanged();
    update();
}

void TCustomNumberEdit::SetZeroEmpty(bool value)
{
    m_zeroEmpty = value;
    DataChanged();
}

void TCustomNumberEdit::SetFormatOnEditing(bool value)
{
    m_formatOnEditing = value;
    if (!m_focused)
        return;
    if (value) {
        ReformatEditText();
    } else {
        UpdateData();
        DataChanged();
    }
}

void TCustomNumberEdit::SetDisplayFormat(const QString &value)
{
    const QString format = value.isEmpty() ? QString(QChar(0)) : value;
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    update();
    DataChanged();
}

void TCustomNumberEdit::SetAlignment(Qt::Alignment value)
{
    m_alignment = value & Qt::AlignHorizontal_Mask;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    update();
}

void TCustomNumberEdit::Reset()
{
    DataChanged();
    selectAll();
}

bool TCustomNumberEdit::IsValidChar(QChar key) const
{
    QString t = text();
    if (hasSelectedText())
        t.remove(selectionStart(), selectedText().size());
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    t.insert(at, key);
    t = TextToValText(t);
    const QChar dec = DecimalSeparator();
    const qsizetype sep = t.indexOf(dec);
    if (sep >= 0) {
        qsizetype end = t.size();
        for (qsizetype i = sep + 1; i < t.size(); ++i) {
            if (t.at(i) == QLatin1Char('E') || t.at(i) == QLatin1Char('e')) {
                end = i;
                break;
            }
        }
        if (end - sep - 1 > m_decimalPlaces)
            return false;
    }
    for (const QChar c : t) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == dec
            || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('E')
            || c == QLatin1Char('e');
        if (!allowed)
            return false;
    }
    bool ok = false;
    const double value = rtl::strToFloat(t.left(63), &ok, dec);
    if (!ok)
        return false;
    // A sign alone ("-" reads as -0) is refused too: the key '-' has no place in a
    // range without negative values.
    return !(m_minValue >= 0 && m_maxValue > 0 && std::signbit(value));
}

void TCustomNumberEdit::EndedInput()
{
    try {
        if (m_checkOnEndedInput)
            CheckValue(true, textValue(text()));
        UpdateData();
        DataChanged();
    } catch (...) {
        selectAll();
        if (isVisible() && isEnabled())
            setFocus();
        throw;
    }
}

void TCustomNumberEdit::showInputError(const std::exception &error)
{
    // The end of an event: the message goes to the user as the application's
    // error handler would show it.
    ZavDialogs::message(QCoreApplication::applicationName(), QString::fromStdString(error.what()),
                        ZavDialogs::Icon::Error);
}

void TCustomNumberEdit::handleDialogKey(QKeyEvent *event)
{
    // The form's default or cancel button sees Enter and Escape first.
    QWidget *form = window();
    if (form && form != this) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(form, &copy);
    }
}

void TCustomNumberEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        insertFromClipboard();
        event->accept();
        return;
    }
    QChar key = KeyPressChar(event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if ((key == QLatin1Char('.') || key == QLatin1Char(',')) && key != ThousandSeparator())
        key = DecimalSeparator();
    if (key.unicode() == 13 || key.unicode() == 27)
        handleDialogKey(event);
    event->accept();
    if (key.unicode() == 13) {
        try {
            EndedInput();
        } catch (const std::exception &e) {
            showInputError(e);
        }
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, key);
    if (key.isNull())
        return;
    if (key.unicode() >= 32 && !IsValidChar(key)) {
        if (m_beepOnError)
            MessageBeep();
        return;
    }
    if (key.unicode() == 27) {
        Reset();
        return;
    }
    if (key.unicode() == 8) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key.unicode() >= 32)
        insert(QString(key));
}

void TCustomNumberEdit::insertFromClipboard()
{
    const QString previous = text();
    paste();
    try {
        UpdateData();
    } catch (const std::exception &) {
        // A pasted text that is no number is taken back.
        DataChanged();
        QLineEdit::setText(previous);
        selectAll();
        if (m_beepOnError)
            MessageBeep();
    }
}

void TCustomNumberEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu's paste is checked like a typed paste.
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { insertFromClipboard(); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool TCustomNumberEdit::event(QEvent *event)
{
    // Enter and Escape belong to the control while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TCustomNumberEdit::focusInEvent(QFocusEvent *event)
{
    m_focused = true;
    DataChanged();
    if (m_formatOnEditing)
        ReformatEditText();
    QLineEdit::focusInEvent(event);
    update();
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
        && OnEnter)
        OnEnter(this);
}

void TCustomNumberEdit::focusOutEvent(QFocusEvent *event)
{
    const bool leaving =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    QLineEdit::focusOutEvent(event);
    if (!leaving)
        return;
    try {
        EndedInput();
    } catch (const std::exception &e) {
        showInputError(e);
        return;
    }
    m_focused = false;
    DataChanged();
    setCursorPosition(0);
    update();
    if (OnExit)
        OnExit(this);
}

void TCustomNumberEdit::onTextChanged()
{
    if (m_formatting)
        return;
    if (m_formatOnEditing && m_focused)
        ReformatEditText();
    if (OnChange)
        OnChange(this);
}

void TCustomNumberEdit::ReformatEditText()
{
    const bool was = m_formatting;
    m_formatting = true;
    QString s = text();
    const int fromEnd = int(s.size()) - cursorPosition();
    if (!s.isEmpty() && s != QLatin1String("-"))
        s = TextToValText(s);
    if (m_displayFormat.contains(QLatin1Char(',')))
        s = groupedText(s);
    QLineEdit::setText(s);
    if (hasFocus())
        setCursorPosition(qMax(0, int(s.size()) - fromEnd));
    m_formatting = was;
}

void TCustomNumberEdit::paintEvent(QPaintEvent *event)
{
    if (m_focused) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                        .adjusted(2, 0, -2, 0);
    QPalette pal = palette();
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(r, int(m_alignment | Qt::AlignVCenter), GetDisplayText());
}

TNumberEdit::TNumberEdit(QWidget *parent)
    : TCustomNumberEdit(parent)
{
    SetDisplayFormat(DefaultDisplayFormat());
}

QString TNumberEdit::DefaultDisplayFormat() const
{
    const QLocale locale;
    const QString sample = locale.toCurrencyString(1.0);
    const QString symbol = locale.currencySymbol();
    const QString dec = locale.decimalPoint();
    const qsizetype decAt = sample.indexOf(dec);
    int decimals = 0;
    if (decAt >= 0) {
        for (qsizetype i = decAt + 1; i < sample.size() && sample.at(i).isDigit(); ++i)
            ++decimals;
    }
    QString quoted;
    for (const QChar c : symbol) {
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            quoted += QLatin1Char('\'') + QString(c) + QLatin1Char('\'');
        else
            quoted += c;
    }
    const QString number = QStringLiteral(",0.") + QString(decimals, QLatin1Char('0'));
    const qsizetype symbolAt = symbol.isEmpty() ? -1 : sample.indexOf(symbol);
    QString f;
    if (symbolAt == 0) {
        const bool blank = sample.size() > symbol.size() && sample.at(symbol.size()).isSpace();
        f = quoted + (blank ? QStringLiteral(" ") : QString()) + number;
    } else {
        const bool blank = symbolAt > 0 && sample.at(symbolAt - 1).isSpace();
        f = number + (blank ? QStringLiteral(" ") : QString()) + quoted;
    }
    return f + QLatin1Char(';') + QLatin1Char('-') + f;
}
