// A download agent's whole cycle over HTTP, through the client proxy, against task
// objects of the load server on both engines.

#include "agentcycle.h"
#include "agentserver.h"
#include "callerror.h"
#include "crc32.h"
#include "kivtaskproxy.h"
#include "loadserverfixture.h"
#include "schemainstaller.h"
#include "registry.h"
#include "testserver.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

using namespace lsfixture;

class tst_KivAgent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void cleanup() { win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString()); }
    void parseLists_data();
    void parseLists();
    void wholeCycle_data();
    void wholeCycle();
    void credentialProblemIsNamed_data();
    void credentialProblemIsNamed();
};

void tst_KivAgent::parseLists_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("xml");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lines") << QByteArray("12#2\r\n13#1\r\n") << false << "12:2 13:1";
    QTest::newRow("empty") << QByteArray() << false << "";
    QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<tasklist terminal=\"5\">\r\n"
                                       "<task ID=\"7\" type=\"2\"/>\r\n<task ID=\"8\" type=\"1\"/>\r\n</tasklist>")
                         << true << "7:2 8:1";
    QTest::newRow("xml without tasks") << QByteArray("<tasklist terminal=\"0\">\r\n</tasklist>") << true << "";
}

void tst_KivAgent::parseLists()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, xml);
    QFETCH(QString, expected);
    QStringList got;
    for (const AgentTask &t : xml ? parseXmlTaskList(list) : parseTaskList(list))
        got << QStringLiteral("%1:%2").arg(t.id).arg(t.type);
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

void tst_KivAgent::wholeCycle_data()
{
    QTest::addColumn<bool>("xml");
    kivtest::addEngineColumn();
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + QStringLiteral(":task list"))) << false << e;
        QTest::newRow(qPrintable(e + QStringLiteral(":xml task list"))) << true << e;
    }
}

void tst_KivAgent::wholeCycle()
{
    QFETCH(bool, xml);
    QFETCH(QString, engine);
    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto admin = server.connectAdmin();
    fill(*admin, 3);
    for (int id : {LoadedFile, NotLoadedFile}) {
        admin->execute(QStringLiteral("UPDATE &schema.FILEBODY SET CRC32 = :CRC WHERE BODYID = :ID"),
                       {{QStringLiteral("CRC"), rtl::Crc32::textOf(fileBody(id))}, {QStringLiteral("ID"), id}});
    }
    admin->execute(QStringLiteral("UPDATE &schema.FILEBODY SET CRC32 = '00000000' WHERE BODYID = %1").arg(EmptyFile));
    admin->commit();
    kivtest::AgentServer objects(server, exeDir.path());
    const QUrl url = objects.url();
    const QString credential = objects.issue(Terminal);

    AgentOptions options;
    options.regId = QString::number(Terminal);
    options.appName = AppName;
    options.appVer = QStringLiteral("1.0");
    options.xmlTaskList = xml;
    options.status = 3;
    AgentReport first;
    {
        com::KivTaskProxy proxy(url, credential);
        first = runAgentCycle(proxy, options);
    }
    QVERIFY2(first.problems.isEmpty(), qPrintable(first.problems.join(QLatin1Char('\n'))));
    QCOMPARE(first.serverVersion, QStringLiteral("3.2"));
    QCOMPARE(first.tasks.size(), 2);
    QCOMPARE(first.tasks.at(0).type, 2);
    QCOMPARE(first.tasks.at(0).files.size(), 2); // the file not loaded by agents is not listed
    QCOMPARE(first.tasks.at(1).type, 1);
    QVERIFY(first.tasks.at(1).document.contains("<value>42</value>"));
    QCOMPARE(admin->singleValue(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALID = 1001")).toInt(), 1);
    QCOMPARE(admin->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE = 3")).toInt(), 2);
    QVERIFY(QDir(QDir(exeDir.path()).filePath(QStringLiteral("TaskData"))).isEmpty());
    QVERIFY(QDir(QDir(exeDir.path()).filePath(QStringLiteral("FilesData"))).isEmpty());

    // The next agent gets the cached document, even though the value changed since.
    admin->execute(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = '43'"));
    admin->commit();
    com::KivTaskProxy proxy(url, credential);
    const AgentReport second = runAgentCycle(proxy, options);
    QCOMPARE(second.tasks.size(), 2);
    QCOMPARE(second.tasks.at(1).document, first.tasks.at(1).document);

    // Another terminal's credential reaches none of this terminal's tasks or bodies.
    com::KivTaskProxy other(url, objects.issue(BigEndianTerminal));
    const auto refusal = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const com::CallError &e) {
            return e.message();
        }
        return QString();
    };
    const int softId = second.tasks.at(0).id;
    for (const QString &message : {refusal([&] { other.GetTaskListSize(options.regId, AppName, options.appVer); }),
                                   refusal([&] { other.GetTaskData(softId); }),
                                   refusal([&] { other.GetFileBody(softId, LoadedFile); }),
                                   refusal([&] { other.SetTaskStatus(second.tasks.at(1).id, 9, QByteArray()); })})
        QVERIFY2(message.contains(QStringLiteral("answered 403")), qPrintable(message));
    // A revoked credential is refused from then on.
    objects.revoke(Terminal);
    QVERIFY_THROWS_EXCEPTION(com::CallError, com::KivTaskProxy(url, credential));
    QVERIFY_THROWS_EXCEPTION(com::CallError, proxy.GetTaskSize(softId));
    QCOMPARE(admin->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE = 9")).toInt(), 0);
}

void tst_KivAgent::credentialProblemIsNamed_data()
{
    QTest::addColumn<QString>("keyFile"); // under the test's folder; empty: none given
    QTest::addColumn<QByteArray>("content"); // written to it; null: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << "missing.key" << QByteArray() << "cannot read the credential file %1";
    QTest::newRow("empty file") << "empty.key" << QByteArray("\n") << "the credential file %1 is empty";
    QTest::newRow("neither file nor setting") << "" << QByteArray() << "no credential (set KIV_AGENT_KEY or give --key-file)";
}

// The program says what is wrong with the credential it was given, naming its file.
void tst_KivAgent::credentialProblemIsNamed()
{
    QFETCH(QString, keyFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = keyFile.isEmpty() ? QString() : QDir(dir.path()).filePath(keyFile);
    if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QProcess agent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KIV_AGENT_KEY"));
    agent.setProcessEnvironment(env);
    QStringList args{QStringLiteral("--regid"), QStringLiteral("1"), QStringLiteral("--app"), QStringLiteral("Demo")};
    if (!path.isEmpty())
        args << QStringLiteral("--key-file") << path;
    agent.start(QStringLiteral(KIV_BIN_DIR "/kivagent"), args);
    QVERIFY(agent.waitForFinished(30000));
    QCOMPARE(agent.exitCode(), 2);
    const QString said = QString::fromUtf8(agent.readAllStandardError());
    QVERIFY2(said.contains(message.contains(u'%') ? message.arg(path) : message), qPrintable(said));
}

QTEST_GUILESS_MAIN(tst_KivAgent)
#include "tst_kivagent.moc"
