#pragma once

#include "registrykey.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace win {

struct RegistryValue
{
    QString name;
    RegistryValueType type = RegistryValueType::None;
    QString text;
    quint32 number = 0;
    QByteArray bytes;
};

struct RegistryNode
{
    QString name;
    QList<RegistryValue> values;  // in the order they were first written
    std::vector<std::unique_ptr<RegistryNode>> children;

    RegistryNode *child(const QString &childName) const;
    RegistryNode *addChild(const QString &childName);
    bool removeChild(const QString &childName);
    RegistryValue *value(const QString &valueName);
    const RegistryValue *value(const QString &valueName) const;
    QStringList childNames() const;  // sorted ignoring case, as the registry lists them
};

// The tree of one root, read from and written to the ".reg" text format.
class RegistryTree
{
public:
    RegistryNode root;

    // Lenient: lines it does not understand are skipped, so a damaged store still opens.
    static RegistryTree parse(const QByteArray &data, const QString &rootName);
    RegistryNode *find(const QStringList &path) const;
    RegistryNode *create(const QStringList &path);
    bool remove(const QStringList &path);
};

QStringList splitKeyPath(const QString &path);

enum class RegTextEncoding { Utf8, Utf16 };
// The key and its sub-keys in the registry editor's format; keyPath is the full path
// including the root name.
QByteArray writeRegText(const RegistryNode &node, const QString &keyPath, RegTextEncoding encoding);

// The store behind a root: every call reads the file; changes go through the file lock.
class RegistryStore
{
public:
    explicit RegistryStore(RegistryRoot root);

    QString fileName() const;
    RegistryTree read() const;
    // Applies a change under the lock; throws win::Exception (where) when the store
    // cannot be written.
    void change(const QString &where, const std::function<bool(RegistryTree &)> &edit);

private:
    RegistryRoot m_root;
};

} // namespace win
