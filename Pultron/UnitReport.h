#pragma once

// Prints a data set as a plain table: a title, one column per printable field, page
// numbers, shown in the print preview. Columns that do not fit in portrait turn the
// page; those that still do not fit are left out with every field after them.

#include "datatypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

namespace db {
class DataSet;
}

struct TReportField
{
    QString Name;
    QString Label;
    db::FieldType Type = db::FieldType::String;
    int DisplayWidth = 0;
    bool Visible = true;
};

struct TReportColumn
{
    QString Name;
    QString Label;
    int Left = 0;
    int Width = 0;
    Qt::Alignment Align = Qt::AlignLeft;
};

struct TReportLayout
{
    bool Landscape = false;
    QList<TReportColumn> Columns;
};

// Widths of the page header band in millimetres, the report's size unit.
constexpr int ReportPortraitWidth = 190;
constexpr int ReportLandscapeWidth = 277;

// LabelWidth, when given, tells a title's printed width in millimetres: a column is never
// narrower than its title, which would be cut.
TReportLayout LayoutReport(const QList<TReportField> &Fields, const std::function<int(const QString &)> &LabelWidth = {});
Qt::Alignment ReportAlignment(db::FieldType Type);
// The data set's fields; Widths gives display widths by field name, others take one
// from their type and size.
QList<TReportField> ReportFieldsOf(const db::DataSet &DataSet, const QHash<QString, int> &Widths = {});

void PrintDataSet(db::DataSet *DataSet, const QString &Title, const QHash<QString, int> &Widths = {});
