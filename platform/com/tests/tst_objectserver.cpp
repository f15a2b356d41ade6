// The object server and the client proxy together: every operation's arguments and
// results across the wire, "no data" answers, failed calls, the agents' credentials and
// whose objects they reach, limits checked before a body is read, the worker thread of
// each object, work beside an answer, and releasing objects.

#include "besideanswer.h"
#include "callerror.h"
#include "ikivtask.h"
#include "kivtaskproxy.h"
#include "objectserver.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// What the fake objects saw, shared with the test.
struct Journal
{
    std::mutex mutex;
    QStringList calls;
    QList<QThread *> threads;
    QStringList owners;
    int destroyed = 0;
    QSemaphore besideGo; // one permit per work beside an answer allowed to go on
    std::function<void()> onDestroy; // runs on the object's thread as an object dies

    void note(const QString &call)
    {
        std::lock_guard lock(mutex);
        calls << call;
        threads << QThread::currentThread();
    }
};

// The body FakeTask answers: FileID bytes counting up from TaskID; no data for FileID 0.
QByteArray fakeBody(int taskId, int fileId)
{
    QByteArray body;
    for (int i = 0; i < fileId; ++i)
        body.append(char((i + taskId) & 0xFF));
    return fileId == 0 ? QByteArray() : body;
}

// GetFileBody of these tasks hands work to BesideAnswer, which ends well or throws.
constexpr int BesideDone = 70;
constexpr int BesideFails = 71;
// GetFileBody of these tasks opens its answer's body and fills it beside the answer: its
// first quarter and its second half at once, the second quarter once the test lets the
// work go on, or never.
constexpr int Streamed = 72;
constexpr int StreamedShort = 73;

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
        if (m_journal.onDestroy)
            m_journal.onDestroy();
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
        if (TaskID == BesideDone || TaskID == BesideFails) {
            com::BesideAnswer::run([this, fails = TaskID == BesideFails] {
                m_journal.besideGo.acquire();
                m_journal.note(QStringLiteral("beside"));
                if (fails)
                    throw com::CallError(QStringLiteral("FakeTask: the work beside failed"));
            });
        }
        if (TaskID == Streamed || TaskID == StreamedShort) {
            const QByteArray body = fakeBody(TaskID, FileID);
            const std::shared_ptr<com::AnswerBody> answer = com::AnswerBody::open(body.size());
            com::BesideAnswer::run([this, answer, body, whole = TaskID == Streamed] {
                const qsizetype quarter = body.size() / 4;
                answer->write(0, body.constData(), quarter);
                answer->write(2 * quarter, body.constData() + 2 * quarter, body.size() - 2 * quarter);
                if (!whole)
                    return;
                m_journal.besideGo.acquire();
                m_journal.note(QStringLiteral("beside"));
                answer->write(quarter, body.constData() + quarter, quarter);
            });
            return answer->isSent() ? QByteArray() : answer->bytes();
        }
        return fakeBody(TaskID, FileID);
    }
    int GetFileBodySize(int TaskID, int FileID) override { return TaskID + FileID; }

private:
    Journal &m_journal;
    std::function<void()> m_release;
};

const QString Key = QStringLiteral("secret-key");
const QString OtherKey = QStringLiteral("other-key");

// Two agents, each with its own credential.
com::ObjectServerSettings twoAgents()
{
    com::ObjectServerSettings settings;
    settings.authenticate = [](const QByteArray &credential) {
        if (credential == Key.toUtf8())
            return QStringLiteral("agent-1");
        if (credential == OtherKey.toUtf8())
            return QStringLiteral("agent-2");
        return QString();
    };
    settings.idleSeconds = 0;
    return settings;
}

// Sends raw request bytes and returns what the server answered until it closed the
// connection or waitMs passed.
QByteArray rawExchange(quint16 port, const QByteArray &request, int waitMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(waitMs))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(waitMs);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(100))
            answer += socket.readAll();
        if (answer.contains("\r\n\r\n") && answer.contains("{") && answer.endsWith("}"))
            break;
    }
    return answer + socket.readAll();
}

