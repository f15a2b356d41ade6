#pragma once

#include "rtl_global.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace rtl {

class IniFilePrivate;

// An ini file read and written by the rules of the Windows profile functions,
// which the system's ini files were made for: names compare without case, the
// order of sections and keys in the file is kept, values are raw text, and every
// write goes to disk at once. Not QSettings, which breaks each of these rules.
class RTL_EXPORT IniFile
{
public:
    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    double readFloat(const QString &section, const QString &key, double defaultValue) const;

    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeFloat(const QString &section, const QString &key, double value);

    QStringList readSection(const QString &section) const;
    QStringList readSections() const;
    QStringList readSectionValues(const QString &section) const;

    bool eraseSection(const QString &section);
    bool deleteKey(const QString &section, const QString &key);

    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;

    // The outcome of the last access that touched the disk.
    bool hasError() const;
    QString errorString() const;

private:
    std::unique_ptr<IniFilePrivate> d;
};

} // namespace rtl
