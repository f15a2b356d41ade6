// The task object against a real schema on both engines: task lists, XML task lists,
// task documents from the export and from the cache, file bodies, statuses, and the
// working files each operation leaves or removes.

#include "agentserver.h"
#include "callerror.h"
#include "loadserveroptions.h"
#include "loadservererror.h"
#include "kivtask.h"
#include "kivtaskproxy.h"
#include "loadserverfixture.h"
#include "schemainstaller.h"
#include "sessionpool.h"
#include "registry.h"
#include "registrykey.h"
#include "storedproc.h"
#include "testserver.h"
#include "textcodec.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

using namespace lsfixture;

namespace {

// One test's world: a schema with the fixture, a program folder and a registry store.
struct World
{
    explicit World(const QString &engine, int loadMode = 3) : server(engine, kivtest::TestServer::Install)
    {
        win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
        if (!server.isReady())
            return;
        admin = server.connectAdmin();
        fill(*admin, loadMode);
        win::Registry registry(win::RegistryRoot::LocalMachine);
        win::RegistryKey db = registry.openKey(KivDCOM::RegKeyDBServer, true);
        db.writeString(QStringLiteral("ServerName"), server.server());
        db.writeString(QStringLiteral("Shema"), server.schema());
        env.exeFolder = exeDir.path() + QLatin1Char('/');
        env.language = 25;
        env.dbUser = server.loadServerUser();
        env.dbPassword = server.loadServerPassword();
        env.writeLog = [this](const QString &line) { errorLog.append(line); };
    }
    ~World() { win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString()); }

    std::unique_ptr<KivTask> task() const { return std::make_unique<KivTask>(env); }
    QString path(const QString &relative) const { return QDir(exeDir.path()).filePath(relative); }
    QString todaysLog() const
    {
        QFile f(path(QStringLiteral("Log/") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(".log")));
        return f.open(QIODevice::ReadOnly) ? rtl::fromCp1251(f.readAll()) : QString();
    }
    int count(const QString &sql) const { return admin->singleValue(sql).toInt(); }
    // The database fails the task objects' statements on tasks: the task table is renamed
    // away (and back when restored). On the server engine the objects' connections are cut
    // first, as when the server goes down, so that no transaction of theirs holds the table.
    void breakDatabase(const QString &engine, bool broken) const
    {
        admin->commit();
        if (engine == QLatin1String("postgres"))
            endLoadServerSessions();
        auto owner = server.connectOwner();
        owner->execute(broken ? QStringLiteral("ALTER TABLE &schema.KIVTASK RENAME TO KIVTASK_AWAY")
                              : QStringLiteral("ALTER TABLE &schema.KIVTASK_AWAY RENAME TO KIVTASK"));
        owner->commit();
    }
    // Ends the server engine's connections of the task objects (which work under the load
    // server's own login), as a restart of the database does, and waits until they are gone.
    void endLoadServerSessions() const
    {
        auto owner = server.connectOwner();
        const QVariantMap user{{QStringLiteral("U"), server.loadServerUser().toLower()}};
        owner->singleValue(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = :U"), user);
        const QDeadlineTimer deadline(10000);
        // The activity view is read afresh in each transaction.
        while (owner->singleValue(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = :U"), user).toInt() > 0
               && !deadline.hasExpired()) {
            owner->commit();
            QThread::msleep(10);
        }
    }
    QVariant value(const QString &sql) const { return admin->singleValue(sql); }

    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    kivtest::TestServer server;
    std::unique_ptr<db::Session> admin;
    KivTaskEnvironment env;
    QStringList errorLog;
};

QByteArray request(const QString &inner)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><TerminalAuth>%1</TerminalAuth>")
        .arg(inner)
        .toUtf8();
}

// The tasks of a task list ("id#type" lines) by type.
QHash<int, int> tasksByType(const QByteArray &list)
{
    QHash<int, int> tasks;
    for (const QByteArray &line : list.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split('#');
        if (parts.size() == 2)
            tasks.insert(parts.at(1).toInt(), parts.at(0).toInt());
    }
    return tasks;
}

QByteArray reply(const QString &terminal, const QStringList &tasks)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"),
                      QStringLiteral("<tasklist terminal=\"%1\">").arg(terminal)};
    for (const QString &t : tasks)
        lines << t;
    lines << QStringLiteral("</tasklist>");
    return lines.join(QStringLiteral("\r\n")).toLatin1();
}

// One session of a pool held by another caller, on a thread of its own, until released.
class HeldSession
{
public:
    HeldSession(SessionPool &pool, const SessionPool::Login &login)
        : m_holder(QThread::create([this, &pool, login] {
              pool.run(login, [this](db::Session &) {
                  m_holding.release();
                  m_letGo.acquire();
              });
          }))
    {
        m_holder->start();
        m_holding.acquire();
    }
    ~HeldSession() { release(); }
    // Lets the session go; true once the holder has ended.
    bool release()
    {
        if (!m_released) {
            m_released = true;
            m_letGo.release();
        }
        return m_holder->wait(10000);
    }

private:
    QSemaphore m_holding;
    QSemaphore m_letGo;
    std::unique_ptr<QThread> m_holder;
    bool m_released = false;
};

} // namespace

class tst_KivTask : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { kivdb::registerDatabaseObjects(); }

    void taskListByLoadMode_data();
    void taskListByLoadMode();
    void taskListFileIsKeptUntilFetched_data() { kivtest::addEngineRows(); }
    void taskListFileIsKeptUntilFetched();
    void badRegistrationId_data() { kivtest::addEngineRows(); }
    void badRegistrationId();
    void xmlTaskList_data();
    void xmlTaskList();
    void noPreparedTaskLine_data() { kivtest::addEngineRows(); }
    void noPreparedTaskLine();
    void parameterDocumentExportedThenCached_data() { kivtest::addEngineRows(); }
    void parameterDocumentExportedThenCached();
    void cachedEmptyDocumentGivesNothing_data() { kivtest::addEngineRows(); }
    void cachedEmptyDocumentGivesNothing();
    void softwareTaskAndBodies_data() { kivtest::addEngineRows(); }
    void softwareTaskAndBodies();
    void unknownTaskGivesNothing_data() { kivtest::addEngineRows(); }
    void unknownTaskGivesNothing();
    void failedExportNamesItsCause_data() { kivtest::addEngineRows(); }
    void failedExportNamesItsCause();
    void doneTasksAreTheLastLoads_data() { kivtest::addEngineRows(); }
    void doneTasksAreTheLastLoads();
    void sessionEndedByTheDatabaseLogsInAgain();
    void newObjectClearsListsAndBodies_data() { kivtest::addEngineRows(); }
    void newObjectClearsListsAndBodies();
    void versionAndConnection_data() { kivtest::addEngineRows(); }
    void versionAndConnection();
    void refusedAccountIsNamed_data() { kivtest::addEngineRows(); }
    void refusedAccountIsNamed();
    void failedStatusKeepsFiles_data() { kivtest::addEngineRows(); }
    void failedStatusKeepsFiles();
    void databaseFailureIsAnError_data() { kivtest::addEngineRows(); }
    void databaseFailureIsAnError();
    void anotherTerminalIsRefused_data();
    void anotherTerminalIsRefused();
    void agentsOfOneTerminalShareNoList_data() { kivtest::addEngineRows(); }
    void agentsOfOneTerminalShareNoList();
    void unfinishedTaskFilesGoWithTheObject_data() { kivtest::addEngineRows(); }
    void unfinishedTaskFilesGoWithTheObject();
    void idleObjectTakesItsFiles_data() { kivtest::addEngineRows(); }
    void idleObjectTakesItsFiles();
    void bodyThatCannotBeWrittenFailsTheCall_data() { kivtest::addEngineRows(); }
    void bodyThatCannotBeWrittenFailsTheCall();
    void largeBodiesGoOutWhole_data();
    void largeBodiesGoOutWhole();
    void bodiesKeptWhileTheirStampHolds_data() { kivtest::addEngineRows(); }
    void bodiesKeptWhileTheirStampHolds();
    void bodyCacheKeepsTheRecentlyUsed();
    void bodyCacheLetsGoOfTheCallersBytes();
    void objectsShareTheSessionPool_data() { kivtest::addEngineRows(); }
    void objectsShareTheSessionPool();
    void busyPoolFailsClearly();
    void spreadWorkTakesFreeSessions_data();
    void spreadWorkTakesFreeSessions();
    void operatorsOpenChangeFailsNoAgent_data() { kivtest::addEngineRows(); }
    void operatorsOpenChangeFailsNoAgent();
};