// Asks object objectId for the body of size bytes of task taskId over a raw connection.
bool requestBody(QTcpSocket &socket, quint16 port, const QString &objectId, int taskId, int size)
{
    const QByteArray args = QByteArrayLiteral("{\"TaskID\":%1,\"FileID\":%2}").replace("%1", QByteArray::number(taskId))
                                .replace("%2", QByteArray::number(size));
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write("POST /KivTask/" + objectId.toUtf8() + "/GetFileBody HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: "
                 + Key.toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(args.size()) + "\r\n\r\n" + args);
    return true;
}

// Reads an answer into *answer until its headers and bodyBytes bytes of its body are in,
// or 20 s pass; returns where the body starts, -1 when the headers did not come.
qsizetype readAnswer(QTcpSocket &socket, qsizetype bodyBytes, QByteArray *answer)
{
    qsizetype headerEnd = -1;
    QDeadlineTimer deadline(20000);
    while ((headerEnd < 0 || answer->size() - headerEnd < bodyBytes) && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(100))
            *answer += socket.readAll();
        if (headerEnd < 0 && answer->contains("\r\n\r\n"))
            headerEnd = answer->indexOf("\r\n\r\n") + 4;
    }
    return headerEnd;
}

// Asks the object for a body of size bytes that its work fills beside the answer, and
// reads the quarter the work puts at once; returns as readAnswer.
qsizetype startStreamedBody(QTcpSocket &socket, quint16 port, const QString &objectId, int size, QByteArray *answer)
{
    if (!requestBody(socket, port, objectId, Streamed, size))
        return -1;
    return readAnswer(socket, size / 4, answer);
}

// A client on a plain socket, which any thread may use while the test's thread waits.
class PlainClient
{
public:
    explicit PlainClient(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~PlainClient() { ::close(m_fd); }
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    bool isConnected() const { return m_connected; }
    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // True when there are bytes to read, or the server closed the connection.
    bool readable(int waitMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, waitMs) > 0;
    }
    // What the server sends until it closes the connection or waitMs pass, or until a
    // whole answer with a JSON body is in when untilAnswer is set.
    QByteArray receive(int waitMs, bool untilAnswer = false)
    {
        QByteArray received;
        QDeadlineTimer deadline(waitMs);
        char buffer[4096];
        while (readable(int(deadline.remainingTime()))) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, qsizetype(n));
            if (untilAnswer && received.contains("\r\n\r\n") && received.endsWith('}'))
                break;
        }
        return received;
    }

private:
    int m_fd;
    bool m_connected = false;
};

// A raw request that makes an object for the agent of Key.
const QByteArray RawCreate = "POST /KivTask HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\nContent-Length: 0\r\n\r\n";

QUrl urlOf(const com::ObjectServer &server)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
}

com::ObjectServer::Factory fakeFactory(Journal &journal)
{
    return [&journal](const QString &, std::function<void()> release) {
        return std::make_unique<FakeTask>(journal, std::move(release));
    };
}

void waitFor(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
}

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
    void credential_data();
    void credential();
    void noServerWithoutCredentials();
    void anotherAgentsObjectIsRefused();
    void objectLimits();
    void agentAtItsLimitReplacesItsOldest();
    void busyAgentAtItsLimitIsToldToComeBack();
    void refusedBeforeTheBody_data();
    void refusedBeforeTheBody();
    void silentConnectionIsClosed();
    void floodFromOneAddressLeavesAgentsServed();
    void slowHeaderIsCutAtItsDeadline_data();
    void slowHeaderIsCutAtItsDeadline();
    void fileBodyTravelsRaw();
    void answerWaitsForTheWorkBeside_data();
    void answerWaitsForTheWorkBeside();
    void bodyFilledBesideTheAnswer_data() { failedWorkBesideFailsTheCall_data(); }
    void answerBodyTakesEachByteOnce_data();
    void answerBodyTakesEachByteOnce();
    void bodyFilledBesideTheAnswer();
    void callerGoneMidBody();
    void failedWorkBesideFailsTheCall_data();
    void failedWorkBesideFailsTheCall();
    void eachObjectHasItsThread();
    void releasedObjectIsGone();
    void objectMayEndItself();
    void idleObjectsAreReleased();
    void tlsWhenConfigured();
    void tlsFilesMustBeReadable();
    void stopWhileRequestsComeIn_data();
    void stopWhileRequestsComeIn();
    void stopWhileAnAnswerWaitsForItsBytes();

