#pragma once

#include "win_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace win {

class VersionInfoPrivate;

// The version block of a module file: the fixed file and product versions and one
// string table per language and code page ("041904E3").
class WIN_EXPORT VersionInfo
{
public:
    VersionInfo();
    ~VersionInfo();
    VersionInfo(const VersionInfo &other);
    VersionInfo &operator=(const VersionInfo &other);

    // Parses a version resource; an empty block when the bytes are not one.
    static VersionInfo fromResource(const QByteArray &data);
    // The version block of a program or library file, read without loading it. Empty,
    // with errorString() set, when the file has none.
    static VersionInfo fromFile(const QString &fileName);

    bool isEmpty() const;
    QString errorString() const;

    // "4.1.0.0" from the fixed part; empty when there is none.
    QString fileVersion() const;
    QString productVersion() const;
    quint32 fileFlags() const;

    QStringList stringTables() const;
    std::optional<QString> value(const QString &table, const QString &key) const;
    // A query path as the version API takes it: "\StringFileInfo\041904E3\FileVersion".
    std::optional<QString> query(const QString &path) const;
    // Language and code page pairs of the block's translation list.
    QList<QPair<quint16, quint16>> translations() const;

private:
    std::unique_ptr<VersionInfoPrivate> d;
};

// The version block of a file, as GetFileVersionInfo gives it.
WIN_EXPORT VersionInfo fileVersionInfo(const QString &fileName);

} // namespace win
