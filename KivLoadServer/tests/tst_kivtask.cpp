// The task object against a real schema on both engines: task lists, XML task lists,
// task documents from the export and from the cache, file bodies, statuses, and the
// working files each operation leaves or removes.

#include "callerror.h"
#include "kivtask.h"
#include "loadserverfixture.h"
#include "schemainstaller.h"
#include "registry.h"
#include "registrykey.h"
#include "storedproc.h"
#include "testserver.h"
#include "textcodec.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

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
        env.dbUser = server.adminUser();
        env.dbPassword = server.adminPassword();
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

QByteArray reply(const QString &terminal, const QStringList &tasks)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"),
                      QStringLiteral("<tasklist terminal=\"%1\">").arg(terminal)};
    for (const QString &t : tasks)
        lines << t;
    lines << QStringLiteral("</tasklist>");
    return lines.join(QStringLiteral("\r\n")).toLatin1();
}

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
    void newObjectClearsListsAndBodies_data() { kivtest::addEngineRows(); }
    void newObjectClearsListsAndBodies();
    void versionAndConnection_data() { kivtest::addEngineRows(); }
    void versionAndConnection();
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
    // The status of a task that does not exist fails in the database, not for the agent.
    task->SetTaskStatus(987654, 1, QByteArray());
    QVERIFY(w.todaysLog().contains(QStringLiteral("(SetTaskStatus) [ERROR[")));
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

QTEST_GUILESS_MAIN(tst_KivTask)
#include "tst_kivtask.moc"