private:
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port())); }
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<com::ObjectServer> m_server;
};

void tst_ObjectServer::init()
{
    m_journal = std::make_unique<Journal>();
    Journal *journal = m_journal.get();
    m_server = std::make_unique<com::ObjectServer>([journal](const QString &owner, std::function<void()> release) {
        {
            std::lock_guard lock(journal->mutex);
            journal->owners << owner;
        }
        return std::make_unique<FakeTask>(*journal, std::move(release));
    });
    m_server->listen(twoAgents());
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

void tst_ObjectServer::credential_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("wrong") << QStringLiteral("secret-kez");
    QTest::newRow("prefix") << QStringLiteral("secret");
    QTest::newRow("empty") << QString();
}

void tst_ObjectServer::credential()
{
    QFETCH(QString, key);
    QVERIFY_THROWS_EXCEPTION(com::CallError, com::KivTaskProxy(url(), key));
    QCOMPARE(m_server->objectCount(), 0);
    // The single-credential check refuses the same texts.
    const auto single = com::ObjectServerSettings::singleCredential(Key.toUtf8(), QStringLiteral("a"));
    QCOMPARE(single(key.toUtf8()), QString());
    QCOMPARE(single(Key.toUtf8()), QStringLiteral("a"));
}

void tst_ObjectServer::noServerWithoutCredentials()
{
    com::ObjectServer server([](const QString &, std::function<void()>) { return std::unique_ptr<com::IKivTaskWithSoft>(); });
    QVERIFY_THROWS_EXCEPTION(com::CallError, server.listen(com::ObjectServerSettings()));
}

