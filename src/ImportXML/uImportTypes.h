#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

// Records the import passes between its readers and the database steps.

// One application version: a decimal number with an optional letter (1.05a)
// or a four-part number (2.50.00123.0001).
struct TRecSinglVerIDs
{
    double Number = 0;      // decimal version; 0 for a four-part one
    QString Letter;         // one-letter suffix of a decimal version
    int Id = -1;            // database id once stored or matched
    int Part1 = 0;
    int Part2 = 0;
    int Part3 = 0;
    int Part4 = 0;
    int AppId = -1;         // set by the file-operation run only

    bool isFourPart() const { return !(Number > 0); }
};

using TArrVer = QList<TRecSinglVerIDs>;

// A decimal range while a version list is parsed; Max 0 means a single value.
struct TRecRangeVer
{
    QString Letter;
    double Min = 0;
    double Max = 0;
};

// A terminal model: (platform, model).
struct TRecTT
{
    int Platform = 0;
    int Model = 0;
};
using TArrTT = QList<TRecTT>;

// An array stored during the run: its parameter id and type-interface id.
struct TRecTempTypif
{
    int ParamId = 0;
    int TypifId = 0;
};
using TArrTempTypif = QList<TRecTempTypif>;

// One column head of a table.
struct TRecTableTitle
{
    int Column = 0;
    QVariant Name, Description, Type;
    QVariant Default, Value, Padding;
    QVariant Min, Max, Length;
    QVariant Definition;
    QString DefaultKind, ValueKind, MinKind, MaxKind;
    QString Target = QStringLiteral("0");
    int Hidden = 0;
    int BitIndex = -1;
    int IncIndex = 1;
};
using TArrTableTitle = QList<TRecTableTitle>;

// A pool target of a table: the pool and the next index to give out.
struct TRecTarget
{
    int PoolId = 0;
    int NextIndex = 0;
};
using TArrTarget = QList<TRecTarget>;
