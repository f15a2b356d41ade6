#include "workfolders.h"

#include "dailylog.h"
#include "loadservererror.h"
#include "registry.h"
#include "uKivDCOMConstants.h"
#include "winexception.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <zip.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const QString ErrInitSettings = QStringLiteral("Ошибка инициализации настроек сервера KIV!");
const QString ErrOpenKey = QStringLiteral("Не могу открыть ключ реестра \"%1\"!");
const QString ErrCreateKey = QStringLiteral("Не могу создать ключ реестра \"%1\"!");
const QString WordError = QStringLiteral("Ошибка");

// How long a zipped log may take to disappear after its deletion.
constexpr int DeleteWaitSteps = 40;
constexpr int DeleteWaitStepMs = 50;

void recordArchiveDate(const DailyLog &log, const QDate &today)
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    const bool existed = registry.keyExists(KivDCOM::RegKeyLog);
    win::RegistryKey key;
    try {
        key = registry.openKey(KivDCOM::RegKeyLog, true);
    } catch (const win::Exception &) {
        key = {};
    }
    if (!key.isValid()) {
        log.addError(ErrInitSettings, (existed ? ErrOpenKey : ErrCreateKey).arg(KivDCOM::RegKeyLog));
        throw LoadServerError(WordError);
    }
    key.writeString(QStringLiteral("ArcData"), DailyLog::dateToLogText(today));
}

} // namespace

WorkFolders::WorkFolders(const QString &folder) : m_folder(folder) {}

WorkFolderLock::WorkFolderLock(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("KivLoadServer.lock"));
    if (!QDir().mkpath(folder)) {
        m_failure = QStringLiteral("cannot create the folder %1").arg(folder);
        return;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_failure = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        m_failure = why == EWOULDBLOCK
                        ? QStringLiteral("another load server works in %1 (it holds %2)").arg(folder, path)
                        : QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(why)));
        return;
    }
    m_fd = fd;
}

WorkFolderLock::~WorkFolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString WorkFolders::path(const QString &folderName) const
{
    return QDir(m_folder).filePath(folderName);
}

bool WorkFolders::isSafeAppName(const QString &appName)
{
    if (appName.isEmpty() || appName == QLatin1String(".") || appName == QLatin1String(".."))
        return false;
    for (const QChar c : appName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

QString WorkFolders::taskListFile(const QString &regId, const QString &appName) const
{
    bool ok = false;
    regId.toLongLong(&ok);
    if (!ok)
        throw LoadServerError(QStringLiteral("'%1' is not a valid integer value").arg(regId));
    if (!isSafeAppName(appName))
        throw LoadServerError(QStringLiteral("'%1' is not a valid application name").arg(appName));
    return QDir(path(KivDCOM::FolderTaskList))
        .filePath(QStringLiteral("TaskList_%1_%2.txt").arg(regId, appName));
}

QString WorkFolders::taskFile(int taskId) const
{
    return QDir(path(KivDCOM::FolderTaskData)).filePath(QStringLiteral("TaskData_%1.xml").arg(taskId));
}

QString WorkFolders::bodyFile(int taskId, int fileId) const
{
    return QDir(path(KivDCOM::FolderFilesData))
        .filePath(QStringLiteral("TaskData_%1_TaskFile_%2.flb").arg(taskId).arg(fileId));
}

int WorkFolders::deleteTempFiles(const DailyLog &log, const QString &folder)
{
    int failures = 0;
    const QDir dir(folder);
    if (!dir.exists()) {
        log.addError(QStringLiteral("Ошибка удаления временных файлов!"),
                     QStringLiteral("cannot enumerate %1").arg(folder));
        return 0;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        const QFileInfo info(dir.filePath(name));
        // A deletion that does not succeed is not counted; only one that raises is,
        // and QFile/QDir do not raise.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
    return failures;
}

void WorkFolders::clearWorkFolder(const DailyLog &log, bool logOn, const QString &name) const
{
    const QString folder = path(name);
    if (!QFileInfo(folder).isDir())
        return;
    if (logOn)
        log.addDebug(log.text(QStringLiteral("rsDCOMDelFiles")).replace(QStringLiteral("%s"), name));
    const int failures = deleteTempFiles(log, folder);
    if (failures > 0 && logOn)
        log.addDebug(QStringLiteral("В каталоге %1 при удалении %2 файлов возникла ошибка").arg(name).arg(failures));
}

void WorkFolders::clearTask(int taskId) const
{
    const QString task = taskFile(taskId);
    if (QFileInfo::exists(task)) {
        QFile::setPermissions(task, QFile::permissions(task) | QFileDevice::WriteOwner);
        QFile::remove(task);
    }
    const QDir bodies(path(KivDCOM::FolderFilesData));
    const QString prefix = QStringLiteral("TaskData_%1_TaskFile_").arg(taskId);
    for (const QString &name : bodies.entryList({prefix + QStringLiteral("*.flb")}, QDir::Files | QDir::Hidden)) {
        const QString file = bodies.filePath(name);
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        QFile::remove(file);
    }
}

bool WorkFolders::zipCompress(const DailyLog &log, const QString &zipFile, const QString &file)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        log.addError(QStringLiteral("Ошибка архивирования временных файлов!"),
                     QStringLiteral("%1: %2").arg(zipFile, QString::fromUtf8(zip_error_strerror(&ze))));
        zip_error_fini(&ze);
        return false;
    }
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
    const QByteArray entryName = QFileInfo(file).fileName().toUtf8();
    bool ok = source && zip_file_add(archive, entryName.constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok && source)
        zip_source_free(source);
    QString message = ok ? QString() : QString::fromUtf8(zip_strerror(archive));
    if (ok && zip_close(archive) < 0) {
        ok = false;
        message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
    } else if (!ok) {
        zip_discard(archive);
    }
    if (!ok)
        log.addError(QStringLiteral("Ошибка архивирования временных файлов!"), QStringLiteral("%1: %2").arg(zipFile, message));
    return ok;
}

void WorkFolders::zipLogs(const DailyLog &log, const QString &logFolder, int days, const QDateTime &now)
{
    try {
        const QDir dir(logFolder);
        const QString zipFolder = dir.filePath(KivDCOM::FolderZipLog);
        if (!QDir().mkpath(zipFolder))
            throw LoadServerError(QStringLiteral("cannot create %1").arg(zipFolder));
        for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
            const QDateTime written = info.lastModified();
            const qint64 age = written.date().daysTo(now.date());
            if (!(written < now) || age < days)
                continue;
            zipCompress(log, QDir(zipFolder).filePath(info.completeBaseName() + QStringLiteral(".zip")),
                        info.filePath());
            QFile::remove(info.filePath());
            for (int i = 0; i < DeleteWaitSteps && QFileInfo::exists(info.filePath()); ++i)
                QThread::msleep(DeleteWaitStepMs);
        }
        recordArchiveDate(log, now.date());
    } catch (const LoadServerError &e) {
        if (e.message() == WordError)
            throw;
        log.addError(ErrInitSettings, ErrOpenKey.arg(KivDCOM::RegKeyLog));
        throw LoadServerError(WordError);
    }
}
