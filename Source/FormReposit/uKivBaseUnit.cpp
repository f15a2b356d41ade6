#include "uKivBaseUnit.h"

#include "dialogs.h"
#include "uComExceptions.h"
#include "uComLanguages.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

const QString Accept = QStringLiteral("ACCEPT");
const QString Except = QStringLiteral("EXCEPT");
const QString Notat = QStringLiteral("NOTAT");
const QString Value = QStringLiteral("VALUE");
const QString Range = QStringLiteral("RANGE");

bool isNumericVarType(int t)
{
    return (t >= 2 && t <= 7) || t == 9 || t == 10 || (t >= 16 && t <= 20) || t == 257;
}

bool isTextVarType(int t) { return t == 8 || t == 72 || t == 256; }

qint64 toInt64(const QString &s, const char *where)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("%1: '%2' is not a valid integer value").arg(QLatin1String(where), s));
    return v;
}

QString translated(const char16_t *text)
{
    QString s = QString::fromUtf16(text);
    return TranslateAplText(s);
}

bool matchesRule(const TParamConf &rule, const QString &value)
{
    if (rule.DefineType == Value)
        return value == rule.ColumnFirst;
    if (rule.DefineType == Range)
        return rule.ColumnFirst <= value && value <= rule.ColumnSecond;
    return false;
}

} // namespace

QVariant IfThenVar(bool cond, const QVariant &a, const QVariant &b)
{
    return cond ? a : b;
}

QVariant NullToDefault(const QVariant &value, int varType)
{
    if (!value.isNull())
        return value;
    if (isNumericVarType(varType))
        return 0;
    if (isTextVarType(varType))
        return QString();
    if (varType == 11)
        return false;
    return value;
}

void GetBaseTypeRec(int key, TBaseTypeRec &rec)
{
    if (const TBaseTypeRec *found = findBaseType(key))
        rec = *found;
}

int GetLineCount(const QString &s)
{
    return 1 + int(s.count(QLatin1Char('\r')));
}

void ApplyNotation(const TParamConfArr &defs, const QString &s, QString &result, bool forward)
{
    result = s;
    for (const TParamConf &rule : defs) {
        if (rule.ActionArea != Notat)
            continue;
        const QString &from = forward ? rule.ColumnFirst : rule.ColumnSecond;
        if (from == s) {
            result = forward ? rule.ColumnSecond : rule.ColumnFirst;
            return;
        }
    }
}

void ApplyNotationText(const TParamConfArr &defs, const QString &s, QString &result, bool forward)
{
    result = s;
    for (const TParamConf &rule : defs) {
        if (rule.ActionArea != Notat)
            continue;
        const QString &from = forward ? rule.ColumnFirst : rule.ColumnSecond;
        const QString &to = forward ? rule.ColumnSecond : rule.ColumnFirst;
        // An empty member would match between every two characters.
        if (!from.isEmpty() && s.contains(from))
            result.replace(from, to);
    }
}

bool CheckNotationKey(const TParamConfArr &defs, QChar &key)
{
    for (const TParamConf &rule : defs) {
        if (rule.ActionArea != Notat)
            continue;
        if (rule.ColumnFirst == QString(key)) {
            key = QChar(0);
            return true;
        }
        if (rule.ColumnSecond == QString(key))
            return false;
    }
    return true;
}

bool CheckDefinitionValue(const TParamConfArr &defs, const QString &value, int kind)
{
    const QString &area = kind == 0 ? Accept : Except;
    bool anyOfKind = false;
    for (const TParamConf &rule : defs) {
        if (rule.ActionArea != area)
            continue;
        anyOfKind = true;
        if (matchesRule(rule, value))
            return true;
    }
    return kind == 0 && !anyOfKind;
}

void CheckAcceptExcept(const TParamConfArr &defs, QString &s)
{
    const bool hasRules = std::any_of(defs.cbegin(), defs.cend(),
                                      [](const TParamConf &rule) { return rule.ActionArea != Notat; });
    if (!hasRules)
        return;
    if (!CheckDefinitionValue(defs, s, 0) || CheckDefinitionValue(defs, s, 1))
        s = QString(QChar(0));
}

void CheckMinMaxMsg(const TMinMaxInt64 &limits, QString &s)
{
    const qint64 v = toInt64(s, "CheckMinMaxMsg");
    if (v >= limits.Min && v <= limits.Max)
        return;
    const bool below = v < limits.Min;
    const QString text = translated(u"Значение") + QLatin1Char(' ') + s + QLatin1Char(' ')
        + (below ? translated(u"меньше минимального допустимого.")
                 : translated(u"больше максимального допустимого."));
    win::Dialogs::instance().messageDlg(text, win::MessageDlgType::Error, {win::DialogAnswer::Ok});
    s = QString::number(below ? limits.Min : limits.Max);
}

int CheckMinMax(const TMinMaxInt64 &limits, QString &s)
{
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    if (!ok)
        return 100;
    if (v < limits.Min) {
        s = QString::number(limits.Min);
        return -1;
    }
    if (v > limits.Max) {
        s = QString::number(limits.Max);
        return 1;
    }
    return 0;
}

double IntegerPower(double base, int exponent)
{
    qint64 n = exponent < 0 ? -qint64(exponent) : qint64(exponent);
    double result = 1.0;
    double factor = base;
    while (n > 0) {
        if (n & 1)
            result *= factor;
        factor *= factor;
        n >>= 1;
    }
    return exponent < 0 ? 1.0 / result : result;
}

void GetDefinitionLimits(const TMinMaxInt64 &limits, const TParamConfArr &defs, TRecMinMaxVar &r)
{
    r.Min = limits.Min <= NoLowerLimit ? QVariant() : QVariant(limits.Min);
    r.Max = limits.Max >= NoUpperLimit ? QVariant() : QVariant(limits.Max);
    for (const TParamConf &rule : defs) {
        QVariantList *target = rule.ActionArea == Except ? &r.ExceptValues
                             : rule.ActionArea == Accept ? &r.AcceptValues
                                                         : nullptr;
        if (!target)
            continue;
        if (rule.DefineType == Value) {
            target->append(rule.ColumnFirst);
        } else if (rule.DefineType == Range) {
            const qint64 first = toInt64(rule.ColumnFirst, "GetDefinitionLimits");
            const qint64 last = toInt64(rule.ColumnSecond, "GetDefinitionLimits");
            for (qint64 i = first; i <= last; ++i)
                target->append(i);
        }
    }
}

QString ZeroPadInt(int n, int max)
{
    const int width = int(QString::number(max).size());
    const QString digits = QString::number(qAbs(qint64(n)));
    const int sign = n < 0 ? 1 : 0;
    return (sign ? QStringLiteral("-") : QString()) + digits.rightJustified(width - sign, QLatin1Char('0'));
}

QString AddPathDelim(const QString &dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')))
        return dir;
    return dir + QLatin1Char('/');
}

bool DeleteDirectory(const QString &dir, bool removeRoot)
{
    const QFileInfo root(dir);
    if (!root.isDir())
        return false;
    bool ok = true;
    QDir d(dir);
    const QFileInfoList entries =
        d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            ok = DeleteDirectory(entry.filePath(), true) && ok;
        } else {
            // A read-only file is made writable first, as the operator expects it gone.
            if (!entry.isSymLink())
                QFile::setPermissions(entry.filePath(), entry.permissions() | QFileDevice::WriteOwner);
            ok = QFile::remove(entry.filePath()) && ok;
        }
    }
    if (removeRoot && ok && root.absoluteFilePath() != QDir::rootPath())
        ok = QDir().rmdir(root.absoluteFilePath());
    return ok;
}
