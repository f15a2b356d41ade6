// The object server and the client proxy together: every operation's arguments and
// results across the wire, "no data" answers, failed calls, the agent key, the worker
// thread of each object, and releasing objects.

#include "callerror.h"
#include "ikivtask.h"
#include "kivtaskproxy.h"
#include "objectserver.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

#include <mutex>

namespace {

// What the fake objects saw, shared with the test.
struct Journal
{
    std::mutex mutex;
    QStringList calls;
    QList<QThread *> threads;
    int destroyed = 0;

    void note(const QString &call)
    {
        std::lock_guard lock(mutex);
        calls << call;
        threads << QThread::currentThread();
    }
};

// A task object whose answers are computed from its arguments.
class FakeTask : public com::IKivTaskWithSoft
{
public:
    FakeTask(Journal &journal, std::function<void()> releaseSelf) : m_journal(journal), m_release(std::move(releaseSelf))
    {
        m_journal.note(QStringLiteral("create"));
    }
    ~FakeTask() override
    {
        m_journal.note(QStringLiteral("destroy"));
        std::lock_guard lock(m_journal.mutex);
        ++m_journal.destroyed;
    }

    void Connect() override { m_journal.note(QStringLiteral("Connect")); }
    void Disconnect() override
    {
        m_journal.note(QStringLiteral("Disconnect"));
        m_release();
    }
    int GetTaskSize(int ID) override { return ID * 2; }
    QByteArray GetTaskData(int ID) override { return ID == 0 ? QByteArray() : QByteArray(ID, 'x'); }
    int GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer) override
    {
        if (RegID == QLatin1String("bad"))
            throw com::CallError(QStringLiteral("FakeTask: not a number"));
        return int((RegID + AppName + AppVer).size());
    }
    QByteArray GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer) override
    {
        return (RegID + QLatin1Char('|') + AppName + QLatin1Char('|') + AppVer).toUtf8();
    }
    void SetTaskStatus(int ID, int Status, const QByteArray &StatusFile) override
    {
        m_journal.note(QStringLiteral("SetTaskStatus %1 %2 %3").arg(ID).arg(Status).arg(
            StatusFile.isNull() ? QStringLiteral("null") : QString::fromLatin1(StatusFile.toHex())));
    }
    QByteArray GetXMLTaskList(const QByteArray &TerminalFileID) override { return TerminalFileID; }
    void TestConnect() override { m_journal.note(QStringLiteral("TestConnect")); }
    QString KivLoadServerVersion() override { return QStringLiteral("3.2"); }
    QByteArray GetFileBody(int TaskID, int FileID) override
    {
        QByteArray body;
        for (int i = 0; i < FileID; ++i)
            body.append(char((i + TaskID) & 0xFF));
        return FileID == 0 ? QByteArray() : body;
    }
    int GetFileBodySize(int TaskID, int FileID) override { return TaskID + FileID; }

private:
    Journal &m_journal;
    std::function<void()> m_release;
};

const QString Key = QStringLiteral("secret-key");

} // namespace

class tst_ObjectServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void operationsRoundTrip();
    void bytesAcrossTheWire_data();
    void bytesAcrossTheWire();
    void failedCallReachesTheCaller();
    void agentKey_data();
    void agentKey();
    void noServerWithoutKey();
    void eachObjectHasItsThread();
    void releasedObjectIsGone();
    void objectMayEndItself();
    void idleObjectsAreReleased();
    void tlsWhenConfigured();
    void tlsFilesMustBeReadable();

private:
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port())); }
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<com::ObjectServer> m_server;
};

void tst_ObjectServer::init()
{
    m_journal = std::make_unique<Journal>();
    Journal *journal = m_journal.get();
    m_server = std::make_unique<com::ObjectServer>([journal](std::function<void()> release) {
        return std::make_unique<FakeTask>(*journal, std::move(release));
    });
    com::ObjectServerSettings settings;
    settings.agentKey = Key;
    settings.idleSeconds = 0;
    m_server->listen(settings);
}