void tst_ObjectServer::anotherAgentsObjectIsRefused()
{
    com::KivTaskProxy mine(url(), Key);
    com::KivTaskProxy theirs(url(), OtherKey);
    QCOMPARE(m_journal->owners, QStringList({QStringLiteral("agent-1"), QStringLiteral("agent-2")}));
    QNetworkAccessManager network;
    const auto send = [&](const QByteArray &verb, const QString &path) {
        QNetworkRequest request(QUrl(url().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("X-Kiv-Agent-Key", OtherKey.toUtf8());
        QNetworkReply *reply = network.sendCustomRequest(request, verb, QByteArrayLiteral("{\"ID\":1}"));
        waitFor(reply);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    QCOMPARE(send("POST", QStringLiteral("/KivTask/%1/GetTaskSize").arg(mine.objectId())), 403);
    QCOMPARE(send("DELETE", QStringLiteral("/KivTask/%1").arg(mine.objectId())), 403);
    QCOMPARE(send("POST", QStringLiteral("/KivTask/%1/GetTaskSize").arg(theirs.objectId())), 200);
    QCOMPARE(m_server->objectCount(), 2);
    QCOMPARE(mine.GetTaskSize(4), 8);
}

void tst_ObjectServer::objectLimits()
{
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
    settings.maxObjects = 3;
    settings.maxObjectsPerAgent = 2;
    server.listen(settings);
    const QUrl at = urlOf(server);
    com::KivTaskProxy a1(at, Key);
    com::KivTaskProxy b1(at, OtherKey);
    com::KivTaskProxy b2(at, OtherKey);
    // The server is full: the agent is told to come back, and its proxy gives up only
    // when its own time is spent.
    QVERIFY(rawExchange(server.port(), RawCreate).startsWith("HTTP/1.1 503"));
    try {
        com::KivTaskProxy extra(at, Key, QString(), 1500);
        QFAIL("an object beyond the server's limit was made");
    } catch (const com::CallError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("the server holds its limit of 3")), qPrintable(e.message()));
    }
    QCOMPARE(server.objectCount(), 3);
    // The objects held go on working, and a released one makes room.
    QCOMPARE(a1.GetTaskSize(1), 2);
    server.releaseObject(b2.objectId());
    com::KivTaskProxy a2(at, Key);
    QCOMPARE(a2.GetTaskSize(2), 4);
}

// Objects of an agent that crashed or gave up stay until they are idle long enough; the
// agent's next object takes the place of its oldest one that no call holds.
void tst_ObjectServer::agentAtItsLimitReplacesItsOldest()
{
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
    settings.maxObjectsPerAgent = 2;
    server.listen(settings);
    const QUrl at = urlOf(server);
    // Three agents of one terminal crash, each after making its object.
    QStringList abandoned;
    for (int i = 0; i < 3; ++i) {
        const QByteArray answer = rawExchange(server.port(), RawCreate);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        abandoned << QString::fromUtf8(answer.mid(answer.indexOf("\"id\":\"") + 6, 36));
        QTest::qWait(20); // distinct times of last use
    }
    com::KivTaskProxy other(at, OtherKey);
    QCOMPARE(server.objectCount(), 3);
    com::KivTaskProxy task(at, Key);
    QCOMPARE(task.GetTaskSize(3), 6);
    QCOMPARE(server.objectCount(), 3);
    const auto status = [&](const QString &id) {
        const QByteArray answer = rawExchange(server.port(), "POST /KivTask/" + id.toUtf8()
                                                                 + "/GetTaskSize HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: "
                                                                   "secret-key\r\nContent-Length: 8\r\n\r\n{\"ID\":1}");
        return answer.left(12);
    };
    // The two older were replaced in turn; the newest of the crashed ones and the other
    // agent's object stay.
    QCOMPARE(status(abandoned.at(0)), QByteArray("HTTP/1.1 404"));
    QCOMPARE(status(abandoned.at(1)), QByteArray("HTTP/1.1 404"));
    QCOMPARE(status(abandoned.at(2)), QByteArray("HTTP/1.1 200"));
    QCOMPARE(other.GetTaskSize(2), 4);
}

// An agent whose objects all run calls is told to come back, and its proxy does.
void tst_ObjectServer::busyAgentAtItsLimitIsToldToComeBack()
{
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
    settings.maxObjectsPerAgent = 1;
    server.listen(settings);
    const QUrl at = urlOf(server);
    com::KivTaskProxy busy(at, Key);
    QTcpSocket socket;
    QVERIFY(requestBody(socket, server.port(), busy.objectId(), BesideDone, 64));
    // All but its last byte go out while the call's work waits.
    QByteArray answer;
    QVERIFY(readAnswer(socket, 63, &answer) > 0);
    QVERIFY(rawExchange(server.port(), RawCreate).contains("Retry-After: 1"));
    QCOMPARE(server.objectCount(), 1);
    // The call ends while the proxy waits; its new object takes the idle one's place.
    QTimer::singleShot(1500, [this] { m_journal->besideGo.release(); });
    com::KivTaskProxy next(at, Key);
    QCOMPARE(next.GetTaskSize(4), 8);
    QCOMPARE(server.objectCount(), 1);
}

void tst_ObjectServer::refusedBeforeTheBody_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    // Each declares a body far larger than anything the server accepts and sends none
    // of it: the answer comes from the headers alone.
    const QByteArray huge = "Content-Length: 400000000\r\n\r\n";
    QTest::newRow("no credential") << QByteArray("POST /KivTask HTTP/1.1\r\nHost: x\r\n" + huge) << QByteArray("401");
    QTest::newRow("wrong credential")
        << QByteArray("POST /KivTask HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: nope\r\n" + huge) << QByteArray("401");
    QTest::newRow("too large to create")
        << QByteArray("POST /KivTask HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\n" + huge) << QByteArray("413");
    QTest::newRow("too large for the operation")
        << QByteArray("POST /KivTask/x/GetTaskSize HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\n"
                      "Content-Length: 5000\r\n\r\n")
        << QByteArray("413");
    QTest::newRow("no such operation")
        << QByteArray("POST /KivTask/x/Format HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\n" + huge)
        << QByteArray("404");
    QTest::newRow("wrong method") << QByteArray("GET /KivTask HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArray("405");
}

void tst_ObjectServer::refusedBeforeTheBody()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    const QByteArray answer = rawExchange(m_server->port(), request);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status), answer.constData());
    QCOMPARE(m_server->objectCount(), 0);
}