void tst_KivTask::taskListByLoadMode_data()
{
    QTest::addColumn<int>("loadMode");
    QTest::addColumn<QList<int>>("types");
    kivtest::addEngineColumn();
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":params"))) << 1 << QList<int>{1} << engine;
        QTest::newRow(qPrintable(engine + QStringLiteral(":soft"))) << 2 << QList<int>{2} << engine;
        QTest::newRow(qPrintable(engine + QStringLiteral(":both"))) << 3 << QList<int>{2, 1} << engine;
        QTest::newRow(qPrintable(engine + QStringLiteral(":nothing"))) << 0 << QList<int>{} << engine;
    }
}

void tst_KivTask::taskListByLoadMode()
{
    QFETCH(int, loadMode);
    QFETCH(QList<int>, types);
    QFETCH(QString, engine);
    World w(engine, loadMode);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const QByteArray list = task->GetTaskList(QString::number(Terminal), AppName, QStringLiteral("1.0"));
    if (types.isEmpty()) {
        QVERIFY(list.isNull());
        QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), 0);
        return;
    }
    const QStringList lines = QString::fromLatin1(list).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(list.endsWith("\r\n"));
    QCOMPARE(lines.size(), types.size());
    int softId = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(QLatin1Char('#'));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(1).toInt(), types.at(i));
        const int id = parts.at(0).toInt();
        const QVariantMap key{{QStringLiteral("ID"), id}};
        QCOMPARE(w.admin->singleValue(QStringLiteral("SELECT TASKTYPE FROM &schema.KIVTASK WHERE TASKID = :ID"), key).toInt(),
                 types.at(i));
        const int pair = w.admin->singleValue(QStringLiteral("SELECT PAIRTASKID FROM &schema.KIVTASK WHERE TASKID = :ID"), key).toInt();
        QCOMPARE(pair, types.at(i) == 1 ? softId : -1);
        if (types.at(i) == 2)
            softId = id;
    }
    QVERIFY(w.errorLog.contains(QStringLiteral("LoadMode = %1").arg(loadMode)));
}

void tst_KivTask::taskListFileIsKeptUntilFetched()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const QString reg = QString::number(Terminal);
    const int size = task->GetTaskListSize(reg, AppName, QStringLiteral("1.0"));
    QVERIFY(size > 0);
    const QString listFile = w.path(QStringLiteral("TaskList/TaskList_1001_KivPay.txt"));
    QVERIFY(QFile::exists(listFile));
    QCOMPARE(task->GetTaskListSize(reg, AppName, QStringLiteral("1.0")), size);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), 2);
    const QByteArray list = task->GetTaskList(reg, AppName, QStringLiteral("1.0"));
    QCOMPARE(list.size(), size);
    QVERIFY(!QFile::exists(listFile));
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), 2);
    QVERIFY(task->GetTaskListSize(reg, AppName, QStringLiteral("1.0")) > 0);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), 4);
}

void tst_KivTask::badRegistrationId()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    QVERIFY_THROWS_EXCEPTION(com::CallError, task->GetTaskListSize(QStringLiteral("12a"), AppName, QString()));
    QVERIFY(task->GetTaskList(QStringLiteral("12a"), AppName, QString()).isNull());
    QVERIFY(w.todaysLog().contains(QStringLiteral("(GetTaskList) [ERROR[")));
    // A name that would leave the working folder is refused, and nothing is written.
    QCOMPARE(task->GetTaskListSize(QString::number(Terminal), QStringLiteral("../KivPay"), QString()), 0);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), 0);
    QVERIFY(w.todaysLog().contains(QStringLiteral("(GetTaskListSize) [ERROR[")));
}

void tst_KivTask::xmlTaskList_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<bool>("errorLine");
    kivtest::addEngineColumn();
    const QString ids = QStringLiteral("<RegID>1001</RegID><AppName>KivPay</AppName><AppVer>1.0</AppVer>");
    for (const QString &e : kivtest::engines()) {
        auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(e + QLatin1Char(':') + QLatin1String(tag))); };
        row("both") << request(ids + QStringLiteral("<TaskType>1</TaskType><TaskType>2</TaskType>")) << QStringLiteral("1001")
                    << QList<int>{2, 1} << false << e;
        row("params only") << request(ids + QStringLiteral("<TaskType>1</TaskType>")) << QStringLiteral("1001")
                           << QList<int>{1} << false << e;
        row("no task type") << request(ids) << QStringLiteral("1001") << QList<int>{} << false << e;
        row("unknown terminal") << request(QStringLiteral("<RegID>5</RegID><AppName>KivPay</AppName><AppVer>1</AppVer>"
                                                          "<TaskType>1</TaskType>"))
                                << QStringLiteral("5") << QList<int>{} << false << e;
        row("empty") << QByteArray() << QStringLiteral("0") << QList<int>{} << false << e;
        row("wrong root") << QByteArrayLiteral("<Other><RegID>1001</RegID></Other>") << QStringLiteral("0") << QList<int>{}
                          << true << e;
        row("missing AppVer") << request(QStringLiteral("<RegID>1001</RegID><AppName>KivPay</AppName><TaskType>1</TaskType>"))
                              << QStringLiteral("0") << QList<int>{} << true << e;
        row("bad RegID") << request(QStringLiteral("<RegID>x</RegID><AppName>KivPay</AppName><AppVer>1</AppVer>"))
                         << QStringLiteral("0") << QList<int>{} << true << e;
        row("not XML") << QByteArrayLiteral("<TerminalAuth>") << QStringLiteral("0") << QList<int>{} << true << e;
        // Entities nested ten deep would make a few bytes into gigabytes; no document
        // type declaration is read at all.
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE TerminalAuth [<!ENTITY l0 \"1001\">";
        for (int i = 1; i < 10; ++i)
            laughs += QStringLiteral("<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">").arg(i).arg(i - 1).toLatin1();
        laughs += "]><TerminalAuth><RegID>1001</RegID><AppName>&l9;</AppName><AppVer>1.0</AppVer><TaskType>1</TaskType>"
                  "</TerminalAuth>";
        row("nested entities") << laughs << QStringLiteral("0") << QList<int>{} << true << e;
        row("declared entity") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE TerminalAuth [<!ENTITY k \"KivPay\">]>"
                                             "<TerminalAuth><RegID>1001</RegID><AppName>&k;</AppName><AppVer>1.0</AppVer>"
                                             "<TaskType>1</TaskType></TerminalAuth>")
                               << QStringLiteral("0") << QList<int>{} << true << e;
        row("too large") << request(ids + QStringLiteral("<TaskType>1</TaskType><!--%1-->").arg(QString(1 << 20, QLatin1Char('x'))))
                         << QStringLiteral("0") << QList<int>{} << true << e;
    }
}

