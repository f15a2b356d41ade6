#include "uComFormGFG.h"

#include "inifile.h"
#include "systemfolders.h"
#include "uComExceptions.h"
#include "uKivConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

#include <map>
#include <memory>

namespace {

void check(const rtl::IniFile &ini, bool ok, const QString &section, const QString &key)
{
    if (!ok)
        throw Exception(QStringLiteral("uComFormGFG: cannot write [%1] %2 to \"%3\": %4")
                            .arg(section, key, ini.fileName(), ini.errorString()));
}

bool readKey(const QString &section, const QString &key, QString &value)
{
    const rtl::IniFile ini(ComFormGFGFileName());
    const bool exists = ini.valueExists(section, key);
    value = exists ? ini.readString(section, key, QString()) : QString();
    return exists;
}

void writeKey(const QString &section, const QString &key, const QString &value)
{
    rtl::IniFile ini(ComFormGFGFileName());
    check(ini, ini.writeString(section, key, value), section, key);
}

void deleteKey(const QString &section, const QString &key)
{
    rtl::IniFile ini(ComFormGFGFileName());
    if (!ini.valueExists(section, key))
        return;
    check(ini, ini.deleteKey(section, key), section, key);
}

const QString DefSuffix = QStringLiteral("_def");

} // namespace

QString ComFormGFGFileName()
{
    return QDir(win::programFolder()).filePath(QStringLiteral("ComFormGFG.INI"));
}

QString MakeSettingsSection(const QString &name, const QString &suffix, const QString &moduleName)
{
    const QString module = moduleName.isEmpty() ? QFileInfo(GetModuleFilePath()).fileName() : moduleName;
    return QLocale().toUpper(name) + QLatin1Char('/') + module + QLatin1Char('/') + suffix;
}

QString GetOrderSection(const QString &schema)
{
    return MakeSettingsSection(schema, QStringLiteral("OrderBy"));
}

bool IsOrderSaveOn(const QString &schema)
{
    // ASCII upper case here, as the section was always named.
    QString upper = schema;
    for (QChar &c : upper)
        if (c.unicode() < 128)
            c = c.toUpper();
    return rtl::IniFile(ComFormGFGFileName()).readBool(upper + QStringLiteral("_ORDERBY"), QStringLiteral("SAVE"), true);
}

void WriteDefaultOrder(const QString &schema, const QString &key, const QString &value)
{
    writeKey(GetOrderSection(schema), key + DefSuffix, value);
}

bool ReadDefaultOrder(const QString &schema, const QString &key, QString &value)
{
    return readKey(GetOrderSection(schema), key + DefSuffix, value);
}

void DeleteDefaultOrder(const QString &schema, const QString &key)
{
    deleteKey(GetOrderSection(schema), key + DefSuffix);
}

void WriteSavedOrder(const QString &schema, const QString &key, const QString &value)
{
    writeKey(GetOrderSection(schema), key, value);
}

bool ReadSavedOrder(const QString &schema, const QString &key, QString &value)
{
    return readKey(GetOrderSection(schema), key, value);
}

void DeleteSavedOrder(const QString &schema, const QString &key)
{
    deleteKey(GetOrderSection(schema), key);
}

// ---- TComFormGFGStore ----

TComFormGFGStore::TComFormGFGStore(const QString &schema)
    : m_schema(schema)
{
}

bool TComFormGFGStore::ValueExists(const QString &key)
{
    QString value;
    return IsOrderSaveOn(m_schema) && readKey(GetOrderSection(m_schema), key, value);
}

QString TComFormGFGStore::ReadValue(const QString &key)
{
    QString value;
    if (IsOrderSaveOn(m_schema))
        readKey(GetOrderSection(m_schema), key, value);
    return value;
}

void TComFormGFGStore::WriteValue(const QString &key, const QString &value)
{
    if (IsOrderSaveOn(m_schema))
        writeKey(GetOrderSection(m_schema), key, value);
}

void TComFormGFGStore::DeleteKey(const QString &key)
{
    if (IsOrderSaveOn(m_schema))
        deleteKey(GetOrderSection(m_schema), key);
}

TQueryOrderStore *ComFormGFGStore(const QString &schema)
{
    static std::map<QString, std::unique_ptr<TComFormGFGStore>> stores;
    std::unique_ptr<TComFormGFGStore> &store = stores[schema];
    if (!store)
        store = std::make_unique<TComFormGFGStore>(schema);
    return store.get();
}
