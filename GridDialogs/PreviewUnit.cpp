#include "PreviewUnit.h"

#include "dialogs.h"
#include "shell.h"
#include "uComExceptions.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>

namespace {

const QByteArray Magic = QByteArrayLiteral("KIVREPORT");
constexpr qint32 Version = 1;

QString extensionOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString reportTitle(const QString &fileName)
{
    return extensionOf(fileName) == QLatin1String(".tmp")
               ? gd::Ru(QStringLiteral("Отчет"))
               : gd::Ru(QStringLiteral("Отчет из файла")) + QLatin1Char(' ') + fileName;
}

void setUpPrinter(QPrinter &printer, const TStoredReport &report, const QString &title)
{
    printer.setDocName(title);
    if (report.PageSize.isValid())
        printer.setPageSize(QPageSize(report.PageSize, QPageSize::Millimeter));
}

} // namespace

TStoredReport LoadStoredReport(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("PreviewUnit: ") + file.errorString() + QStringLiteral(": ") + AFileName);
    QDataStream in(&file);
    QByteArray magic;
    qint32 version = 0;
    qint32 pages = 0;
    TStoredReport report;
    in >> magic >> version >> report.PageSize >> pages;
    if (magic != Magic || version != Version || pages < 0 || in.status() != QDataStream::Ok)
        throw Exception(QStringLiteral("PreviewUnit: \"%1\" is not a stored report").arg(AFileName));
    for (qint32 i = 0; i < pages; ++i) {
        QByteArray data;
        in >> data;
        QPicture page;
        if (in.status() == QDataStream::Ok)
            page.setData(data.constData(), uint(data.size()));
        if (in.status() != QDataStream::Ok || page.isNull())
            throw Exception(QStringLiteral("PreviewUnit: page %1 of \"%2\" cannot be read").arg(i + 1).arg(AFileName));
        report.Pages << page;
    }
    return report;
}

void SaveStoredReport(const QString &AFileName, const TStoredReport &AReport)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("PreviewUnit: ") + file.errorString() + QStringLiteral(": ") + AFileName);
    QDataStream out(&file);
    out << Magic << Version << AReport.PageSize << qint32(AReport.Pages.size());
    for (const QPicture &page : AReport.Pages)
        out << QByteArray(page.data(), int(page.size()));
    if (out.status() != QDataStream::Ok || !file.flush())
        throw Exception(QStringLiteral("PreviewUnit: ") + file.errorString() + QStringLiteral(": ") + AFileName);
}

void PaintStoredReport(const TStoredReport &AReport, QPrinter *APrinter)
{
    QPainter painter;
    if (!painter.begin(APrinter))
        throw Exception(QStringLiteral("PreviewUnit: the printer cannot print"));
    for (int i = 0; i < AReport.Pages.size(); ++i) {
        if (i > 0)
            APrinter->newPage();
        QPicture page = AReport.Pages.at(i);
        page.play(&painter);
    }
    painter.end();
}

namespace {

// What a stored report file may be: a document the desktop opens, never a program, a
// script or a launcher, whatever name it carries.
bool isRunnable(const QFileInfo &info)
{
    static const QStringList runnable = {
        QStringLiteral("application/x-executable"),  QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"), QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-executable-script"), QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"), QStringLiteral("application/x-python-code")};
    if (info.isExecutable())
        return true;
    const QMimeDatabase types;
    for (const QMimeType &type : {types.mimeTypeForFile(info, QMimeDatabase::MatchExtension),
                                  types.mimeTypeForFile(info, QMimeDatabase::MatchContent)}) {
        for (const QString &name : runnable) {
            if (type.inherits(name))
                return true;
        }
    }
    return false;
}

// A file that is no report of the library's own goes to the desktop's opener when it is
// there and is a document.
void openWithShell(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    if (!info.isFile()) {
        gd::Fail(gd::Ru(QStringLiteral("Файл \"%1\" не найден")).arg(AFileName));
        return;
    }
    if (isRunnable(info)) {
        gd::Fail(gd::Ru(QStringLiteral("Файл \"%1\" не открыт: это программа, а не отчет")).arg(AFileName));
        return;
    }
    if (!win::shellOpen(AFileName))
        gd::Fail(gd::Ru(QStringLiteral("Нет программы, открывающей файл \"%1\"")).arg(AFileName));
}

} // namespace

void ViewStoredReport(const QString &AFileName)
{
    static const QStringList reportExtensions = {QStringLiteral(".qrp"), QStringLiteral(".qr"), QStringLiteral(".tmp")};
    if (!reportExtensions.contains(extensionOf(AFileName))) {
        openWithShell(AFileName);
        return;
    }
    const QString title = reportTitle(AFileName);
    try {
        const TStoredReport report = LoadStoredReport(AFileName);
        QPrinter printer;
        setUpPrinter(printer, report, title);
        QPrintPreviewDialog preview(&printer);
        preview.setWindowTitle(title);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&report](QPrinter *target) { PaintStoredReport(report, target); });
        win::Dialogs::instance().exec(&preview);
    } catch (const std::exception &e) {
        gd::Fail(QString::fromUtf8(e.what()));
    }
}

void PrintStoredReport(const QString &AFileName)
{
    static const QStringList printExtensions = {QStringLiteral(".qrp"), QStringLiteral(".tmp")};
    if (!printExtensions.contains(extensionOf(AFileName))) {
        openWithShell(AFileName);
        return;
    }
    const QString title = reportTitle(AFileName);
    const TStoredReport report = LoadStoredReport(AFileName);
    QPrinter printer;
    setUpPrinter(printer, report, title);
    PaintStoredReport(report, &printer);
}

QString FreeFileName(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return AFileName;
    const QString extension = extensionOf(AFileName).isEmpty() ? QString() : QLatin1Char('.') + QFileInfo(AFileName).suffix();
    const QString stem = AFileName.left(AFileName.size() - extension.size());
    for (int counter = 0;; ++counter) {
        const QString candidate = stem + QString::number(counter) + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString FreeCopyName(const QString &AFileName)
{
    if (!QFileInfo::exists(AFileName))
        return AFileName;
    const QFileInfo info(AFileName);
    const QString copy = gd::Ru(QStringLiteral("копия"));
    for (int counter = 1;; ++counter) {
        const QString candidate = info.path() + QLatin1Char('/') + copy
                                  + QStringLiteral(" (%1) %2").arg(counter).arg(info.fileName());
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
