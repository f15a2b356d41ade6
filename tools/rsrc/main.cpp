// kivrsrc: writes the resources named in a description file as a Windows resource
// directory, to be put into the ".rsrc" section of a program or library.
//
//   kivrsrc DESCRIPTION OUTPUT [--depfile FILE]
//   kivrsrc --version-record NAME DESCRIPTION OUTPUT
//
// The second form writes instead the version record of the product NAME (versionrecord.h)
// with the description's product version, released today, or on the day that
// SOURCE_DATE_EPOCH names for a build that must come out the same every time.

#include "resourcedescription.h"
#include "resourcewriter.h"
#include "versionrecord.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "kivrsrc: %s\n", qPrintable(message));
    return 1;
}

QString escapedForDepfile(const QString &path)
{
    QString out = path;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(' '), QStringLiteral("\\ "));
    out.replace(QLatin1Char('#'), QStringLiteral("\\#"));
    out.replace(QLatin1Char('$'), QStringLiteral("$$"));
    return out;
}

bool save(const QString &fileName, const QByteArray &data, QString &error)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        error = QStringLiteral("%1: %2").arg(fileName, out.errorString());
        return false;
    }
    return true;
}

QDate releaseDate()
{
    bool given = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&given);
    return given ? QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).date() : QDate::currentDate();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString depfile;
    if (const qsizetype at = args.indexOf(QStringLiteral("--depfile")); at >= 0) {
        if (at + 1 >= args.size())
            return fail(QStringLiteral("--depfile needs a file name"));
        depfile = args.at(at + 1);
        args.remove(at, 2);
    }
    QString product;
    const qsizetype recordAt = args.indexOf(QStringLiteral("--version-record"));
    if (recordAt >= 0) {
        if (recordAt + 1 >= args.size())
            return fail(QStringLiteral("--version-record needs a product name"));
        product = args.at(recordAt + 1);
        args.remove(recordAt, 2);
    }
    if (args.size() != 2)
        return fail(QStringLiteral("usage: kivrsrc DESCRIPTION OUTPUT [--depfile FILE]\n"
                                   "       kivrsrc --version-record NAME DESCRIPTION OUTPUT"));

    rsrc::ResourceDescription description;
    QString error;
    if (!rsrc::ResourceDescription::load(args.at(0), description, error))
        return fail(error);
    if (recordAt >= 0) {
        if (!description.version.present)
            return fail(QStringLiteral("%1: no version block").arg(args.at(0)));
        QByteArray record;
        if (!rsrc::VersionRecord::write(product, description.version.productVersion, releaseDate(), record, error)
            || !save(args.at(1), record, error))
            return fail(error);
        return 0;
    }
    QByteArray section;
    if (!rsrc::ResourceWriter::write(description, section, error) || !save(args.at(1), section, error))
        return fail(error);
    if (!depfile.isEmpty()) {
        QString text = escapedForDepfile(QFileInfo(args.at(1)).absoluteFilePath()) + QLatin1Char(':');
        for (const QString &input : description.inputFiles)
            text += QStringLiteral(" \\\n  ") + escapedForDepfile(input);
        if (!save(depfile, text.toUtf8() + '\n', error))
            return fail(error);
    }
    return 0;
}