void tst_ObjectServer::silentConnectionIsClosed()
{
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
    settings.connectionIdleSeconds = 1;
    server.listen(settings);
    // Half a request's headers, then nothing.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("POST /KivTask HTTP/1.1\r\nHost: x\r\n");
    QVERIFY(socket.waitForBytesWritten(5000));
    QVERIFY(socket.waitForDisconnected(10000));
}

// More clients than the server takes connections, all from one address, each sending
// its header a byte at a time: agents from elsewhere are served meanwhile.
void tst_ObjectServer::floodFromOneAddressLeavesAgentsServed()
{
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
    settings.maxConnections = 16;
    settings.maxConnectionsPerAddress = 8;
    server.listen(settings);
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 24; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
        socket->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(socket->waitForConnected(5000));
        socket->write("P");
        socket->waitForBytesWritten(1000);
        flood.push_back(std::move(socket));
    }
    QTest::qWait(200);
    com::KivTaskProxy task(urlOf(server), Key, QString(), 5000);
    QCOMPARE(task.GetTaskSize(1), 2);
    const auto held = std::count_if(flood.cbegin(), flood.cend(), [](const std::unique_ptr<QTcpSocket> &s) {
        return s->state() == QAbstractSocket::ConnectedState && !s->waitForDisconnected(100);
    });
    QVERIFY2(held <= 8, qPrintable(QString::number(held)));
}

void tst_ObjectServer::slowHeaderIsCutAtItsDeadline_data()
{
    QTest::addColumn<bool>("afterAnAnswer");
    QTest::newRow("a new connection's first request") << false;
    QTest::newRow("the next request on a kept connection") << true;
}

// A header sent a byte at a time is never silent long enough for the idle time to close
// its connection; its deadline does.
void tst_ObjectServer::slowHeaderIsCutAtItsDeadline()
{
    QFETCH(bool, afterAnAnswer);
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
    settings.headerSeconds = 1;
    settings.connectionIdleSeconds = afterAnAnswer ? 2 : 30;
    server.listen(settings);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    QVERIFY(socket.waitForConnected(5000));
    if (afterAnAnswer) {
        socket.write("DELETE /KivTask/none HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\n\r\n");
        QByteArray answer;
        QVERIFY(readAnswer(socket, 1, &answer) > 0);
        QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.constData());
        QVERIFY(socket.state() == QAbstractSocket::ConnectedState);
    }
    QElapsedTimer spent;
    spent.start();
    const QByteArray header = "POST /KivTask HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\nX-Pad: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    for (qsizetype i = 0; i < header.size() && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(header.mid(i, 1));
        socket.waitForBytesWritten(1000);
        if (socket.waitForDisconnected(300))
            break;
    }
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(spent.elapsed() < (afterAnAnswer ? 4000 : 3000), qPrintable(QString::number(spent.elapsed())));
}

void tst_ObjectServer::fileBodyTravelsRaw()
{
    com::KivTaskProxy task(url(), Key);
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(url().toString() + QStringLiteral("/KivTask/%1/GetFileBody").arg(task.objectId())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Kiv-Agent-Key", Key.toUtf8());
    QNetworkReply *reply = network.post(request, QByteArrayLiteral("{\"TaskID\":3,\"FileID\":300}"));
    waitFor(reply);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArrayLiteral("application/octet-stream"));
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), 300);
    FakeTask reference(*m_journal, [] {});
    QCOMPARE(reply->readAll(), reference.GetFileBody(3, 300));
    delete reply;
}

