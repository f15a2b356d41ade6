#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace rsrc {

// A resource's name: a number, or a name (in capitals) when the text is not a number.
struct ResourceName
{
    quint16 number = 0;
    QString name;

    bool isName() const { return !name.isEmpty(); }
    static ResourceName parse(const QString &text);
};

struct IconResource
{
    ResourceName name;
    quint16 language = 0;
    QString file;
};

struct BitmapResource
{
    ResourceName name;
    quint16 language = 0;
    QString file;
};

struct StringResource
{
    quint16 id = 0;
    quint16 language = 0;
    QString text;
};

struct VersionTable
{
    QString name;  // eight hexadecimal digits: language and code page, "041904E3"
    QList<QPair<QString, QString>> values;
};

struct VersionResource
{
    bool present = false;
    quint16 language = 0;
    quint16 fileVersion[4] = {0, 0, 0, 0};
    quint16 productVersion[4] = {0, 0, 0, 0};
    quint32 fileFlags = 0;
    quint32 fileType = 1;  // 1 program, 2 library
    QList<VersionTable> tables;
};

// What a description file asks for. Paths are absolute (relative ones are taken
// from the description's folder).
struct ResourceDescription
{
    QList<IconResource> icons;
    QList<BitmapResource> bitmaps;
    QList<StringResource> strings;
    VersionResource version;
    QStringList inputFiles;  // the description and every file it names

    // False with error "file:line: what" on the first mistake.
    static bool parse(const QByteArray &text, const QString &fileName, ResourceDescription &out, QString &error);
    static bool load(const QString &fileName, ResourceDescription &out, QString &error);
};

} // namespace rsrc