void tst_ObjectServer::cleanup()
{
    m_server.reset();
    m_journal.reset();
}

void tst_ObjectServer::operationsRoundTrip()
{
    com::KivTaskProxy task(url(), Key);
    QCOMPARE(m_server->objectCount(), 1);
    task.Connect();
    task.TestConnect();
    QCOMPARE(task.GetTaskSize(21), 42);
    QCOMPARE(task.GetTaskListSize(QStringLiteral("1001"), QStringLiteral("Кив"), QStringLiteral("1.0")), 10);
    QCOMPARE(task.GetTaskList(QStringLiteral("1001"), QStringLiteral("Кив"), QStringLiteral("1.0")),
             QStringLiteral("1001|Кив|1.0").toUtf8());
    QCOMPARE(task.KivLoadServerVersion(), QStringLiteral("3.2"));
    QCOMPARE(task.GetFileBodySize(3, 4), 7);
    task.SetTaskStatus(5, 6, QByteArrayLiteral("\x01\xff"));
    task.SetTaskStatus(5, 7, QByteArray());
    QVERIFY(m_journal->calls.contains(QStringLiteral("SetTaskStatus 5 6 01ff")));
    QVERIFY(m_journal->calls.contains(QStringLiteral("SetTaskStatus 5 7 null")));
    QVERIFY(m_journal->calls.contains(QStringLiteral("TestConnect")));
}

void tst_ObjectServer::bytesAcrossTheWire_data()
{
    QTest::addColumn<int>("taskId");
    QTest::addColumn<int>("fileId");
    QTest::newRow("no data") << 0 << 0;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("every byte value") << 3 << 256;
    QTest::newRow("a megabyte") << 9 << (1 << 20);
}

void tst_ObjectServer::bytesAcrossTheWire()
{
    QFETCH(int, taskId);
    QFETCH(int, fileId);
    com::KivTaskProxy task(url(), Key);
    FakeTask reference(*m_journal, [] {});
    const QByteArray expected = reference.GetFileBody(taskId, fileId);
    const QByteArray body = task.GetFileBody(taskId, fileId);
    QCOMPARE(body.isNull(), expected.isNull());
    QCOMPARE(body, expected);
    QCOMPARE(task.GetXMLTaskList(expected), expected);
    QCOMPARE(task.GetTaskData(taskId).isNull(), taskId == 0);
}

void tst_ObjectServer::failedCallReachesTheCaller()
{
    com::KivTaskProxy task(url(), Key);
    try {
        task.GetTaskListSize(QStringLiteral("bad"), QString(), QString());
        QFAIL("no CallError");
    } catch (const com::CallError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("FakeTask: not a number")), qPrintable(e.message()));
    }
    // The object goes on working.
    QCOMPARE(task.GetTaskSize(2), 4);
}

void tst_ObjectServer::agentKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("wrong") << QStringLiteral("secret-kez");
    QTest::newRow("prefix") << QStringLiteral("secret");
    QTest::newRow("empty") << QString();
}

void tst_ObjectServer::agentKey()
{
    QFETCH(QString, key);
    QVERIFY_THROWS_EXCEPTION(com::CallError, com::KivTaskProxy(url(), key));
    QCOMPARE(m_server->objectCount(), 0);
}

void tst_ObjectServer::noServerWithoutKey()
{
    com::ObjectServer server([](std::function<void()>) { return std::unique_ptr<com::IKivTaskWithSoft>(); });
    QVERIFY_THROWS_EXCEPTION(com::CallError, server.listen(com::ObjectServerSettings()));
}

