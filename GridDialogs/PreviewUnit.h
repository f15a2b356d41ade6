#pragma once

// Stored report files: previewed and printed again. The Windows report engine's own
// files cannot be read here, so the system's stored report format is ours: a file of
// recorded pages ("KIVREPORT" and a version, the page size, then each page as recorded
// painter commands). The report extensions ".qrp", ".qr" and ".tmp" hold it; any other
// file is opened with the desktop's program for it.

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QPicture>

class QPrinter;

struct TStoredReport
{
    QSizeF PageSize; // millimetres
    QList<QPicture> Pages;
};

// Throws when the file is missing or not a stored report.
TStoredReport LoadStoredReport(const QString &AFileName);
void SaveStoredReport(const QString &AFileName, const TStoredReport &AReport);
// Paints every page onto the printer, one sheet each.
void PaintStoredReport(const TStoredReport &AReport, QPrinter *APrinter);

void ViewStoredReport(const QString &AFileName);
void PrintStoredReport(const QString &AFileName);

// A free name: the name itself, else name without extension + counter (from 0) + extension.
QString FreeFileName(const QString &AFileName);
// A free name: the name itself, else folder + "/" + "копия (n) " + file name, n from 1.
QString FreeCopyName(const QString &AFileName);
