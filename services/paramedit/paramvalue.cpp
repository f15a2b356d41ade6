/*
 * Converts and checks parameter values according to their base type and notation rules. Without
 * rules both conversions return the text unchanged; with them the last argument of the notation
 * calls gives the direction, true towards the shown form and false towards the stored one.
 * acceptsKey() judges single characters and the check methods whole values, which they refuse by
 * throwing.
 */
#include "paramvalue.h"

#include "uBaseForm.h"
#include "uTranslationModule.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString binaryError(const char16_t *text, const QString &value)
{
    // The value goes in after translation, so a translated message must keep its %s.
    return tr_(text).replace(QStringLiteral("%s"), value) + QLatin1Char('\n')
        + tr_(u"Будет сохранено последнее корректное значение");
}

} // namespace

QString ParamValue::shownForm(const TParamConfArr &defs, int baseType, const QString &stored)
{
    if (defs.isEmpty())
        return stored;
    QString shown;
    if (baseType == pbtStr)
        ApplyNotationText(defs, stored, shown, true);
    else
        ApplyNotation(defs, stored, shown, true);
    return shown;
}

TypedValue ParamValue::fromTyped(const TParamConfArr &defs, int baseType, const QString &typed)
{
    // Both forms start as typed; a value that is not a text then has just its stored form
    // replaced.
    TypedValue value{typed, typed};
    if (defs.isEmpty())
        return value;
    if (baseType == pbtStr) {
        ApplyNotationText(defs, typed, value.stored, false);
        // Made from the stored form, not from the typed text, so the row shows exactly what
        // shownForm() gives for the value that is written. The line above must therefore run
        // first.
        ApplyNotationText(defs, value.stored, value.shown, true);
    } else {
        ApplyNotation(defs, typed, value.stored, false);
    }
    return value;
}

void ParamValue::checkBinary(const QString &value)
{
    // Two digits make a byte: "0A1B" passes and "0A1" is refused. An empty value has length 0 and
    // passes.
    if (value.size() % 2 != 0)
        throw EMyException(binaryError(u"Длина бинарного значения \"%s\" не кратна 2!", value));
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw EMyException(binaryError(u"Значение \"%s\" задано не правильно!", value));
}

void ParamValue::checkNumberText(int baseType, const QString &stored)
{
    // The anchored pattern must match the whole text. Conversion alone would not do, since Qt's
    // number parsing tolerates surrounding blanks.
    static const QRegularExpression unsignedNumber(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression signedNumber(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    const QRegularExpression &form = baseType == pbtUInt ? unsignedNumber : signedNumber;
    bool fits = false;
    if (form.match(stored).hasMatch()) {
        // The pattern puts no limit on length, so the conversion tests the 64-bit range:
        // 18446744073709551615 fits UInt, and one more does not.
        if (baseType == pbtUInt)
            stored.toULongLong(&fits);
        else
            stored.toLongLong(&fits);
    }
    if (!fits)
        throw EMyException(tr_(u"%s не является корректным числом!").replace(QStringLiteral("%s"), stored));
}

bool ParamValue::acceptsKey(const TParamConfArr &defs, int baseType, QChar key)
{
    if (key == QLatin1Char('\n') || key == QLatin1Char('\r'))
        return baseType == pbtStr;
    if (!defs.isEmpty()) {
        // The check gets a copy, so the type test below still sees the key as typed. A false
        // result accepts the key at once, a key turned null is swallowed, and any other goes on to
        // the type test.
        QChar mapped = key;
        if (!CheckNotationKey(defs, mapped))
            return true;
        if (mapped.isNull())
            return false;
    }
    // ASCII digits only, as in checkNumberText(); QChar::isDigit() would also take digits of other
    // scripts.
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (baseType) {
    case pbtUInt:
        return digit;
    case pbtInt:
        // The position is not known here, so "1-2" can be typed and is refused by
        // checkNumberText().
        return digit || key == QLatin1Char('-');
    default:
        return true;
    }
}

int ParamValue::maxLength(int baseType, int lenVal)
{
    switch (baseType) {
    case pbtStr:
        return qMax(0, lenVal - 1);
    case pbtInt:
    case pbtUInt:
        // Any 18 digits fit a signed 64-bit number, whose largest value has 19.
        return 18;
    case pbtBin:
        return qMax(0, lenVal * 2);
    default:
        return 0;
    }
}

QString ParamValue::rulesText(const TParamConfArr &defs)
{
    if (defs.isEmpty())
        return QString();
    QStringList lines;
    // The heading is added even when no rule has this area, so all three headings appear once
    // there is any rule. A RANGE rule with 1 and 5 reads "1 - 5"; other rules show their first
    // column alone.
    const auto listRules = [&](const char16_t *title, QLatin1String area) {
        lines << tr_(title);
        for (const TParamConf &d : defs)
            if (d.ActionArea == area)
                lines << (d.DefineType == QLatin1String("RANGE") ? d.ColumnFirst + QStringLiteral(" - ") + d.ColumnSecond
                                                                  : d.ColumnFirst);
    };
    listRules(u"-- Допустимые значения --", QLatin1String("ACCEPT"));
    listRules(u"-- Недопустимые значения --", QLatin1String("EXCEPT"));
    lines << tr_(u"-- Представления значений --");
    for (const TParamConf &d : defs)
        if (d.ActionArea == QLatin1String("NOTAT") && d.DefineType == QLatin1String("NOTAT"))
            lines << d.ColumnFirst + tr_(u" в виде ") + d.ColumnSecond;
    return lines.join(QLatin1Char('\n'));
}