void tst_ObjectServer::answerWaitsForTheWorkBeside_data()
{
    QTest::addColumn<int>("taskId");
    QTest::addColumn<int>("sentBefore"); // bytes the work lets go before it is let go on
    constexpr int Size = 1 << 20;
    QTest::newRow("whole body, its end waits") << BesideDone << Size - 1;
    QTest::newRow("body filled beside the answer") << Streamed << Size / 4;
}

// The bytes of a body go out while the work beside the answer runs, as soon as they are
// there; its last byte waits for the work.
void tst_ObjectServer::answerWaitsForTheWorkBeside()
{
    QFETCH(int, taskId);
    QFETCH(int, sentBefore);
    constexpr int Size = 1 << 20;
    com::KivTaskProxy task(url(), Key);
    QTcpSocket socket;
    QVERIFY(requestBody(socket, m_server->port(), task.objectId(), taskId, Size));
    QByteArray answer;
    const qsizetype headerEnd = readAnswer(socket, sentBefore, &answer);
    QVERIFY(headerEnd > 0);
    QVERIFY(answer.left(headerEnd).contains("Content-Length: " + QByteArray::number(Size)));
    QCOMPARE(answer.size() - headerEnd, sentBefore);
    // What is there has gone out; the work has not gone on yet and the rest waits.
    QVERIFY(!socket.waitForReadyRead(200));
    {
        std::lock_guard lock(m_journal->mutex);
        QVERIFY(!m_journal->calls.contains(QStringLiteral("beside")));
    }
    m_journal->besideGo.release();
    while (answer.size() - headerEnd < Size && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    QCOMPARE(answer.mid(headerEnd), fakeBody(taskId, Size));
    std::lock_guard lock(m_journal->mutex);
    QVERIFY(m_journal->calls.contains(QStringLiteral("beside")));
}

void tst_ObjectServer::failedWorkBesideFailsTheCall_data()
{
    QTest::addColumn<bool>("served");
    QTest::newRow("served") << true;
    QTest::newRow("called directly") << false;
}

// A work beside the answer that fails is a failed call, whether the answer's bytes were
// already going out or the object is called directly; the object goes on working.
void tst_ObjectServer::failedWorkBesideFailsTheCall()
{
    QFETCH(bool, served);
    m_journal->besideGo.release(2);
    com::KivTaskProxy proxy(url(), Key);
    FakeTask direct(*m_journal, [] {});
    com::IKivTaskWithSoft &task = served ? static_cast<com::IKivTaskWithSoft &>(proxy) : direct;
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetFileBody(BesideFails, 1 << 20));
    QCOMPARE(task.GetFileBody(BesideDone, 1000).size(), 1000);
    std::lock_guard lock(m_journal->mutex);
    QCOMPARE(m_journal->calls.count(QStringLiteral("beside")), 2);
}

// A body the work beside the answer fills reaches the caller whole, served or called
// directly; one left short of its size is a failed call, and the object goes on working.
void tst_ObjectServer::bodyFilledBesideTheAnswer()
{
    QFETCH(bool, served);
    m_journal->besideGo.release(2);
    com::KivTaskProxy proxy(url(), Key);
    FakeTask direct(*m_journal, [] {});
    com::IKivTaskWithSoft &task = served ? static_cast<com::IKivTaskWithSoft &>(proxy) : direct;
    constexpr int Size = (3 << 20) + 5;
    QVERIFY(task.GetFileBody(Streamed, Size) == fakeBody(Streamed, Size));
    if (served)
        QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetFileBody(StreamedShort, Size));
    else
        QVERIFY(task.GetFileBody(StreamedShort, Size).isNull());
    QVERIFY(task.GetFileBody(Streamed, 7) == fakeBody(Streamed, 7));
}

using Writes = QList<QPair<int, int>>; // offset, count

