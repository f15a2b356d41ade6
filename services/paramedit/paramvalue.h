#pragma once

// How the body editors of templates and configurations turn a parameter's value
// between the form stored in the database and the form shown in the inspector, which
// typed values and keys they accept, and how a definition's rules read in the rules
// panel. Both editors compose these steps; only their number check and its messages
// differ, so that step stays with them.

#include "uKivBaseUnit.h"

#include <QtCore/QChar>
#include <QtCore/QString>

// Codes of a parameter's base type (TBaseTypeRec::Code).
enum ParamBaseType : int {
    pbtUnDef = 0,
    pbtInt = 1,
    pbtUInt = 2,
    pbtStr = 3,
    pbtBool = 4,
    pbtBin = 5,
    pbtNull = 6
};

// A typed value in its two forms: what is written, and what the row then shows.
struct TypedValue
{
    QString stored;
    QString shown;
};

class ParamValue
{
public:
    // The shown form of a stored value: through the notation rules when there are any
    // (a text maps every notation inside it, other types the whole value).
    static QString shownForm(const TParamConfArr &defs, int baseType, const QString &stored);
    // The stored form of what the operator typed. A text with notation rules shows the
    // mapping back of its stored form; any other value shows as typed.
    static TypedValue fromTyped(const TParamConfArr &defs, int baseType, const QString &typed);
    // Throws EMyException when a binary value has an odd length or holds a line break;
    // the message ends with the line that the last correct value is kept.
    static void checkBinary(const QString &value);
    static bool isNumber(int baseType) { return baseType == pbtInt || baseType == pbtUInt; }
    // Throws EMyException "%s не является корректным числом!" (in the session's language)
    // unless Stored is a whole number of the type, digits alone ("-" first for Int): no
    // blank, line break or sign the type does not have gets through to the database.
    static void checkNumberText(int baseType, const QString &stored);
    // Whether a character typed into a text row passes: a line break only in a text;
    // with rules a notation's stored form is swallowed and a shown form passes;
    // otherwise unsigned rows take digits, signed rows digits and "-", and other rows
    // anything.
    static bool acceptsKey(const TParamConfArr &defs, int baseType, QChar key);
    // The longest value a text row takes: LenVal - 1 characters for a text, 18 for a
    // number, two hexadecimal digits a byte for a binary value; 0 is no limit.
    static int maxLength(int baseType, int lenVal);
    // The rules panel: allowed and refused values (a range as "first - second") and the
    // notations (stored form " в виде " shown form), each block under its heading; empty
    // without rules.
    static QString rulesText(const TParamConfArr &defs);
};
