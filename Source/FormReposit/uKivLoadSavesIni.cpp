#include "uKivLoadSavesIni.h"

#include "inifile.h"
#include "systemfolders.h"
#include "uComExceptions.h"

#include <QtCore/QDir>

#include <algorithm>

namespace {

QString sectionOf(const QString &s, const QString &name)
{
    return s + QLatin1Char('.') + name;
}

void check(const rtl::IniFile &ini, bool ok, const QString &section, const QString &key)
{
    if (!ok)
        throw Exception(QStringLiteral("uKivLoadSavesIni: cannot write [%1] %2 to \"%3\": %4")
                            .arg(section, key, ini.fileName(), ini.errorString()));
}

void writeInt(const QString &section, const QString &key, int value)
{
    rtl::IniFile ini(UserSavesFileName());
    check(ini, ini.writeInteger(section, key, value), section, key);
}

void writeBool(const QString &section, const QString &key, bool value)
{
    rtl::IniFile ini(UserSavesFileName());
    check(ini, ini.writeBool(section, key, value), section, key);
}

void writeText(const QString &section, const QString &key, const QString &value)
{
    rtl::IniFile ini(UserSavesFileName());
    check(ini, ini.writeString(section, key, value), section, key);
}

int readInt(const QString &section, const QString &key, int defaultValue)
{
    return rtl::IniFile(UserSavesFileName()).readInteger(section, key, defaultValue);
}

bool readBool(const QString &section, const QString &key, bool defaultValue)
{
    return rtl::IniFile(UserSavesFileName()).readBool(section, key, defaultValue);
}

// The ORDER_ keys of a section in ascending key order, with their positions.
template <typename Entry, typename ReadValue>
QList<Entry> readOrder(const QString &section, ReadValue readValue)
{
    const rtl::IniFile ini(UserSavesFileName());
    QStringList keys = ini.readSection(section);
    std::sort(keys.begin(), keys.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QString prefix = QStringLiteral("ORDER_");
    QList<Entry> out;
    for (const QString &key : std::as_const(keys)) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const int position = key.mid(prefix.size()).toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("uKivLoadSavesIni: [%1] %2: '%3' is not a valid integer value")
                                    .arg(section, key, key.mid(prefix.size())));
        out.append(Entry{position, readValue(ini, section, key)});
    }
    return out;
}

} // namespace

QString UserSavesFileName()
{
    return QDir(win::programFolder()).filePath(QStringLiteral("UserSaves.ini"));
}

bool ReadColumnVisible(const QString &s, const QString &name, const QString &key)
{
    return readBool(sectionOf(s, name), QStringLiteral("VISIBLE_") + key, true);
}

void WriteColumnVisible(const QString &s, const QString &name, const QString &key, bool value)
{
    writeBool(sectionOf(s, name), QStringLiteral("VISIBLE_") + key, value);
}

int ReadColumnWidth(const QString &s, const QString &name, const QString &key)
{
    return readInt(sectionOf(s, name), QStringLiteral("WIDTH_") + key, 10);
}

void WriteColumnWidth(const QString &s, const QString &name, const QString &key, int value)
{
    writeInt(sectionOf(s, name), QStringLiteral("WIDTH_") + key, value);
}

void ReadColumnsOrder(const QString &s, const QString &name, TArrColumns &arr)
{
    arr = readOrder<TRecColumns>(sectionOf(s, name),
                                 [](const rtl::IniFile &ini, const QString &section, const QString &key) {
                                     return ini.readInteger(section, key, -1);
                                 });
}

void WriteColumnOrder(const QString &s, const QString &name, const QString &key, int columnId)
{
    writeInt(sectionOf(s, name), QStringLiteral("ORDER_") + key, columnId);
}

void ReadFieldsOrder(const QString &s, const QString &name, TArrColumnsGrd &arr)
{
    arr = readOrder<TRecColumnsGrd>(sectionOf(s, name),
                                    [](const rtl::IniFile &ini, const QString &section, const QString &key) {
                                        return ini.readString(section, key, QString());
                                    });
}

void WriteFieldOrder(const QString &s, const QString &name, const QString &key, const QString &fieldName)
{
    writeText(sectionOf(s, name), QStringLiteral("ORDER_") + key, fieldName);
}

bool ReadToggleCheck(const QString &s, const QString &name)
{
    return readBool(sectionOf(s, name), QStringLiteral("CHECK"), true);
}

void WriteToggleCheck(const QString &s, const QString &name, bool value)
{
    writeBool(sectionOf(s, name), QStringLiteral("CHECK"), value);
}

int ReadComboIndex(const QString &s, const QString &name)
{
    return readInt(sectionOf(s, name), QStringLiteral("INDEX"), 0);
}

void WriteComboIndex(const QString &s, const QString &name, int value)
{
    writeInt(sectionOf(s, name), QStringLiteral("INDEX"), value);
}

void WriteSplitLen(const QString &s, const QString &name, int value)
{
    writeInt(sectionOf(s, name), QStringLiteral("SPLITLEN"), value);
}

int ReadFormLeft(const QString &s, int defaultValue) { return readInt(s, QStringLiteral("FORMLEFT"), defaultValue); }
int ReadFormTop(const QString &s, int defaultValue) { return readInt(s, QStringLiteral("FORMTOP"), defaultValue); }
int ReadFormWidth(const QString &s, int defaultValue) { return readInt(s, QStringLiteral("FORMWIDTH"), defaultValue); }
int ReadFormHeight(const QString &s, int defaultValue) { return readInt(s, QStringLiteral("FORMHEIGHT"), defaultValue); }
int ReadTreeWidth(const QString &s, int defaultValue) { return readInt(s, QStringLiteral("TREEWIDTH"), defaultValue); }
void WriteFormLeft(const QString &s, int value) { writeInt(s, QStringLiteral("FORMLEFT"), value); }
void WriteFormTop(const QString &s, int value) { writeInt(s, QStringLiteral("FORMTOP"), value); }
void WriteFormWidth(const QString &s, int value) { writeInt(s, QStringLiteral("FORMWIDTH"), value); }
void WriteFormHeight(const QString &s, int value) { writeInt(s, QStringLiteral("FORMHEIGHT"), value); }
void WriteTreeWidth(const QString &s, int value) { writeInt(s, QStringLiteral("TREEWIDTH"), value); }
bool ReadFormAlign(const QString &s) { return readBool(s, QStringLiteral("FORMALIGN"), false); }
void WriteFormAlign(const QString &s, bool value) { writeBool(s, QStringLiteral("FORMALIGN"), value); }
