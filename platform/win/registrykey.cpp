#include "registrykey.h"

#include "registry.h"
#include "registrystore_p.h"
#include "winexception.h"

#include <QtCore/QCoreApplication>

namespace win {

namespace {

QString typeName(RegistryValueType type)
{
    switch (type) {
    case RegistryValueType::String:
        return QStringLiteral("string");
    case RegistryValueType::DWord:
        return QStringLiteral("integer");
    case RegistryValueType::Binary:
        return QStringLiteral("binary");
    case RegistryValueType::None:
        break;
    }
    return QStringLiteral("none");
}

} // namespace

RegistryKey::RegistryKey() = default;

RegistryKey::RegistryKey(RegistryRoot root, const QString &path)
    : m_root(root), m_path(splitKeyPath(path).join(QLatin1Char('\\'))), m_valid(!m_path.isEmpty())
{
}

namespace {

// Reads one value of an open key; nullopt-like result through the type None.
RegistryValue readValue(RegistryRoot root, const QString &path, const QString &name)
{
    const RegistryTree tree = RegistryStore(root).read();
    const RegistryNode *node = tree.find(splitKeyPath(path));
    const RegistryValue *v = node ? node->value(name) : nullptr;
    return v ? *v : RegistryValue();
}

RegistryValue typedValue(RegistryRoot root, const QString &path, const QString &name,
                         RegistryValueType wanted, const char *routine)
{
    RegistryValue v = readValue(root, path, name);
    if (v.type != RegistryValueType::None && v.type != wanted) {
        throw Exception(QString::fromLatin1(routine),
                        QCoreApplication::translate("win::Registry",
                                                    "the value \"%1\" of the key \"%2\" is %3, not %4")
                            .arg(name, path, typeName(v.type), typeName(wanted)));
    }
    return v;
}

} // namespace

bool RegistryKey::valueExists(const QString &name) const
{
    return valueType(name) != RegistryValueType::None;
}

RegistryValueType RegistryKey::valueType(const QString &name) const
{
    return m_valid ? readValue(m_root, m_path, name).type : RegistryValueType::None;
}

QString RegistryKey::readString(const QString &name, const QString &defaultValue) const
{
    if (!m_valid)
        return defaultValue;
    const RegistryValue v = typedValue(m_root, m_path, name, RegistryValueType::String, "RegistryKey::readString");
    return v.type == RegistryValueType::None ? defaultValue : v.text;
}

quint32 RegistryKey::readInteger(const QString &name, quint32 defaultValue) const
{
    if (!m_valid)
        return defaultValue;
    const RegistryValue v = typedValue(m_root, m_path, name, RegistryValueType::DWord, "RegistryKey::readInteger");
    return v.type == RegistryValueType::None ? defaultValue : v.number;
}

bool RegistryKey::readBool(const QString &name, bool defaultValue) const
{
    return readInteger(name, defaultValue ? 1 : 0) != 0;
}

QByteArray RegistryKey::readBinary(const QString &name, const QByteArray &defaultValue) const
{
    if (!m_valid)
        return defaultValue;
    const RegistryValue v = typedValue(m_root, m_path, name, RegistryValueType::Binary, "RegistryKey::readBinary");
    return v.type == RegistryValueType::None ? defaultValue : v.bytes;
}

namespace {

void writeValue(RegistryRoot root, const QString &path, bool valid, const RegistryValue &value,
                const char *routine)
{
    const QString where = QString::fromLatin1(routine);
    if (!valid)
        throw Exception(where, QCoreApplication::translate("win::Registry", "the key is not open"));
    RegistryStore(root).change(where, [&](RegistryTree &tree) {
        RegistryNode *node = tree.find(splitKeyPath(path));
        if (!node) {
            throw Exception(where, QCoreApplication::translate("win::Registry", "the key \"%1\\%2\" does not exist")
                                       .arg(Registry::rootName(root), path));
        }
        if (RegistryValue *existing = node->value(value.name)) {
            const QString keptName = existing->name;
            *existing = value;
            existing->name = keptName;
        } else {
            node->values.append(value);
        }
        return true;
    });
}

} // namespace

void RegistryKey::writeString(const QString &name, const QString &value)
{
    RegistryValue v;
    v.name = name;
    v.type = RegistryValueType::String;
    v.text = value;
    writeValue(m_root, m_path, m_valid, v, "RegistryKey::writeString");
}

void RegistryKey::writeInteger(const QString &name, quint32 value)
{
    RegistryValue v;
    v.name = name;
    v.type = RegistryValueType::DWord;
    v.number = value;
    writeValue(m_root, m_path, m_valid, v, "RegistryKey::writeInteger");
}

void RegistryKey::writeBool(const QString &name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}

void RegistryKey::writeBinary(const QString &name, const QByteArray &value)
{
    RegistryValue v;
    v.name = name;
    v.type = RegistryValueType::Binary;
    v.bytes = value;
    writeValue(m_root, m_path, m_valid, v, "RegistryKey::writeBinary");
}

bool RegistryKey::deleteValue(const QString &name)
{
    if (!m_valid)
        return false;
    bool removed = false;
    RegistryStore(m_root).change(QStringLiteral("RegistryKey::deleteValue"), [&](RegistryTree &tree) {
        RegistryNode *node = tree.find(splitKeyPath(m_path));
        if (!node)
            return false;
        removed = node->values.removeIf([&](const RegistryValue &v) {
            return v.name.compare(name, Qt::CaseInsensitive) == 0;
        }) > 0;
        return removed;
    });
    return removed;
}

QStringList RegistryKey::subKeyNames() const
{
    if (!m_valid)
        return {};
    const RegistryTree tree = RegistryStore(m_root).read();
    const RegistryNode *node = tree.find(splitKeyPath(m_path));
    return node ? node->childNames() : QStringList();
}

QStringList RegistryKey::valueNames() const
{
    if (!m_valid)
        return {};
    const RegistryTree tree = RegistryStore(m_root).read();
    const RegistryNode *node = tree.find(splitKeyPath(m_path));
    QStringList names;
    if (node) {
        for (const RegistryValue &v : node->values)
            names.append(v.name);
    }
    return names;
}

} // namespace win