void tst_KivTask::xmlTaskList()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, terminal);
    QFETCH(QList<int>, types);
    QFETCH(bool, errorLine);
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const QByteArray answer = task->GetXMLTaskList(request);
    auto query = w.admin->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")).toInt();
    QCOMPARE(query, types.size());
    QStringList lines;
    int softId = -1;
    for (int type : types) {
        const int id = w.admin->singleValue(QStringLiteral("SELECT TASKID FROM &schema.KIVTASK WHERE TASKTYPE = :T"),
                                            {{QStringLiteral("T"), type}}).toInt();
        lines << QStringLiteral("<task ID=\"%1\" type=\"%2\"/>").arg(id).arg(type);
        const int pair = w.admin->singleValue(QStringLiteral("SELECT PAIRTASKID FROM &schema.KIVTASK WHERE TASKID = :I"),
                                              {{QStringLiteral("I"), id}}).toInt();
        QCOMPARE(pair, type == 1 ? softId : -1);
        if (type == 2)
            softId = id;
    }
    QCOMPARE(answer, reply(terminal, lines));
    QCOMPARE(w.todaysLog().contains(QStringLiteral("(GetXMLTaskList) [ERROR[")), errorLine);
}

// The line saying a terminal has no prepared task is written only when it has no
// configuration for the application, not when its load mode leaves out what was asked.
void tst_KivTask::noPreparedTaskLine()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const QString line = QStringLiteral("{GetXMLTaskList} Для терминала %1 нет подготовленных задач");
    task->GetXMLTaskList(request(QStringLiteral("<RegID>1001</RegID><AppName>KivPay</AppName><AppVer>1</AppVer>"
                                                "<TaskType>1</TaskType>")));
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), 0);
    QVERIFY(!w.todaysLog().contains(line.arg(1001)));
    task->GetXMLTaskList(request(QStringLiteral("<RegID>5</RegID><AppName>KivPay</AppName><AppVer>1</AppVer>"
                                                "<TaskType>1</TaskType>")));
    QVERIFY(w.todaysLog().contains(line.arg(5)));
}

void tst_KivTask::parameterDocumentExportedThenCached()
{
    QFETCH(QString, engine);
    World w(engine, 1);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const QByteArray list = task->GetTaskList(QString::number(Terminal), AppName, QStringLiteral("1.0"));
    const int first = list.split('#').first().toInt();
    const QByteArray document = task->GetTaskData(first);
    QVERIFY(document.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    QVERIFY(document.contains("<value>42</value>"));
    QVERIFY(QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(first))));
    QCOMPARE(w.count(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALID = 1001")), 1);
    QCOMPARE(w.value(QStringLiteral("SELECT CACHEBLOB FROM &schema.TERMINALGROUP WHERE TERMINALID = 1001")).toByteArray(),
             document);

    // The value changes, but the cache state stays 1: the next task gets the cached document.
    w.admin->execute(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = '43'"));
    w.admin->commit();
    task->SetTaskStatus(first, 1, QByteArray());
    QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(first))));
    QCOMPARE(w.count(QStringLiteral("SELECT TASKSTATE FROM &schema.KIVTASK WHERE TASKID = %1").arg(first)), 1);
    const int second = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    QCOMPARE(task->GetTaskData(second), document);

    // Stale (2): exported afresh and stored again.
    w.admin->execute(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 2"));
    w.admin->commit();
    const int third = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    const QByteArray fresh = task->GetTaskData(third);
    QVERIFY(fresh.contains("<value>43</value>"));
    QCOMPARE(w.count(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALID = 1001")), 1);
}

void tst_KivTask::cachedEmptyDocumentGivesNothing()
{
    QFETCH(QString, engine);
    World w(engine, 1);
    KIV_REQUIRE_SERVER(w.server);
    w.admin->execute(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 1, CACHEBLOB = NULL"));
    w.admin->commit();
    auto task = w.task();
    const int id = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    QCOMPARE(task->GetTaskSize(id), 0);
    QVERIFY(task->GetTaskData(id).isNull());
    QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(id))));
    QVERIFY(w.todaysLog().contains(QStringLiteral("Размер файла кэша конфигурации:0")));
}

void tst_KivTask::softwareTaskAndBodies()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const int id = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    const QByteArray list = task->GetTaskData(id);
    QVERIFY(list.contains("ID_file_KIV=\"801\""));
    QVERIFY(!list.contains("ID_file_KIV=\"802\""));
    QCOMPARE(task->GetFileBodySize(id, LoadedFile), fileBody(LoadedFile).size());
    QCOMPARE(task->GetFileBody(id, LoadedFile), fileBody(LoadedFile));
    QCOMPARE(task->GetFileBodySize(id, EmptyFile), 0);
    QVERIFY(task->GetFileBody(id, EmptyFile).isNull());
    QVERIFY(!QFile::exists(w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(EmptyFile))));
    const QString body = w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(LoadedFile));
    QVERIFY(QFile::exists(body));
    QFile::setPermissions(body, QFileDevice::ReadOwner);
    task->SetTaskStatus(id, 7, QByteArrayLiteral("<status/>"));
    QVERIFY(!QFile::exists(body));
    QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(id))));
    QCOMPARE(w.count(QStringLiteral("SELECT TASKSTATE FROM &schema.KIVTASK WHERE TASKID = %1").arg(id)), 7);
    QVERIFY(w.errorLog.contains(QStringLiteral("ATaskID = %1 AState = 7").arg(id)));
}

void tst_KivTask::unknownTaskGivesNothing()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    QCOMPARE(task->GetTaskSize(987654), 0);
    QVERIFY(task->GetTaskData(987654).isNull());
    QVERIFY(w.todaysLog().contains(QStringLiteral("(GetTaskSize) [ERROR[")));
    // A status for a task that does not exist is stored nowhere: the agent sees an error.
    QVERIFY_THROWS_EXCEPTION(com::CallError, task->SetTaskStatus(987654, 1, QByteArray()));
    QVERIFY(w.todaysLog().contains(QStringLiteral("(SetTaskStatus) [ERROR[")));
    QVERIFY(w.todaysLog().contains(QStringLiteral("task 987654 does not exist")));
    // The object serves on.
    QVERIFY(task->GetTaskListSize(QString::number(Terminal), AppName, QString()) > 0);
}

