#pragma once

#include "bodycache.h"
#include "dailylog.h"
#include "ikivtask.h"
#include "loadserveroptions.h"
#include "sessionpool.h"
#include "workfolders.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Session;
}

// What the server hands every new task object.
struct KivTaskEnvironment
{
    QString exeFolder;       // the program folder: the daily log and its texts lie in it
    QString workFolder;      // where the working folders lie; empty: exeFolder
    int language = 9;        // the process-wide log language
    QString fileVersion;     // the program's FileVersion, empty when it has none
    QString dbUser;          // the task objects' database account
    QString dbPassword;
    // The database sessions the objects share; none: each object has a pool of one.
    std::shared_ptr<SessionPool> sessions;
    // The file bodies the objects share; none: every body is read from the database.
    std::shared_ptr<BodyCache> bodies;
    // Appends a line to the program's error log ("Kiverror.log"); none: not written.
    std::function<void(const QString &)> writeLog;

    QString workFolderOrProgram() const { return workFolder.isEmpty() ? exeFolder : workFolder; }
};

// The task object of one download agent: its own options and log writer; working
// folders, daily log and texts are shared with every other object of the process, and
// each operation borrows a database session of the shared pool for its length. Every operation logs its lines and handles its own failures (an error line,
// then 0 or no data), except a failure of the database, a failure to write the log and
// the failures named in IKivTask's contract, which throw com::CallError, and a call that
// reaches another terminal's tasks, which throws com::AccessError. Not thread-safe: one
// object is used by one thread at a time.
class KivTask : public com::IKivTaskWithSoft
{
public:
    // owner: the terminal (RegID) whose agent the object serves; the object reaches only
    // that terminal's tasks, documents and bodies. Empty: an object of the server itself,
    // not bound to a terminal.
    explicit KivTask(const KivTaskEnvironment &environment, const QString &owner = {});
    ~KivTask() override;

    void Connect() override;
    void Disconnect() override;
    int GetTaskSize(int ID) override;
    QByteArray GetTaskData(int ID) override;
    int GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer) override;
    QByteArray GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer) override;
    void SetTaskStatus(int ID, int Status, const QByteArray &StatusFile) override;
    QByteArray GetXMLTaskList(const QByteArray &TerminalFileID) override;
    void TestConnect() override;
    QString KivLoadServerVersion() override;
    QByteArray GetFileBody(int TaskID, int FileID) override;
    int GetFileBodySize(int TaskID, int FileID) override;

    const LoadServerOptions &options() const { return m_options; }
    // Set when disconnecting failed: the object is of no further use and its host
    // releases it; other objects go on working.
    bool isEnded() const { return m_ended; }
    void setOnEnded(std::function<void()> handler) { m_onEnded = std::move(handler); }

private:
    struct Request
    {
        qint64 regId = 0;
        QString appName;
        QString appVer;
        QList<int> taskTypes;
    };
    struct CreatedTask
    {
        int id = 0;
        int type = 0;
    };
    // What the database holds of a task that never changes.
    struct TaskRow
    {
        QString terminal;
        int type = 0;
        int configId = 0;
    };

    void create();
    bool connectSession();
    SessionPool::Login login() const;
    // Runs work with a session of the pool in m_session (the operation's own, when it has
    // one already). A failure of the database disconnects the session, so that it logs in
    // anew before its next use. While the object is not connected (its connection failed,
    // or after Disconnect), withSession gives work a session that is not logged on, so
    // that the operation fails at its first statement, as with a lost connection.
    void lend(const std::function<void()> &work);
    void withSession(const std::function<void()> &work);
    void archiveLogs();

    void logLine(bool enabled, const QString &message) const;
    void begin(const QString &stem) const;
    void end(const QString &stem) const;
    void entry(const QString &message) const;
    void result(const QString &message) const;
    void internal(const QString &message) const;
    void plain(const QString &message) const;
    void error(const char *key, const QString &message) const;
    [[noreturn]] void failOn(const char *key, const QString &message) const;
    // Logs the cause under key; fails answerably when the cause was answerable.
    [[noreturn]] void failOn(const char *key, const std::exception &cause) const;
    static bool isAnswerable(const std::exception &e);
    static bool isBusy(const std::exception &e);
    // Fails the call after a failure that leaves no sound answer: busy for a lock another
    // session held (the agent repeats the call), else an error, after which the object
    // connects anew.
    [[noreturn]] void failCall(const QString &operation, const std::exception &e);
    void rollbackQuietly();
    void reconnectAfterFailure();
    QString text(const char *key) const;
    template<typename Body>
    void guarded(const QString &stem, const char *errorKey, Body body, bool withDatabase = true);

    void ensureFolder(const QString &name, const char *errorKey) const;
    int taskListSize(const QString &RegID, const QString &AppName, const QString &AppVer, QByteArray *content,
                     bool take);
    int buildTaskList(const QString &RegID, qint64 regId, const QString &AppName, const QString &AppVer,
                      QByteArray *content, bool take);
    void requireOwnTerminal(const QString &operation, const QString &terminal) const;
    QString taskTerminal(int taskId, int *type = nullptr, int *configId = nullptr);
    // The size and CRC-32 the database gives for a body the task's configuration ships.
    struct FileStamp
    {
        qint64 size = -1; // -1: not known (an object not bound to a terminal)
        QString crc;
    };
    FileStamp requireOwnFile(int taskId, int fileId);
    QString bodyKey(int fileId) const;
    int fileBodySize(int TaskID, int FileID, QByteArray *content);
    qint64 storedBodySize(int fileId);
    static void readStoredBody(db::Session &session, int fileId, qint64 from, qint64 to,
                               const std::function<void(qint64 at, const QByteArray &part)> &part);
    void sendStoredBody(int fileId, qint64 size, bool slices, const QString &fileName, const FileStamp &stamp,
                        QByteArray *content);
    void lendSpread(const std::vector<std::function<void(db::Session &)>> &works);
    static void disconnectAfter(const std::exception &e, db::Session &session);
    QList<CreatedTask> createTasks(const Request &request, int configId, int loadMode, bool wantSoft, bool wantParams);
    int insertTaskToDatabase(int type, int configId, int pair, const Request &request);
    QString frameString(int id, int type, int kind) const;
    bool findConfiguration(const Request &request, int &configId, int &loadMode);
    Request parseRequest(const QByteArray &xml) const;
    void exportFailed(const char *key, int configId, const QString &failure) const;
    int taskParamData(int configId, int taskId);
    int taskSoftData(int configId, int taskId);
    void writeCache(int configId, const QString &terminal, const QString &fileName);
    void clearTask(int taskId);
    QString routine(const QString &name) const;

    KivTaskEnvironment m_env;
    QString m_owner;
    DailyLog m_log;
    WorkFolders m_folders;
    LoadServerOptions m_options;
    std::shared_ptr<SessionPool> m_pool;
    db::Session *m_session = nullptr; // lent for the length of an operation
    std::unique_ptr<db::Session> m_offline; // never logged on
    bool m_connected = false;         // between Connect (or creation) and Disconnect
    QString m_currentTerminal;
    QSet<int> m_openTasks; // tasks whose files this object made, without a status yet
    QHash<int, TaskRow> m_taskRows; // the tasks this object made or looked up
    bool m_ended = false;
    bool m_reconnect = false;
    // Why the last connection failed, told to the agent by the calls that then fail.
    QString m_connectFailure;
    std::function<void()> m_onEnded;
};
