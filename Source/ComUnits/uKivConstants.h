#pragma once

#include <QtCore/QString>

#include <array>

// Base parameter types of the template and configuration parameter editors.
struct TBaseTypeRec
{
    QString Name;
    int Code;
};

extern const std::array<TBaseTypeRec, 7> BaseTypes;

// The entry of BaseTypes with the given code, nullptr for an unknown code.
const TBaseTypeRec *findBaseType(int code);

// Texts set when the program starts.
extern const QString DecimalSeparatorText; // the locale's decimal separator
extern const QString TextOne;              // "1"
extern const QString TextZero;             // "0"
extern const QString TextMinusOne;         // "-1"

// Column-title pairs of the two-column parameter lists, indexed 0 to 2.
struct TColumnTitlePair
{
    QString Left;
    QString Right;
};

extern const std::array<TColumnTitlePair, 3> ColumnTitlePairs;

// Message texts shared by the host and the modules.
extern const QString sOperationNotAllowed;
extern const QString sErrorCaption;

// Full file name of the module that holds the calling code: the shared library's
// own file inside a library, the program's file in a program.
QString GetModuleFilePath();