// An export that cannot make the document leaves the agent without one, and both logs
// say why.
void tst_KivTask::failedExportNamesItsCause()
{
    QFETCH(QString, engine);
    World w(engine, 1);
    KIV_REQUIRE_SERVER(w.server);
    w.admin->execute(QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                                    "POOLHEADERINDEX, POOLHEADERBITINDEX, TYPIFICATIONCLASS, BASETYPE, PARAMVALUE) "
                                    "VALUES (100, 1, 510, 5010, 4, 8, 'PARAM', 'BOOL', '1')"));
    w.admin->commit();
    auto task = w.task();
    const int id = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    QVERIFY(task->GetTaskData(id).isNull());
    const QString cause = QStringLiteral("bit index 8 lies outside a header byte");
    const QString log = w.todaysLog();
    QVERIFY2(log.contains(QStringLiteral("Ошибка при получении файла параметров ПО (fGetTaskParamData) [ERROR[ConfigID = 100; "
                                         "Terminal = %1: ").arg(Terminal)),
             qPrintable(log));
    QVERIFY(log.contains(cause));
    QVERIFY2(std::any_of(w.errorLog.cbegin(), w.errorLog.cend(), [&](const QString &line) { return line.contains(cause); }),
             qPrintable(w.errorLog.join(QLatin1Char('\n'))));
}

// A task an agent reports done is its terminal's last load in the configuration, stored
// with the status: parameters, software, or both when both tasks of one request are done.
void tst_KivTask::doneTasksAreTheLastLoads()
{
    QFETCH(QString, engine);
    World w(engine, 3);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const QString lastLoad = QStringLiteral("SELECT %1 FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 AND TERMINALID = %2");
    auto last = [&](const char *column) { return w.value(lastLoad.arg(QLatin1String(column)).arg(Terminal)); };
    const QHash<int, int> tasks = tasksByType(task->GetTaskList(QString::number(Terminal), AppName, QString()));
    QCOMPARE(tasks.size(), 2);
    const int soft = tasks.value(2);
    const int params = tasks.value(1);

    // A failed load is no last load.
    task->SetTaskStatus(soft, 7, QByteArray());
    QVERIFY(last("LASTDATEEXPORT_SOFT").isNull());
    QVERIFY(last("LASTLOADMODE").isNull());

    task->SetTaskStatus(params, 1, QByteArray());
    QVERIFY(!last("LASTDATEEXPORT").isNull());
    QVERIFY(last("LASTDATEEXPORT_SOFT").isNull());
    QCOMPARE(last("LASTLOADMODE").toInt(), 1);
    QCOMPARE(w.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE LASTDATEEXPORT IS NOT NULL")).toInt(), 1);

    task->SetTaskStatus(soft, 1, QByteArray());
    QVERIFY(!last("LASTDATEEXPORT_SOFT").isNull());
    QCOMPARE(last("LASTLOADMODE").toInt(), 3);
    QCOMPARE(w.value(lastLoad.arg(QStringLiteral("LASTDATEEXPORT_SOFT")).arg(Terminal)),
             w.value(QStringLiteral("SELECT DATESTATE FROM &schema.KIVTASK WHERE TASKID = %1").arg(soft)));

    // The next request's software alone.
    w.admin->execute(QStringLiteral("UPDATE &schema.TERMINALCONFIG SET LOADMODE = 2"));
    w.admin->commit();
    const QHash<int, int> next = tasksByType(task->GetTaskList(QString::number(Terminal), AppName, QString()));
    QCOMPARE(next.keys(), QList<int>{2});
    task->SetTaskStatus(next.value(2), 1, QByteArray());
    QCOMPARE(last("LASTLOADMODE").toInt(), 2);
}

// A pooled session whose connection the database ended while it lay idle (a restart of
// the database) logs in again within the next call, which succeeds.
void tst_KivTask::sessionEndedByTheDatabaseLogsInAgain()
{
    World w(QStringLiteral("postgres"));
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    QVERIFY(task->GetTaskListSize(QString::number(Terminal), AppName, QString()) > 0);
    // Idle past the pool's check, its connection ended.
    const auto idle = [&w] {
        w.endLoadServerSessions();
        QThread::msleep(1100);
    };
    idle();
    QVERIFY(task->GetTaskListSize(QString::number(Terminal), AppName, QString()) > 0);
    const int id = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    idle();
    task->SetTaskStatus(id, 1, QByteArray());
    QCOMPARE(w.count(QStringLiteral("SELECT TASKSTATE FROM &schema.KIVTASK WHERE TASKID = %1").arg(id)), 1);
}

void tst_KivTask::newObjectClearsListsAndBodies()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    for (const char *folder : {"TaskList", "FilesData", "TaskData"}) {
        QVERIFY(QDir().mkpath(w.path(QLatin1String(folder))));
        QFile f(w.path(QLatin1String(folder) + QStringLiteral("/left.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto task = w.task();
    QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskList/left.txt"))));
    QVERIFY(!QFile::exists(w.path(QStringLiteral("FilesData/left.txt"))));
    QVERIFY(QFile::exists(w.path(QStringLiteral("TaskData/left.txt"))));
    QVERIFY(w.todaysLog().contains(QStringLiteral("Удаление файлов из TaskList")));
}

void tst_KivTask::versionAndConnection()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    QCOMPARE(task->KivLoadServerVersion(), QStringLiteral("3.2"));
    task->TestConnect();
    QVERIFY(w.todaysLog().contains(QStringLiteral("{TestConnect} - SERVER_DATETIME = ")));
    task->Disconnect();
    QVERIFY(w.todaysLog().contains(QStringLiteral("{Disconnect} - Connected = False")));
    QVERIFY(!task->isEnded());
    // A lost connection is restored by the test call.
    task->TestConnect();
    QVERIFY(w.todaysLog().contains(QStringLiteral("{Connect} - Connected = True")));
    QVERIFY(task->GetTaskListSize(QString::number(Terminal), AppName, QString()) > 0);
}

// A task object whose account the database refuses tells the agent and the daily log
// which database refused which account of which settings file; the log line keeps the
// database's code for the program.
void tst_KivTask::refusedAccountIsNamed()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    w.env.dbPassword += QStringLiteral("-wrong");
    auto task = w.task();
    QString answer;
    try {
        task->GetTaskListSize(QString::number(Terminal), AppName, QString());
    } catch (const com::CallError &e) {
        answer = e.message();
    }
    const QString named = QStringLiteral("the database %1 refused the account %2 of %3: wrong login or password")
                              .arg(LoadServerOptions::serverShown(w.server.server()), w.env.dbUser, LoadServerSettings::defaultFileName());
    QVERIFY2(answer.contains(named), qPrintable(answer));
    QVERIFY2(!answer.contains(QStringLiteral("ORA-")), qPrintable(answer));
    const QString log = w.todaysLog();
    QVERIFY2(log.contains(QStringLiteral("FSession.LastError = 1017")), qPrintable(log));
    QVERIFY2(log.contains(named), qPrintable(log));
}

// A status the database does not take is an error the agent sees, and the task's files
// stay for its retry; the retry stores it and clears them.
void tst_KivTask::failedStatusKeepsFiles()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    auto task = w.task();
    const int id = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    QVERIFY(task->GetTaskSize(id) > 0);
    QCOMPARE(task->GetFileBody(id, LoadedFile), fileBody(LoadedFile));
    const QString document = w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(id));
    const QString body = w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(LoadedFile));
    QVERIFY(QFile::exists(document) && QFile::exists(body));

    w.breakDatabase(engine, true);
    QVERIFY_THROWS_EXCEPTION(com::CallError, task->SetTaskStatus(id, 1, QByteArray()));
    QVERIFY(QFile::exists(document));
    QVERIFY(QFile::exists(body));
    QVERIFY(w.todaysLog().contains(QStringLiteral("(SetTaskStatus) [ERROR[")));

    w.breakDatabase(engine, false);
    task->SetTaskStatus(id, 1, QByteArray());
    QCOMPARE(w.count(QStringLiteral("SELECT TASKSTATE FROM &schema.KIVTASK WHERE TASKID = %1").arg(id)), 1);
    QVERIFY(!QFile::exists(document));
    QVERIFY(!QFile::exists(body));
}