void tst_ObjectServer::answerBodyTakesEachByteOnce_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<int>("failingWrite"); // -1: none fails
    QTest::addColumn<bool>("whole");
    QTest::newRow("in order") << Writes{{0, 4}, {4, 6}} << -1 << true;
    QTest::newRow("out of order") << Writes{{6, 4}, {2, 2}, {0, 2}, {4, 2}} << -1 << true;
    QTest::newRow("a gap left") << Writes{{0, 4}, {6, 4}} << -1 << false;
    QTest::newRow("past the end") << Writes{{0, 4}, {8, 3}} << 1 << false;
    QTest::newRow("over bytes sent") << Writes{{0, 4}, {3, 2}} << 1 << false;
    QTest::newRow("over bytes put ahead") << Writes{{6, 2}, {5, 2}} << 1 << false;
    QTest::newRow("under bytes put ahead") << Writes{{5, 4}, {6, 1}} << 1 << false;
}

// The parts of a body may come in any order, each byte once.
void tst_ObjectServer::answerBodyTakesEachByteOnce()
{
    QFETCH(Writes, writes);
    QFETCH(int, failingWrite);
    QFETCH(bool, whole);
    const QByteArray bytes("0123456789");
    const std::shared_ptr<com::AnswerBody> body = com::AnswerBody::open(bytes.size());
    QVERIFY(!body->isSent());
    for (int i = 0; i < writes.size(); ++i) {
        const auto [at, count] = writes.at(i);
        if (i == failingWrite)
            QVERIFY_THROWS_EXCEPTION(com::CallError, body->write(at, bytes.constData() + at, count));
        else
            body->write(at, bytes.constData() + at, count);
    }
    QCOMPARE(body->bytes(), whole ? bytes : QByteArray());
}

// A caller that goes away while its body is still being filled leaves nothing waiting:
// the work ends, and the object answers its next call.
void tst_ObjectServer::callerGoneMidBody()
{
    constexpr int Size = 1 << 20;
    com::KivTaskProxy task(url(), Key);
    {
        QTcpSocket socket;
        QByteArray answer;
        const qsizetype headerEnd = startStreamedBody(socket, m_server->port(), task.objectId(), Size, &answer);
        QVERIFY(headerEnd > 0);
        QCOMPARE(answer.size() - headerEnd, Size / 4);
        socket.abort();
    }
    m_journal->besideGo.release(2);
    QCOMPARE(task.GetFileBody(3, 300), fakeBody(3, 300));
    QVERIFY(task.GetFileBody(Streamed, 1000) == fakeBody(Streamed, 1000));
    std::lock_guard lock(m_journal->mutex);
    QVERIFY(m_journal->calls.contains(QStringLiteral("beside")));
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
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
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
    com::ObjectServer server(fakeFactory(*m_journal));
    com::ObjectServerSettings settings = twoAgents();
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
    com::ObjectServer server([](const QString &, std::function<void()>) { return std::unique_ptr<com::IKivTaskWithSoft>(); });
    com::ObjectServerSettings settings = twoAgents();
    settings.tlsCertificate = QStringLiteral("/nonexistent/server.pem");
    settings.tlsKey = QStringLiteral("/nonexistent/server.key");
    QVERIFY_THROWS_EXCEPTION(com::CallError, server.listen(settings));
}

void tst_ObjectServer::stopWhileRequestsComeIn_data()
{
    QTest::addColumn<QByteArray>("request"); // %ID: the object the agent holds
    QTest::addColumn<bool>("restWhileStopping"); // the body's last byte comes while the server lets its objects go
    QTest::addColumn<bool>("answered");
    const QByteArray create = RawCreate.chopped(4).replace("Content-Length: 0", "Content-Length: 2") + "\r\n\r\n{}";
    const QByteArray call = "POST /KivTask/%ID/GetTaskSize HTTP/1.1\r\nHost: x\r\nX-Kiv-Agent-Key: secret-key\r\n"
                            "Content-Length: 8\r\n\r\n{\"ID\":4}";
    QTest::newRow("body cut short") << create << false << false;
    QTest::newRow("object asked for as the server stops") << create << true << true;
    QTest::newRow("call made as the server stops") << call << true << true;
}