void tst_ObjectServer::eachObjectHasItsThread()
{
    {
        com::KivTaskProxy a(url(), Key);
        com::KivTaskProxy b(url(), Key);
        a.Connect();
        b.Connect();
        a.TestConnect();
    }
    QTRY_COMPARE(m_journal->destroyed, 2);
    std::lock_guard lock(m_journal->mutex);
    // Calls: create a, create b, Connect a, Connect b, TestConnect a, destroy a, destroy b.
    const int createA = int(m_journal->calls.indexOf(QStringLiteral("create")));
    const int createB = int(m_journal->calls.indexOf(QStringLiteral("create"), createA + 1));
    QThread *threadA = m_journal->threads.at(createA);
    QThread *threadB = m_journal->threads.at(createB);
    QVERIFY(threadA != threadB);
    QVERIFY(threadA != QThread::currentThread());
    QCOMPARE(m_journal->threads.at(m_journal->calls.indexOf(QStringLiteral("TestConnect"))), threadA);
    QCOMPARE(m_journal->threads.count(threadA), 4);
    QCOMPARE(m_journal->threads.count(threadB), 3);
}

void tst_ObjectServer::releasedObjectIsGone()
{
    com::KivTaskProxy task(url(), Key);
    m_server->releaseObject(task.objectId());
    QCOMPARE(m_server->objectCount(), 0);
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetTaskSize(1));
    QTRY_COMPARE(m_journal->destroyed, 1);
}

void tst_ObjectServer::objectMayEndItself()
{
    com::KivTaskProxy ending(url(), Key);
    com::KivTaskProxy other(url(), Key);
    ending.Disconnect();
    QTRY_COMPARE(m_server->objectCount(), 1);
    QVERIFY_THROWS_EXCEPTION(com::CallError, ending.GetTaskSize(1));
    QCOMPARE(other.GetTaskSize(1), 2);
}

void tst_ObjectServer::idleObjectsAreReleased()
{
    com::ObjectServer server([journal = m_journal.get()](std::function<void()> release) {
        return std::make_unique<FakeTask>(*journal, std::move(release));
    });
    com::ObjectServerSettings settings;
    settings.agentKey = Key;
    settings.idleSeconds = 1;
    server.listen(settings);
    com::KivTaskProxy task(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())), Key);
    server.releaseIdleObjects();
    QCOMPARE(server.objectCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(server.objectCount(), 0, 10000);
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetTaskSize(1));
}

// fixtures/server.pem and server.key: a self-signed certificate for 127.0.0.1, made for
// this test only.
void tst_ObjectServer::tlsWhenConfigured()
{
    const QString fixtures = QStringLiteral(KIV_CURRENT_SOURCE_DIR "/fixtures/");
    com::ObjectServer server([journal = m_journal.get()](std::function<void()> release) {
        return std::make_unique<FakeTask>(*journal, std::move(release));
    });
    com::ObjectServerSettings settings;
    settings.agentKey = Key;
    settings.tlsCertificate = fixtures + QStringLiteral("server.pem");
    settings.tlsKey = fixtures + QStringLiteral("server.key");
    server.listen(settings);
    QVERIFY(server.isTls());
    const QUrl url(QStringLiteral("https://127.0.0.1:%1").arg(server.port()));
    {
        com::KivTaskProxy task(url, Key, fixtures + QStringLiteral("server.pem"));
        QCOMPARE(task.GetTaskSize(5), 10);
    }
    // Without trusting the certificate the agent refuses to talk to the server.
    QVERIFY_THROWS_EXCEPTION(com::CallError, com::KivTaskProxy(url, Key));
    // Plain HTTP gets no answer from a TLS server.
    QVERIFY_THROWS_EXCEPTION(com::CallError,
                             com::KivTaskProxy(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())), Key,
                                               QString(), 3000));
}

void tst_ObjectServer::tlsFilesMustBeReadable()
{
    com::ObjectServer server([](std::function<void()>) { return std::unique_ptr<com::IKivTaskWithSoft>(); });
    com::ObjectServerSettings settings;
    settings.agentKey = Key;
    settings.tlsCertificate = QStringLiteral("/nonexistent/server.pem");
    settings.tlsKey = QStringLiteral("/nonexistent/server.key");
    QVERIFY_THROWS_EXCEPTION(com::CallError, server.listen(settings));
}

QTEST_GUILESS_MAIN(tst_ObjectServer)
#include "tst_objectserver.moc"
