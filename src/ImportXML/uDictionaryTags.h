#pragma once

#include "uImportTypes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class XmlDomNode;

// Version lists of the import files: a version element turned into a flat list,
// the texts written for the database, and nested lists matched to the imported
// versions. Errors are EImportFailure (plain load errors).

// Fills List from a version element (values and ranges of both notations).
void ParseVersionList(const XmlDomNode &node, TArrVer &List);
// A decimal version "1.05" or "1.05a"; a trailing non-digit becomes Range.Letter.
double ParseDecimalVersion(const QString &Text, TRecRangeVer &Range);
// A four-part version "2.5.123.1"; a one-digit second part reads as tens (50).
void ParseFourPartVersion(const QString &Text, int &Part1, int &Part2, int &Part3, int &Part4);
void ExpandFourPartRange(const TRecSinglVerIDs &Min, const TRecSinglVerIDs &Max, TArrVer &List);
void ExpandDecimalRanges(const QList<TRecRangeVer> &Ranges, TArrVer &List);
QVariant RepeatText(const QVariant &Value, int Count);

// The number as the window shows it and as matching compares it.
QString VersionNumberText(double Number);
// The version text stored by f_InsAppVer ("1.50", "2.50.00123.0001"); the
// letter travels beside it.
QString VersionText(const TRecSinglVerIDs &Entry, bool FourPart);
// The text of entry Index of a list, each entry in its own notation.
QString VersionText(const TArrVer &List, int Index);
// Text shown in the window's version list: "1.5a", "2.50.00123.0001".
QString VersionDisplayText(const TRecSinglVerIDs &Entry);

// Gives each nested entry the Id of the imported version it names, -1 when the
// file imports no such version.
void MatchVersions(TArrVer &Nested, const TArrVer &Imported);
// The ids an element is linked to: the matched ones (without -1) when it has a
// list of its own, else every imported version.
QList<int> LinkedVersionIds(const TArrVer *Nested, const TArrVer &Imported);
