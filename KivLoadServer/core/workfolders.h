#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

class DailyLog;

// The working folders of the load server and the files in them. Every name built from
// an agent's values is checked first, so nothing is written outside these folders.
class WorkFolders
{
public:
    // folder: where the working folders lie (the program folder unless the server's
    // settings name another).
    explicit WorkFolders(const QString &folder);

    QString path(const QString &folderName) const;

    // "TaskList/TaskList_<RegID>_<AppName>.txt". Throws LoadServerError when the
    // application name holds a path character or the registration id is not a number.
    QString taskListFile(const QString &regId, const QString &appName) const;
    QString taskFile(int taskId) const;                 // "TaskData/TaskData_<id>.xml"
    QString bodyFile(int taskId, int fileId) const;      // "FilesData/TaskData_<t>_TaskFile_<f>.flb"
    static bool isSafeAppName(const QString &appName);

    // Deletes every entry of the folder; returns how many deletions raised. An error
    // enumerating the folder writes the error line "Ошибка удаления временных файлов!".
    static int deleteTempFiles(const DailyLog &log, const QString &folder);
    // The cleaning of one working folder at task object creation, with its log lines.
    void clearWorkFolder(const DailyLog &log, bool logOn, const QString &name) const;
    // Deletes the task file and every body file of the task; a read-only file is made
    // writable first.
    void clearTask(int taskId) const;

    // Zips every "*.log" of logFolder at least `days` whole days old (and older than now)
    // into "ZipLog/<name>.zip", deletes it, and records today as ArcData. Throws
    // LoadServerError("Ошибка") after its error line when the options key fails.
    static void zipLogs(const DailyLog &log, const QString &logFolder, int days,
                        const QDateTime &now = QDateTime::currentDateTime());
    // Adds one file to a zip archive; a failure writes its error line and returns false.
    static bool zipCompress(const DailyLog &log, const QString &zipFile, const QString &file);

private:
    QString m_folder;
};

// The lock a running server holds on its working folders for its whole run, a file
// "KivLoadServer.lock" in the folder where they lie: a second server started on them
// learns so before it touches them. The lock goes with the object, or with the process.
class WorkFolderLock
{
public:
    explicit WorkFolderLock(const QString &folder);
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock &) = delete;
    WorkFolderLock &operator=(const WorkFolderLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }
    // Why the lock was not taken.
    QString failure() const { return m_failure; }

private:
    int m_fd = -1;
    QString m_failure;
};
