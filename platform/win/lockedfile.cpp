#include "lockedfile_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>

namespace win {

namespace {

// QLockFile guards against other processes; threads of this process queue here first.
QMutex &processLock()
{
    static QMutex mutex;
    return mutex;
}

constexpr int LockTimeoutMs = 10000;

} // namespace

bool readSharedFile(const QString &fileName, QByteArray *data, QString *error)
{
    QFile file(fileName);
    if (!file.exists()) {
        data->clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("win", "cannot read \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    *data = file.readAll();
    return true;
}

bool changeLockedFile(const QString &fileName, const std::function<bool(QByteArray &)> &change,
                      QString *error)
{
    QMutexLocker threadLock(&processLock());
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QCoreApplication::translate("win", "cannot create the folder \"%1\"").arg(info.absolutePath());
        return false;
    }
    QLockFile lock(fileName + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(LockTimeoutMs)) {
        *error = QCoreApplication::translate("win", "cannot lock \"%1\"").arg(fileName);
        return false;
    }
    QByteArray data;
    if (!readSharedFile(fileName, &data, error))
        return false;
    const QByteArray before = data;
    if (!change(data))
        return true;
    if (data == before && info.exists())
        return true;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit()) {
        *error = QCoreApplication::translate("win", "cannot write \"%1\": %2").arg(fileName, out.errorString());
        return false;
    }
    return true;
}

} // namespace win
