#pragma once

// Writes the grid report: the visible fields of a parent data set and, under each of
// its records, the records of a child data set, as an HTML page (values and titles
// escaped, UTF-8 declared), tab-separated text, or that text under the ".xls" name.

#include <QtCore/QString>

class QTextStream;

namespace db {
class DataSet;
}

enum TReportFormat { rfHtml = 0, rfText = 1, rfExcel = 2 };

struct TReportContent
{
    db::DataSet *Parent = nullptr;
    db::DataSet *Child = nullptr;   // nullptr: no detail tables
    QString Caption;
    QString ParentTitle;
    QString ChildTitle;
    QString TimeWord;
    QString DateWord;
    bool OnlyMarked = false;        // only parent records whose "RCHECK" text is "+"
};

// The file name rule: the entered name trimmed, its folder kept, its base name (or the
// caption when empty) with blanks made "_", and the format's extension.
QString ReportFileName(const QString &AEntered, const QString &ACaption, TReportFormat AFormat);

// Writes the report; moves the data sets while writing. Callers put them back.
void WriteReport(QTextStream &AOut, const TReportContent &AContent, TReportFormat AFormat);
