#pragma once

#include "win_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace win {

enum class RegistryRoot { LocalMachine, CurrentUser };
enum class RegistryValueType { None, String, DWord, Binary };

// An open key of the registry store. Every call reads or changes the store at once, so
// two processes see each other's writes. The empty value name is the key's default
// value. Reading a value of another type throws win::Exception; a missing value gives
// the default passed in.
class WIN_EXPORT RegistryKey
{
public:
    RegistryKey();
    RegistryKey(RegistryRoot root, const QString &path);

    bool isValid() const { return m_valid; }
    RegistryRoot root() const { return m_root; }
    // The key's path below its root, without leading or trailing backslashes.
    QString path() const { return m_path; }

    bool valueExists(const QString &name) const;
    RegistryValueType valueType(const QString &name) const;
    QString readString(const QString &name, const QString &defaultValue = {}) const;
    quint32 readInteger(const QString &name, quint32 defaultValue = 0) const;
    bool readBool(const QString &name, bool defaultValue = false) const;
    QByteArray readBinary(const QString &name, const QByteArray &defaultValue = {}) const;

    void writeString(const QString &name, const QString &value);
    void writeInteger(const QString &name, quint32 value);
    // Stored as the integer 1 or 0.
    void writeBool(const QString &name, bool value);
    void writeBinary(const QString &name, const QByteArray &value);
    bool deleteValue(const QString &name);

    QStringList subKeyNames() const;
    QStringList valueNames() const;

private:
    RegistryRoot m_root = RegistryRoot::CurrentUser;
    QString m_path;
    bool m_valid = false;
};

} // namespace win