// A task list the database cannot make is an error, never a list without tasks.
void tst_KivTask::databaseFailureIsAnError()
{
    QFETCH(QString, engine);
    World w(engine);
    KIV_REQUIRE_SERVER(w.server);
    const QString reg = QString::number(Terminal);
    const QList<std::function<void(KivTask &)>> calls{
        [&](KivTask &t) { t.GetTaskListSize(reg, AppName, QString()); },
        [&](KivTask &t) { t.GetTaskList(reg, AppName, QString()); },
        [&](KivTask &t) {
            t.GetXMLTaskList(request(QStringLiteral("<RegID>1001</RegID><AppName>KivPay</AppName>"
                                                    "<AppVer>1</AppVer><TaskType>1</TaskType>")));
        },
        [&](KivTask &t) { t.GetTaskSize(1); },
    };
    // Each call on an object of its own: an object that failed connects anew before its
    // next call.
    std::unique_ptr<KivTask> task;
    for (const auto &call : calls) {
        task = w.task();
        w.breakDatabase(engine, true);
        QVERIFY_THROWS_EXCEPTION(com::CallError, call(*task));
        QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskList/TaskList_1001_KivPay.txt"))));
        w.breakDatabase(engine, false);
    }
    // Once the database is back, the same object serves again.
    QVERIFY(task->GetTaskListSize(reg, AppName, QString()) > 0);
}

void tst_KivTask::anotherTerminalIsRefused_data()
{
    QTest::addColumn<QString>("operation");
    kivtest::addEngineColumn();
    for (const QString &e : kivtest::engines()) {
        for (const char *op : {"GetTaskListSize", "GetTaskList", "GetXMLTaskList", "GetTaskSize", "GetTaskData",
                               "GetFileBodySize", "GetFileBody", "SetTaskStatus", "foreign body"})
            QTest::newRow(qPrintable(e + QLatin1Char(':') + QLatin1String(op))) << QString::fromLatin1(op) << e;
    }
}

// An object made for terminal 1002's agent reaches nothing of terminal 1001, nor a body
// its own task does not ship; the refusal is an access error.
void tst_KivTask::anotherTerminalIsRefused()
{
    QFETCH(QString, operation);
    QFETCH(QString, engine);
    World w(engine, 3);
    KIV_REQUIRE_SERVER(w.server);
    // Terminal 1001's tasks, and a body of the model that no configuration ships.
    const QList<QByteArray> theirs = w.task()->GetTaskList(QString::number(Terminal), AppName, QString()).split('\n');
    const int softId = theirs.at(0).split('#').first().toInt();
    const int paramId = theirs.at(1).split('#').first().toInt();
    w.admin->execute(QStringLiteral("INSERT INTO &schema.FILEBODY (BODYID, BODYSIZE, CRC32, BODY) VALUES (990, 3, '0', :B)"),
                     {{QStringLiteral("B"), QByteArray("abc")}});
    w.admin->commit();
    KivTask mine(w.env, QString::number(BigEndianTerminal));
    const int ownSoftId = mine.GetTaskList(QString::number(BigEndianTerminal), AppName, QString()).split('#').first().toInt();
    QVERIFY(ownSoftId > 0);
    QCOMPARE(mine.GetFileBody(ownSoftId, LoadedFile), fileBody(LoadedFile));

    const QString reg = QString::number(Terminal);
    const QHash<QString, std::function<void()>> calls{
        {QStringLiteral("GetTaskListSize"), [&] { mine.GetTaskListSize(reg, AppName, QString()); }},
        {QStringLiteral("GetTaskList"), [&] { mine.GetTaskList(reg, AppName, QString()); }},
        {QStringLiteral("GetXMLTaskList"),
         [&] { mine.GetXMLTaskList(request(QStringLiteral("<RegID>1001</RegID><AppName>KivPay</AppName><AppVer>1</AppVer>"
                                                          "<TaskType>1</TaskType>"))); }},
        {QStringLiteral("GetTaskSize"), [&] { mine.GetTaskSize(paramId); }},
        {QStringLiteral("GetTaskData"), [&] { mine.GetTaskData(paramId); }},
        {QStringLiteral("GetFileBodySize"), [&] { mine.GetFileBodySize(softId, LoadedFile); }},
        {QStringLiteral("GetFileBody"), [&] { mine.GetFileBody(softId, LoadedFile); }},
        {QStringLiteral("SetTaskStatus"), [&] { mine.SetTaskStatus(paramId, 5, QByteArray()); }},
        {QStringLiteral("foreign body"), [&] { mine.GetFileBody(ownSoftId, 990); }},
    };
    const int tasksBefore = w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK"));
    QVERIFY_THROWS_EXCEPTION(com::AccessError, calls.value(operation)());
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), tasksBefore);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE IS NOT NULL")), 0);
    QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(paramId))));
    QVERIFY(!QFile::exists(w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(softId).arg(LoadedFile))));
}

