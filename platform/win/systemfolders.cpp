#include "systemfolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

#include <pwd.h>
#include <unistd.h>

namespace win {

namespace {

struct ProgramFolderOverride
{
    QMutex mutex;
    QString folder;
};

ProgramFolderOverride &programFolderOverride()
{
    static ProgramFolderOverride o;
    return o;
}

} // namespace

QString programFolder()
{
    {
        ProgramFolderOverride &o = programFolderOverride();
        QMutexLocker lock(&o.mutex);
        if (!o.folder.isEmpty())
            return o.folder;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

void setProgramFolder(const QString &folder)
{
    ProgramFolderOverride &o = programFolderOverride();
    QMutexLocker lock(&o.mutex);
    o.folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString tempFolder()
{
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString userName()
{
    // The account of the process, not a variable anyone can set.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString fromEnvironment = qEnvironmentVariable("USER");
    return fromEnvironment.isEmpty() ? qEnvironmentVariable("LOGNAME") : fromEnvironment;
}

} // namespace win
