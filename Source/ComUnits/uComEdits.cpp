// Edit filters, conversions, captions and registry helpers of uComFunctions.

#include "uComFunctions.h"

#include "datetime.h"
#include "delphiformat.h"
#include "registrykey.h"
#include "textcodec.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <cmath>

namespace {

constexpr QChar Backspace = QChar(8);
constexpr int MultirowLimit = 250;

// Numbers are typed and shown as the session writes them: the operator's language sets
// the default locale, which is what every window shows its numbers with.
QChar decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

QChar thousandSeparator()
{
    const QString group = QLocale().groupSeparator();
    return group.isEmpty() ? QChar(u' ') : group.front();
}

// The first character of the locale's short date (or time) format that is not a
// field letter: the separator the user types.
QChar separatorOf(const QString &format, QChar fallback)
{
    for (QChar c : format) {
        if (!c.isLetter() && c != u'\'' && c != u' ')
            return c;
    }
    return fallback;
}

QChar dateSeparator()
{
    return separatorOf(QLocale::system().dateFormat(QLocale::ShortFormat), u'.');
}

QChar timeSeparator()
{
    return separatorOf(QLocale::system().timeFormat(QLocale::ShortFormat), u':');
}

// The text the edit would show after Key: a backspace deletes the selection or the
// character before the caret, another key replaces the selection or is inserted.
QString textAfterKey(const QLineEdit *edit, QChar key, bool withSelection)
{
    QString text = edit->text();
    const bool hasSelection = withSelection && edit->hasSelectedText();
    if (hasSelection) {
        text.remove(edit->selectionStart(), edit->selectedText().size());
        if (key != Backspace)
            text.insert(edit->selectionStart(), key);
        return text;
    }
    const int caret = edit->cursorPosition();
    if (key == Backspace) {
        if (caret > 0)
            text.remove(caret - 1, 1);
    } else {
        text.insert(caret, key);
    }
    return text;
}

void refuse(QChar &key)
{
    key = QChar(0);
    QApplication::beep();
}

QString formatFixed(double value, const char16_t *pattern)
{
    return rtl::formatFloat(pattern, value, decimalSeparator());
}

void replaceNonDigits(QString &p, QChar separator, qsizetype end)
{
    for (qsizetype i = 0; i < end; ++i) {
        if (!p[i].isDigit())
            p[i] = separator;
    }
}

QString dateText(const QDate &date)
{
    return date.isValid() ? rtl::formatDateTime(u"ddddd", QDateTime(date, QTime(0, 0))) : QString();
}

} // namespace

void CurrencyKeyPress(QLineEdit *sender, QChar &key, const TFloatConditionObj &check)
{
    const QChar decimal = decimalSeparator();
    if (key != Backspace && !key.isDigit() && key != decimal && key != thousandSeparator()) {
        refuse(key);
        return;
    }
    QString text = textAfterKey(sender, key, true);
    const qsizetype point = text.indexOf(decimal);
    if (point >= 0 && text.size() - point - 1 >= 3) {
        refuse(key);
        return;
    }
    if (text.startsWith(decimal))
        text.prepend(u'0');
    if (text.isEmpty())
        return;
    bool ok = false;
    const double value = rtl::strToFloat(text, &ok, decimal);
    if (!ok || (check && !check(value)))
        refuse(key);
}

void CurrencyExit(QLineEdit *sender)
{
    bool ok = false;
    const double value = rtl::strToFloat(sender->text(), &ok, decimalSeparator());
    sender->setText(formatFixed(ok ? value : 0.0, u"0.00"));
}

void NumKeyPress(QLineEdit *sender, QChar &key, const TNumConditionObj &check)
{
    if (key != Backspace && !key.isDigit()) {
        refuse(key);
        return;
    }
    const QString text = textAfterKey(sender, key, false);
    if (text.isEmpty())
        return;
    bool ok = false;
    const int value = rtl::strToInt(text, &ok);
    if (!ok || (check && !check(value)))
        refuse(key);
}