// Agents of one terminal asking at once: each list of tasks goes to one agent only, and
// every task made is in some agent's list.
void tst_KivTask::agentsOfOneTerminalShareNoList()
{
    QFETCH(QString, engine);
    World w(engine, 3);
    KIV_REQUIRE_SERVER(w.server);
    constexpr int Agents = 6;
    std::vector<QByteArray> lists(Agents);
    std::mutex failuresMutex;
    QStringList failures;
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < Agents; ++i) {
        // Each object lives on its own thread, as the server's do; all are made before
        // any asks, since a new object empties the folder of lists.
        threads.emplace_back(QThread::create([&, i] {
            const std::unique_ptr<KivTask> task = w.task();
            ++ready;
            while (ready.load() < Agents)
                QThread::yieldCurrentThread();
            const QString reg = QString::number(Terminal);
            try {
                task->GetTaskListSize(reg, AppName, QString());
                lists[i] = task->GetTaskList(reg, AppName, QString());
            } catch (const com::CallError &e) {
                std::lock_guard lock(failuresMutex);
                failures << e.message();
            }
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        QVERIFY(t->wait(60000));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QSet<int> seen;
    int handedOut = 0;
    for (const QByteArray &list : lists) {
        for (const QByteArray &line : list.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const int id = line.split('#').first().toInt();
            QVERIFY2(!seen.contains(id), qPrintable(QStringLiteral("task %1 handed out twice").arg(id)));
            seen.insert(id);
            ++handedOut;
        }
    }
    QVERIFY(handedOut >= 2);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK")), handedOut);
}

// An object released before its agent set a status (the agent vanished, the object
// expired) takes its tasks' files with it; other objects' files stay.
void tst_KivTask::unfinishedTaskFilesGoWithTheObject()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    auto other = w.task();
    const int otherId = other->GetTaskList(QString::number(BigEndianTerminal), AppName, QString()).split('#').first().toInt();
    QVERIFY(other->GetTaskSize(otherId) > 0);
    int id = 0;
    {
        auto task = w.task();
        id = task->GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
        QVERIFY(task->GetTaskSize(id) > 0);
        QCOMPARE(task->GetFileBody(id, LoadedFile), fileBody(LoadedFile));
        QVERIFY(QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(id))));
    }
    QVERIFY(!QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(id))));
    QVERIFY(!QFile::exists(w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(LoadedFile))));
    QVERIFY(QFile::exists(w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(otherId))));
}

// An agent that goes quiet mid-task over HTTP: when the server releases its object as
// idle, the document and body it fetched for its unfinished task leave "TaskData" and
// "FilesData"; an agent still calling keeps its object and its files.
void tst_KivTask::idleObjectTakesItsFiles()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    com::ObjectServerSettings settings;
    settings.idleSeconds = 2;
    kivtest::AgentServer objects(w.server, w.exeDir.path(), settings);
    // Both objects first: a new object empties the folders of lists and bodies.
    com::KivTaskProxy quiet(objects.url(), objects.issue(Terminal));
    com::KivTaskProxy busy(objects.url(), objects.issue(BigEndianTerminal));
    const int id = quiet.GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    const int busyId = busy.GetTaskList(QString::number(BigEndianTerminal), AppName, QString()).split('#').first().toInt();
    QVERIFY(quiet.GetTaskSize(id) > 0);
    QCOMPARE(quiet.GetFileBody(id, LoadedFile), fileBody(LoadedFile));
    QVERIFY(busy.GetTaskSize(busyId) > 0);
    const QString document = w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(id));
    const QString body = w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(LoadedFile));
    const QString busyDocument = w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(busyId));
    QVERIFY(QFile::exists(document));
    QVERIFY(QFile::exists(body));

    QDeadlineTimer deadline(30000);
    while (QFile::exists(document) && !deadline.hasExpired()) {
        QCOMPARE(busy.GetTaskSize(busyId), int(QFileInfo(busyDocument).size()));
        QTest::qWait(100);
    }
    QVERIFY(!QFile::exists(document));
    QVERIFY(!QFile::exists(body));
    QCOMPARE(objects.objects().objectCount(), 1);
    QVERIFY(QFile::exists(busyDocument));
    QVERIFY_THROWS_EXCEPTION(com::CallError, quiet.GetTaskSize(id));
    // The task got no status: a new object of the agent makes its document anew.
    com::KivTaskProxy again(objects.url(), objects.issue(Terminal));
    QVERIFY(again.GetTaskSize(id) > 0);
    QVERIFY(QFile::exists(document));
}

// Over HTTP the body's bytes go out while its file is written: an agent whose body cannot
// be written to its file sees the call fail, and the error line is in the daily log; once
// the file can be written, the agent has the whole body and so has the file.
void tst_KivTask::bodyThatCannotBeWrittenFailsTheCall()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    kivtest::AgentServer objects(w.server, w.exeDir.path());
    com::KivTaskProxy agent(objects.url(), objects.issue(Terminal));
    const int id = agent.GetTaskList(QString::number(Terminal), AppName, QString()).split('#').first().toInt();
    const QString body = w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(LoadedFile));
    // A folder where the file should go: not even the superuser writes it.
    QVERIFY(QDir().mkpath(body));
    QVERIFY_THROWS_EXCEPTION(com::CallError, agent.GetFileBody(id, LoadedFile));
    QVERIFY(w.todaysLog().contains(QStringLiteral("(GetFileBody) [ERROR[")));
    QVERIFY(QDir().rmdir(body));
    QCOMPARE(agent.GetFileBody(id, LoadedFile), fileBody(LoadedFile));
    QFile file(body);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), fileBody(LoadedFile));
}

void tst_KivTask::largeBodiesGoOutWhole_data()
{
    QTest::addColumn<int>("size");
    kivtest::addEngineColumn();
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":two megabytes"))) << (2 << 20) << engine;
        QTest::newRow(qPrintable(engine + QStringLiteral(":two and a half megabytes and 3 bytes"))) << (5 << 19) + 3 << engine;
    }
}

// Bodies of megabytes, read from the database in slices where the engine can (by two
// sessions at once where two are free) and sent on as they are read: each agent gets its
// own body whole, the same bytes as its file, over HTTP and called directly, and the next
// agent gets it from memory.
void tst_KivTask::largeBodiesGoOutWhole()
{
    QFETCH(int, size);
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    w.env.bodies = std::make_shared<BodyCache>(256 << 20);
    QHash<int, QByteArray> bodies;
    for (const int file : {LoadedFile, NotLoadedFile}) {
        QByteArray body(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            body[i] = char((i * 131 + i / 4093 + file) & 0xFF);
        bodies.insert(file, body);
        w.admin->execute(QStringLiteral("UPDATE &schema.FILEBODY SET BODY = :B, BODYSIZE = :S WHERE BODYID = :ID"),
                         {{QStringLiteral("B"), body}, {QStringLiteral("S"), size}, {QStringLiteral("ID"), file}});
    }
    w.admin->commit();
    kivtest::AgentServer objects(w.server, w.exeDir.path());
    com::KivTaskProxy served(objects.url(), objects.issue(Terminal));
    KivTask direct(w.env, QString::number(Terminal));
    const QString reg = QString::number(Terminal);
    const auto file = [&](int task, int fileId) {
        QFile f(w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(task).arg(fileId)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("no file");
    };
    for (com::IKivTaskWithSoft *agent : {static_cast<com::IKivTaskWithSoft *>(&served), static_cast<com::IKivTaskWithSoft *>(&direct)}) {
        const int task = agent->GetTaskList(reg, AppName, QString()).split('#').first().toInt();
        for (const int fileId : {NotLoadedFile, LoadedFile}) {
            // A longer file of the name, left from before, is written over and cut.
            QVERIFY(QDir().mkpath(w.path(QStringLiteral("FilesData"))));
            QFile stale(w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(task).arg(fileId)));
            QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write(QByteArray(size + 4096, 's')) == size + 4096);
            stale.close();
            QVERIFY2(agent->GetFileBody(task, fileId) == bodies.value(fileId), qPrintable(QString::number(fileId)));
            QVERIFY(file(task, fileId) == bodies.value(fileId));
        }
        agent->SetTaskStatus(task, 1, QByteArray());
    }
    // Bytes changed behind the same size and CRC-32 tell the kept bodies apart.
    w.env.bodies->waitForCopies();
    w.admin->execute(QStringLiteral("UPDATE &schema.FILEBODY SET BODY = :B"), {{QStringLiteral("B"), QByteArray(size, 'x')}});
    w.admin->commit();
    KivTask next(w.env, reg);
    const int task = next.GetTaskList(reg, AppName, QString()).split('#').first().toInt();
    for (const int fileId : {NotLoadedFile, LoadedFile})
        QVERIFY(next.GetFileBody(task, fileId) == bodies.value(fileId));
}

