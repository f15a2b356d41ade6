#pragma once

// Small routines shared by the parameter editors of the template and configuration
// services: variant helpers, the base-type lookup, checks and conversions driven by a
// parameter's definition rules, integer limits, zero-padded numbers and folder routines.

#include "uKivConstants.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One definition rule of a parameter as the type package returns it.
// ActionArea: "ACCEPT", "EXCEPT" or "NOTAT"; DefineType: "RANGE", "VALUE" or "NOTAT".
// A VALUE rule names one value (ColumnFirst), a RANGE rule inclusive bounds, a NOTAT
// rule pairs a stored form (ColumnFirst) with a shown form (ColumnSecond).
struct TParamConf
{
    QString ActionArea;
    QString DefineType;
    QString ColumnFirst;
    QString ColumnSecond;
};
using TParamConfArr = QList<TParamConf>;

// A parameter's limits: minimum and maximum (null when absent), the excepted values and
// the accepted values.
struct TRecMinMaxVar
{
    QVariant Min;
    QVariant Max;
    QVariantList ExceptValues;
    QVariantList AcceptValues;
};

// Integer limits of a parameter; a side at or beyond NoLowerLimit / NoUpperLimit has
// no limit.
struct TMinMaxInt64
{
    qint64 Min = 0;
    qint64 Max = 0;
};
constexpr qint64 NoLowerLimit = -4294967296LL;
constexpr qint64 NoUpperLimit = 4294967296LL;

QVariant IfThenVar(bool cond, const QVariant &a, const QVariant &b);
// A null Value becomes 0 for the numeric variant type codes (2 to 7, 9, 10, 16 to 20,
// 257), "" for the text codes (8, 72, 256), false for Boolean (11) and stays null for
// any other code; other values come back unchanged.
QVariant NullToDefault(const QVariant &value, int varType);
// Copies the base-type entry with Key into Rec; Rec is untouched for an unknown key.
void GetBaseTypeRec(int key, TBaseTypeRec &rec);
// 1 plus the number of carriage returns.
int GetLineCount(const QString &s);

// Whole-value notation: forward turns a stored form into its shown form, backward the
// shown form into the stored one.
void ApplyNotation(const TParamConfArr &defs, const QString &s, QString &result, bool forward);
// The same inside a text: every occurrence of each notation member is replaced.
void ApplyNotationText(const TParamConfArr &defs, const QString &s, QString &result, bool forward);
// A key equal to a stored form is cleared (true); one equal to a shown form is refused.
bool CheckNotationKey(const TParamConfArr &defs, QChar &key);
// Kind 0 tests the ACCEPT rules (true when there are none), kind 1 the EXCEPT rules.
bool CheckDefinitionValue(const TParamConfArr &defs, const QString &value, int kind);
// S becomes the single character 0 when it is not accepted or is excepted.
void CheckAcceptExcept(const TParamConfArr &defs, QString &s);
// S must hold an Int64 (EConvertError otherwise); a value outside the limits is reported
// in an error box and replaced by the limit it crossed.
void CheckMinMaxMsg(const TMinMaxInt64 &limits, QString &s);
// Silent clamp: 0 in range, -1 raised to the minimum, 1 lowered to the maximum, 100
// when S is no Int64 (S unchanged).
int CheckMinMax(const TMinMaxInt64 &limits, QString &s);
double IntegerPower(double base, int exponent);
// Limits from the integer range and the VALUE and RANGE rules; a RANGE bound that is no
// Int64 raises EConvertError.
void GetDefinitionLimits(const TMinMaxInt64 &limits, const TParamConfArr &defs, TRecMinMaxVar &r);
// N with leading zeros up to the digit count of Max (a minus sign counts as a digit).
QString ZeroPadInt(int n, int max);
// Dir with a final separator; empty stays empty.
QString AddPathDelim(const QString &dir);
// Deletes the files and sub-folders of Dir, and Dir itself when RemoveRoot and all went
// well. False when Dir does not exist or something could not be deleted.
bool DeleteDirectory(const QString &dir, bool removeRoot);
