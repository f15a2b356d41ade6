// kivrsrc: writes the resources named in a description file as a Windows resource
// directory, to be put into the ".rsrc" section of a program or library.
//
//   kivrsrc DESCRIPTION OUTPUT [--depfile FILE]

#include "resourcedescription.h"
#include "resourcewriter.h"

#include <QtCore/QCoreApplication>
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
    if (args.size() != 2)
        return fail(QStringLiteral("usage: kivrsrc DESCRIPTION OUTPUT [--depfile FILE]"));

    rsrc::ResourceDescription description;
    QString error;
    if (!rsrc::ResourceDescription::load(args.at(0), description, error))
        return fail(error);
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