// A body one agent fetched is kept for the next agents of the process: served from memory
// (here told apart by bytes changed behind the database's size and CRC-32, which a stored
// body never is) while the database gives the same size and CRC-32 for it, and read anew
// once it gives others. Either way the body's file is written, and another terminal's
// agent is refused it all the same.
void tst_KivTask::bodiesKeptWhileTheirStampHolds()
{
    QFETCH(QString, engine);
    World w(engine, 2);
    KIV_REQUIRE_SERVER(w.server);
    w.env.bodies = std::make_shared<BodyCache>();
    const QString reg = QString::number(Terminal);
    auto fetch = [&] {
        KivTask agent(w.env, reg);
        const int id = agent.GetTaskList(reg, AppName, QString()).split('#').first().toInt();
        const QByteArray body = agent.GetFileBody(id, LoadedFile);
        QFile file(w.path(QStringLiteral("FilesData/TaskData_%1_TaskFile_%2.flb").arg(id).arg(LoadedFile)));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != body)
            return QByteArray("no file of the body");
        agent.SetTaskStatus(id, 1, QByteArray());
        return body;
    };
    const QByteArray original = fileBody(LoadedFile);
    QCOMPARE(fetch(), original);
    QByteArray changed = original;
    changed[0] = char(changed.at(0) ^ 0xFF);
    w.admin->execute(QStringLiteral("UPDATE &schema.FILEBODY SET BODY = :B WHERE BODYID = :ID"),
                     {{QStringLiteral("B"), changed}, {QStringLiteral("ID"), LoadedFile}});
    w.admin->commit();
    QCOMPARE(fetch(), original);
    w.admin->execute(QStringLiteral("UPDATE &schema.FILEBODY SET CRC32 = '10FEDCBA' WHERE BODYID = :ID"),
                     {{QStringLiteral("ID"), LoadedFile}});
    w.admin->commit();
    QCOMPARE(fetch(), changed);

    KivTask other(w.env, QString::number(BigEndianTerminal));
    KivTask mine(w.env, reg);
    const int id = mine.GetTaskList(reg, AppName, QString()).split('#').first().toInt();
    QVERIFY_THROWS_EXCEPTION(com::AccessError, other.GetFileBody(id, LoadedFile));
}

void tst_KivTask::bodyCacheKeepsTheRecentlyUsed()
{
    BodyCache cache(400);
    const auto bytes = [](char c, int n = 100) { return QByteArray(n, c); };
    for (char c : {'a', 'b', 'c', 'd'})
        cache.insert(QString(QLatin1Char(c)), QStringLiteral("CRC"), bytes(c));
    QCOMPARE(cache.find(QStringLiteral("a"), 100, QStringLiteral("crc")), bytes('a'));
    QVERIFY(cache.find(QStringLiteral("a"), 99, QStringLiteral("CRC")).isNull());
    QVERIFY(cache.find(QStringLiteral("a"), 100, QStringLiteral("CRD")).isNull());
    cache.insert(QStringLiteral("e"), QStringLiteral("CRC"), bytes('e'));
    QVERIFY(cache.find(QStringLiteral("b"), 100, QStringLiteral("CRC")).isNull());
    for (char c : {'a', 'c', 'd', 'e'})
        QCOMPARE(cache.find(QString(QLatin1Char(c)), 100, QStringLiteral("CRC")), bytes(c));
    // More than a quarter of the capacity is not kept, and pushes nothing out.
    cache.insert(QStringLiteral("f"), QStringLiteral("CRC"), bytes('f', 101));
    QVERIFY(cache.find(QStringLiteral("f"), 101, QStringLiteral("CRC")).isNull());
    QCOMPARE(cache.find(QStringLiteral("a"), 100, QStringLiteral("CRC")), bytes('a'));
}

// The cache serves a body from the moment it is given, and soon holds a copy of its own:
// the memory of the caller's bytes goes with the caller's last use of them.
void tst_KivTask::bodyCacheLetsGoOfTheCallersBytes()
{
    BodyCache cache;
    const QByteArray given(1 << 20, 'x');
    cache.insert(QStringLiteral("k"), QStringLiteral("CRC"), given);
    QCOMPARE(cache.find(QStringLiteral("k"), given.size(), QStringLiteral("CRC")), given);
    cache.waitForCopies();
    const QByteArray kept = cache.find(QStringLiteral("k"), given.size(), QStringLiteral("CRC"));
    QCOMPARE(kept, given);
    QVERIFY(kept.constData() != given.constData());
}

// However many objects there are, they share the pool's sessions: on the server engine
// the load server's login never holds more connections than the pool has, so an
// administrator still logs in; and every object, used from many threads, keeps working.
void tst_KivTask::objectsShareTheSessionPool()
{
    QFETCH(QString, engine);
    World w(engine, 3);
    KIV_REQUIRE_SERVER(w.server);
    constexpr int PoolSize = 3;
    constexpr int Objects = 24;
    constexpr int Threads = 8;
    constexpr int Rounds = 3;
    w.env.sessions = std::make_shared<SessionPool>(PoolSize);
    std::vector<std::unique_ptr<KivTask>> tasks;
    for (int i = 0; i < Objects; ++i)
        tasks.push_back(w.task());

    std::mutex failuresMutex;
    QStringList failures;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            for (int round = 0; round < Rounds; ++round) {
                for (int i = t; i < Objects; i += Threads) {
                    const QString reg = QString::number(i % 2 ? Terminal : BigEndianTerminal);
                    try {
                        tasks[i]->TestConnect();
                        if (tasks[i]->GetTaskListSize(reg, AppName, QString()) <= 0)
                            throw com::CallError(QStringLiteral("object %1: no task list for %2").arg(i).arg(reg));
                    } catch (const com::CallError &e) {
                        std::lock_guard lock(failuresMutex);
                        failures << e.message();
                    }
                }
            }
        }));
        threads.back()->start();
    }
    const bool server = engine == QLatin1String("postgres");
    const std::unique_ptr<db::Session> owner = server ? w.server.connectOwner() : nullptr;
    int most = 0;
    auto count = [&] {
        most = qMax(most, owner->singleValue(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = :U"),
                                             {{QStringLiteral("U"), w.server.loadServerUser().toLower()}})
                              .toInt());
        owner->rollback(); // the next count reads the activity anew
    };
    for (const auto &t : threads) {
        // While they work, the server engine counts the load server's connections.
        while (server && !t->isFinished())
            count();
        QVERIFY(t->wait(120000));
    }
    // The pool keeps its sessions logged in after the work.
    if (server)
        count();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    if (server) {
        QVERIFY(most > 0);
        QVERIFY2(most <= PoolSize, qPrintable(QStringLiteral("%1 connections for a pool of %2").arg(most).arg(PoolSize)));
    }
    QVERIFY(w.server.connectAdmin()->isConnected());
    QVERIFY(w.todaysLog().contains(QStringLiteral("{Connect} - Connected = True")));
}

