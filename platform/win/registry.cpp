#include "registry.h"

#include "registrystore_p.h"
#include "winexception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

namespace win {

namespace {

struct FolderOverrides
{
    QMutex mutex;
    QString machine;
    QString user;
};

FolderOverrides &overrides()
{
    static FolderOverrides o;
    return o;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("win::Registry", text);
}

} // namespace

Registry::Registry(RegistryRoot root) : m_root(root) {}

QString Registry::rootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                              : QStringLiteral("HKEY_CURRENT_USER");
}

QString Registry::storeFolder(RegistryRoot root)
{
    {
        FolderOverrides &o = overrides();
        QMutexLocker lock(&o.mutex);
        const QString &set = root == RegistryRoot::LocalMachine ? o.machine : o.user;
        if (!set.isEmpty())
            return set;
    }
    const QString fromEnvironment = qEnvironmentVariable("KIV_REGISTRY_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (root == RegistryRoot::LocalMachine)
        return QStringLiteral("/var/lib/kiv/registry");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kiv/registry"));
}

void Registry::setStoreFolder(RegistryRoot root, const QString &folder)
{
    FolderOverrides &o = overrides();
    QMutexLocker lock(&o.mutex);
    (root == RegistryRoot::LocalMachine ? o.machine : o.user) = folder;
}

bool Registry::keyExists(const QString &path) const
{
    const QStringList parts = splitKeyPath(path);
    return !parts.isEmpty() && RegistryStore(m_root).read().find(parts) != nullptr;
}

RegistryKey Registry::openKey(const QString &path, bool canCreate)
{
    if (canCreate && !createKey(path))
        return {};
    return openKeyReadOnly(path);
}

RegistryKey Registry::openKeyReadOnly(const QString &path) const
{
    return keyExists(path) ? RegistryKey(m_root, path) : RegistryKey();
}

bool Registry::createKey(const QString &path)
{
    const QStringList parts = splitKeyPath(path);
    if (parts.isEmpty())
        return false;
    RegistryStore(m_root).change(QStringLiteral("Registry::createKey"), [&](RegistryTree &tree) {
        if (tree.find(parts))
            return false;
        tree.create(parts);
        return true;
    });
    return true;
}

bool Registry::deleteKey(const QString &path)
{
    const QStringList parts = splitKeyPath(path);
    bool removed = false;
    RegistryStore(m_root).change(QStringLiteral("Registry::deleteKey"), [&](RegistryTree &tree) {
        removed = tree.remove(parts);
        return removed;
    });
    return removed;
}

void Registry::exportKey(const QString &keyPath, const QString &fileName)
{
    const QString where = QStringLiteral("Registry::exportKey");
    QStringList parts = splitKeyPath(keyPath);
    const QString rootText = parts.isEmpty() ? QString() : parts.takeFirst();
    RegistryRoot root;
    if (rootText.compare(rootName(RegistryRoot::LocalMachine), Qt::CaseInsensitive) == 0)
        root = RegistryRoot::LocalMachine;
    else if (rootText.compare(rootName(RegistryRoot::CurrentUser), Qt::CaseInsensitive) == 0)
        root = RegistryRoot::CurrentUser;
    else
        throw Exception(where, tr("unknown registry root in \"%1\"").arg(keyPath));

    const RegistryTree tree = RegistryStore(root).read();
    const RegistryNode *node = tree.find(parts);
    if (!node)
        throw Exception(where, tr("the key \"%1\" does not exist").arg(keyPath));
    // The sections carry the key names as stored, whatever case the caller used.
    QString path = rootName(root);
    const RegistryNode *walk = &tree.root;
    for (const QString &part : parts) {
        walk = walk->child(part);
        path += QLatin1Char('\\') + walk->name;
    }
    const QByteArray text = writeRegText(*node, path, RegTextEncoding::Utf16);
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw Exception(where, tr("cannot write \"%1\": %2").arg(fileName, out.errorString()));
}

} // namespace win