void NumExit(QLineEdit *sender)
{
    bool ok = false;
    const double value = rtl::strToFloat(sender->text(), &ok, decimalSeparator());
    sender->setText(formatFixed(ok ? value : 0.0, u"0"));
}

double fStrToFloat(const QString &s)
{
    if (s.isEmpty())
        return 0;
    const QChar decimal = decimalSeparator();
    QString text = s;
    for (QChar &c : text) {
        if (!c.isDigit() && c != u'-')
            c = decimal;
    }
    bool ok = false;
    const double value = rtl::strToFloat(text, &ok, decimal);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return value;
}

void ScanDateStr(QString &p)
{
    const qsizetype blank = p.indexOf(u' ');
    replaceNonDigits(p, dateSeparator(), blank < 0 ? p.size() : blank);
}

void ScanTimeStr(QString &p)
{
    replaceNonDigits(p, timeSeparator(), p.size());
}

namespace {

QDate parseDate(const QString &text)
{
    // The locale's order of day, month and year with one-or-more-digit fields.
    QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    format.replace(QLatin1StringView("dd"), QLatin1StringView("d"));
    format.replace(QLatin1StringView("MM"), QLatin1StringView("M"));
    QDate date = QDate::fromString(text, format);
    if (!date.isValid() && format.contains(QLatin1StringView("yyyy")))
        date = QDate::fromString(text, QString(format).replace(QLatin1StringView("yyyy"), QLatin1StringView("yy")));
    if (!date.isValid() && !format.contains(QLatin1StringView("yyyy")))
        date = QDate::fromString(text, QString(format).replace(QLatin1StringView("yy"), QLatin1StringView("yyyy")));
    return date;
}

QTime parseTime(const QString &text)
{
    const QString sep = QString(timeSeparator());
    QTime time = QTime::fromString(text, QStringLiteral("H%1m%1s").arg(sep));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H%1m").arg(sep));
    return time;
}

} // namespace

QDateTime fStrToDateTime(const QString &s)
{
    if (s.isEmpty())
        return {};
    QString text = s;
    ScanDateStr(text);
    QString timePart;
    const qsizetype blank = text.lastIndexOf(u' ');
    if (blank >= 0) {
        timePart = text.mid(blank + 1);
        Assert(timePart.size() >= 2, QStringLiteral("uComFunctions.fStrToDateTime: \"%1\"").arg(s));
        ScanTimeStr(timePart);
        text = text.left(text.indexOf(u' '));
    }
    const QDate date = parseDate(text);
    const QTime time = timePart.isEmpty() ? QTime(0, 0) : parseTime(timePart);
    if (!date.isValid() || !time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return QDateTime(date, time);
}

QTime fStrToTime(const QString &s)
{
    if (s.isEmpty())
        return QTime(0, 0);
    QString text = s;
    ScanTimeStr(text);
    const QTime time = parseTime(text);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return time;
}

QString ContractCaption(const QString &number, const QDate &date, const QString &defaultText)
{
    if (number.trimmed().isEmpty())
        return defaultText;
    return QStringLiteral("№ ") + number + QStringLiteral(" от ") + dateText(date);
}

QString InvoiceCaption(const QDate &dt, const QString &number, const QString &prefix,
                       const QString &prefixDivider, const QString &suffix,
                       const QString &suffixDivider)
{
    QString caption = dateText(dt) + QStringLiteral(" №") + prefix;
    if (!prefix.isEmpty())
        caption += prefixDivider;
    caption += number;
    if (!suffix.isEmpty())
        caption += suffixDivider;
    return caption + suffix;
}

void fncWriteMultirowKey(win::RegistryKey &registry, const QString &name, const QString &text)
{
    registry.writeBinary(name, rtl::toCp1251(text.left(MultirowLimit)));
}

QString fncReadMultirowKey(const win::RegistryKey &registry, const QString &name)
{
    return rtl::fromCp1251(registry.readBinary(name).left(MultirowLimit));
}