// With every session of the pool busy past the wait, a call fails saying so, and the
// pool serves again once a session is free.
void tst_KivTask::busyPoolFailsClearly()
{
    World w(QStringLiteral("sqlite"));
    KIV_REQUIRE_SERVER(w.server);
    SessionPool pool(1, 1);
    const SessionPool::Login login{w.server.server(), w.env.dbUser, w.env.dbPassword, w.server.schema()};
    std::optional<HeldSession> held(std::in_place, pool, login);
    QString refusal;
    try {
        pool.run(login, [](db::Session &) {});
    } catch (const DatabaseFailure &e) {
        refusal = e.message();
    }
    QVERIFY(held->release());
    QVERIFY2(refusal.contains(QStringLiteral("database sessions")), qPrintable(refusal));
    QString user;
    pool.run(login, [&](db::Session &s) { user = s.userName(); });
    QCOMPARE(user, w.env.dbUser.toUpper());
}

void tst_KivTask::spreadWorkTakesFreeSessions_data()
{
    QTest::addColumn<int>("poolSize");
    QTest::addColumn<bool>("oneHeld");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("one session") << 1 << false << false;
    QTest::newRow("sessions free") << 3 << false << true;
    QTest::newRow("the other session held") << 2 << true << false;
}

// Works spread over the pool run at once on sessions of their own where sessions are
// free, else one after the other on one; a failing work does not keep the others from
// running, and its failure reaches the caller.
void tst_KivTask::spreadWorkTakesFreeSessions()
{
    QFETCH(int, poolSize);
    QFETCH(bool, oneHeld);
    QFETCH(bool, atOnce);
    World w(QStringLiteral("sqlite"));
    KIV_REQUIRE_SERVER(w.server);
    SessionPool pool(poolSize, 5);
    const SessionPool::Login login{w.server.server(), w.env.dbUser, w.env.dbPassword, w.server.schema()};
    std::optional<HeldSession> held;
    if (oneHeld)
        held.emplace(pool, login);
    std::mutex mutex;
    QList<QThread *> threads;
    QStringList order;
    QSemaphore met[2];
    const auto work = [&](int i) {
        return [&, i](db::Session &session) {
            if (!session.isConnected())
                throw std::runtime_error("the session is not logged in");
            {
                std::lock_guard lock(mutex);
                threads << QThread::currentThread();
                order << QString::number(i);
            }
            // Works running at once meet: each waits for the other.
            if (atOnce) {
                met[i].release();
                if (!met[1 - i].tryAcquire(1, 5000))
                    throw std::runtime_error("the other work did not run at the same time");
            }
        };
    };
    pool.runSpread(login, {work(0), work(1)});
    QCOMPARE(threads.size(), 2);
    QCOMPARE(threads.at(0) != threads.at(1), atOnce);
    if (!atOnce)
        QCOMPARE(order, QStringList({QStringLiteral("0"), QStringLiteral("1")}));

    bool ran = false;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             pool.runSpread(login, {[](db::Session &) { throw std::runtime_error("the first work failed"); },
                                                    [&](db::Session &) { ran = true; }}));
    QVERIFY(ran);
    if (held)
        QVERIFY(held->release());
}

// An operator deletes the configuration and has not yet saved (the deletion's rows are
// locked, on the embedded engine the only write lock is held) for longer than the
// database waits for a lock. Meanwhile one agent stores a status and another has its
// task list made. Neither fails: the server answers "busy, nothing done" and the agent's
// proxy asks again until the operator cancels; then the status is stored and the list is
// made, once each.
void tst_KivTask::operatorsOpenChangeFailsNoAgent()
{
    QFETCH(QString, engine);
    World w(engine, 3);
    KIV_REQUIRE_SERVER(w.server);
    kivtest::AgentServer objects(w.server, w.exeDir.path());
    const QUrl url = objects.url();
    const QString first = objects.issue(Terminal);
    const QString second = objects.issue(BigEndianTerminal);
    std::unique_ptr<com::KivTaskProxy> firstAgent = std::make_unique<com::KivTaskProxy>(url, first);
    const int paramId = firstAgent->GetTaskList(QString::number(Terminal), AppName, QString())
                            .split('\n').at(1).split('#').first().toInt();
    QVERIFY(firstAgent->GetTaskSize(paramId) > 0);
    const QString document = w.path(QStringLiteral("TaskData/TaskData_%1.xml").arg(paramId));
    QVERIFY(QFile::exists(document));

    const std::unique_ptr<db::Session> op = w.server.connectOperator();
    db::StoredProc::call(*op, w.server.schema() + QStringLiteral(".PCK_TERMINALCONFIG.P_DELCONFIG"),
                         QVariantMap{{QStringLiteral("ACONFIG"), Config}});
    const int busyBefore = w.todaysLog().count(QStringLiteral("ORA-00054"));

    QString failures;
    std::mutex failuresMutex;
    int secondListSize = 0;
    auto agent = [&](std::function<void()> calls) {
        return QThread::create([&, calls] {
            try {
                calls();
            } catch (const com::CallError &e) {
                std::lock_guard lock(failuresMutex);
                failures += e.message() + QLatin1Char('\n');
            }
        });
    };
    std::unique_ptr<QThread> storing(agent([&] {
        // The proxy belongs to the thread that calls it.
        com::KivTaskProxy proxy(url, first);
        proxy.SetTaskStatus(paramId, 1, QByteArray());
    }));
    std::unique_ptr<QThread> listing(agent([&] {
        com::KivTaskProxy proxy(url, second);
        secondListSize = proxy.GetTaskListSize(QString::number(BigEndianTerminal), AppName, QString());
    }));
    storing->start();
    listing->start();
    // Both agents' writes wait out the database's lock wait and are answered busy.
    QTRY_VERIFY_WITH_TIMEOUT(w.todaysLog().count(QStringLiteral("ORA-00054")) >= busyBefore + 2, 60000);
    QVERIFY(storing->isRunning() && listing->isRunning());
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE IS NOT NULL")), 0);
    op->rollback();

    QVERIFY(storing->wait(60000));
    QVERIFY(listing->wait(60000));
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
    QCOMPARE(w.count(QStringLiteral("SELECT TASKSTATE FROM &schema.KIVTASK WHERE TASKID = %1").arg(paramId)), 1);
    QVERIFY(!QFile::exists(document));
    QVERIFY(secondListSize > 0);
    QCOMPARE(w.count(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TERMINALID = %1").arg(BigEndianTerminal)), 2);
}

QTEST_GUILESS_MAIN(tst_KivTask)
#include "tst_kivtask.moc"