// A server stopped while requests are still coming in stops at once: a request whose body
// never ends is cut, and one that ends while the server stops is told to come back later;
// no object is made that nothing would let go.
void tst_ObjectServer::stopWhileRequestsComeIn()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, restWhileStopping);
    QFETCH(bool, answered);
    Journal journal;
    std::atomic<int> made = 0;
    QSemaphore makingWhileStopping;
    QSemaphore letMakingEnd;
    auto server = std::make_unique<com::ObjectServer>([&](const QString &, std::function<void()> release) {
        if (made++ > 0) {
            makingWhileStopping.release();
            letMakingEnd.tryAcquire(1, 10000);
        }
        return std::make_unique<FakeTask>(journal, std::move(release));
    });
    server->listen(twoAgents());
    // The agent holds an object, which the server lets go as it stops, and a connection
    // the server has taken.
    PlainClient client(server->port());
    QVERIFY(client.isConnected());
    QVERIFY(client.send(RawCreate));
    const QByteArray created = client.receive(5000, true);
    const QJsonObject id = QJsonDocument::fromJson(created.mid(created.indexOf("\r\n\r\n") + 4)).object();
    QVERIFY2(id.contains(QStringLiteral("id")), created.constData());
    request.replace("%ID", id.value(QStringLiteral("id")).toString().toUtf8());
    QVERIFY(client.send(request.chopped(1)));
    journal.onDestroy = [&] {
        if (!restWhileStopping)
            return;
        client.send(request.right(1));
        // Until the request is answered or its object is being made.
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !client.readable(10) && makingWhileStopping.available() == 0) {
        }
    };
    const quint16 port = server->port();
    QElapsedTimer spent;
    spent.start();
    server.reset();
    const qint64 stopping = spent.elapsed();
    letMakingEnd.release();
    QVERIFY2(stopping < 3000, qPrintable(QString::number(stopping)));
    // The port is let go.
    QVERIFY(!PlainClient(port).isConnected());
    const QByteArray answer = client.receive(3000);
    if (answered) {
        QVERIFY2(answer.startsWith("HTTP/1.1 503"), answer.constData());
        QVERIFY2(answer.contains("Retry-After: "), answer.constData());
        QVERIFY2(answer.contains("the server is stopping"), answer.constData());
    } else {
        QCOMPARE(answer, QByteArray());
    }
    QCOMPARE(made.load(), 1);
    QCOMPARE(journal.destroyed, 1);
}

// A server stopped while an answer's body waits for bytes its work has still to put lets
// the work end first: the body goes out whole or the connection is cut, never left hanging.
void tst_ObjectServer::stopWhileAnAnswerWaitsForItsBytes()
{
    constexpr int Size = 1 << 20;
    com::KivTaskProxy task(url(), Key);
    QTcpSocket socket;
    QByteArray answer;
    const qsizetype headerEnd = startStreamedBody(socket, m_server->port(), task.objectId(), Size, &answer);
    QVERIFY(headerEnd > 0);
    QCOMPARE(answer.size() - headerEnd, Size / 4);
    std::thread letGo([journal = m_journal.get()] {
        QThread::msleep(200);
        journal->besideGo.release();
    });
    QElapsedTimer spent;
    spent.start();
    m_server.reset();
    letGo.join();
    QVERIFY2(spent.elapsed() < 3000, qPrintable(QString::number(spent.elapsed())));
    {
        std::lock_guard lock(m_journal->mutex);
        QVERIFY(m_journal->calls.contains(QStringLiteral("beside")));
    }
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    answer += socket.readAll();
    QVERIFY(answer.size() - headerEnd <= Size);
    QVERIFY(fakeBody(Streamed, Size).startsWith(answer.mid(headerEnd)));
}

QTEST_GUILESS_MAIN(tst_ObjectServer)
#include "tst_objectserver.moc"
