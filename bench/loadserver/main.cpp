// Load server figures on PostgreSQL (KIV_TEST_PG) or, with --engine sqlite, on the embedded
// database:
//  1. N agents at once (default 200), each running the whole cycle over HTTP: task list,
//     parameter document, software list, three bodies of 1 MB, statuses. Checks that no
//     call failed, every status was recorded and the working folders were left empty;
//     prints cycles per second and the median and 99th percentile of call times.
//  2. GetFileBody of 10 MB bodies, read from the database and then as the server kept
//     them, against a plain loopback HTTP transfer of the same bytes by the same client,
//     and the database's own ceiling: a bare read of the same bodies with the database's
//     client library (libpq in binary, or SQLite's C interface). The first two bodies,
//     read while the processes first touch memory of that size, apart from the others.
//  3. Faults (PostgreSQL only): the same agents, a fifth of them killed mid-cycle and the
//     database stopped for a few seconds meanwhile (when the cluster is the tests' own,
//     KIV_PG_DIR); the others retry failed calls with a new object. Prints how many
//     statuses agents were told were stored and how many of those the database holds.
//  4. A parameter document of 20,000 parameters against writing the same values with
//     libxml2's writer directly.
//
//   kivbench_loadserver [--engine postgres|sqlite] [--agents N] [--rounds R] [--sessions S] [--export-only]
//                       [--repeats N] [--no-faults]

#include "agentcycle.h"
#include "agentserver.h"
#include "callerror.h"
#include "crc32.h"
#include "kivtask.h"
#include "kivtaskproxy.h"
#include "loadserverfixture.h"
#include "schemainstaller.h"
#include "objectserver.h"
#include "processmemory.h"
#include "registry.h"
#include "registrykey.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "taskprotocol_p.h"
#include "testserver.h"
#include "uKivDCOMConstants.h"
#include "uUtilityExportXML.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <libpq-fe.h>
#include <libxml/xmlwriter.h>
#include <microhttpd.h>
#include <sqlite3.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>

namespace {

constexpr int FirstTerminal = 20001;
constexpr int BodySize = 1 << 20;
constexpr int BigBody = 10 << 20;
constexpr int BigFile = 9900;
constexpr int BigFiles = 7; // 10 MB bodies BigFile, BigFile + 1, ...
constexpr int FreshBigFiles = 2; // the first of them, read while memory is first touched
const QString Key = QStringLiteral("bench-key");

QByteArray body(int seed, int size)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = char(x >> 24);
    }
    return b;
}

void fill(db::Session &s, int agents)
{
    lsfixture::fillModel(s);
    s.execute(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                             "APPBUILDID, LOADMODE) VALUES (100, 50, 10, 70, 3)"));
    s.execute(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                             "APPBUILDID, LOADMODE) VALUES (200, 50, 10, 70, 1)"));
    s.execute(QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) VALUES (100, 1)"));
    s.execute(QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) VALUES (200, 1)"));
    for (int p = 0; p < 50; ++p)
        s.execute(QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                                 "TYPIFICATIONCLASS, BASETYPE, PARAMVALUE) VALUES (100, 1, :P, :P, 'PARAM', 'UINT32', :V)"),
                  {{QStringLiteral("P"), 1000 + p}, {QStringLiteral("V"), QString::number(p * 7)}});
    for (int t = 0; t < agents + 1; ++t) {
        const QVariantMap term{{QStringLiteral("T"), FirstTerminal + t}};
        s.execute(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TTID, TERMINALTYPEID) VALUES (:T, 2, 7, 71)"), term);
        s.execute(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (%1, :T)")
                      .arg(t < agents ? 100 : 200), term);
    }
    for (int f = 0; f < 3 + BigFiles; ++f) {
        const int id = f < 3 ? 9001 + f : BigFile + f - 3;
        const QByteArray b = body(id, f < 3 ? BodySize : BigBody);
        const QVariantMap file{{QStringLiteral("ID"), id}, {QStringLiteral("N"), QStringLiteral("FILE%1.BIN").arg(id)},
                               {QStringLiteral("S"), b.size()}, {QStringLiteral("Q"), QString::number(f)},
                               {QStringLiteral("C"), rtl::Crc32::textOf(b)}, {QStringLiteral("B"), b}};
        s.execute(QStringLiteral("INSERT INTO &schema.FILEBODY (BODYID, BODYSIZE, CRC32, BODY) VALUES (:ID, :S, :C, :B)"), file);
        s.execute(QStringLiteral("INSERT INTO &schema.BUILDFILE (FILEID, APPID, CONFIGID) VALUES (:ID, 5, :ID)"), file);
        s.execute(QStringLiteral("INSERT INTO &schema.BUILDFILE_VER (FILEID, APPBUILDID, APPLICATIONVERSIONID, FILENAME, "
                                 "FILESEQ, LOADTYPE, BODYID) VALUES (:ID, 70, 10, :N, :Q, 1, :ID)"),
                  file);
        s.execute(QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID) VALUES (%1, :ID)")
                      .arg(f < 3 ? 100 : 200),
                  {{QStringLiteral("ID"), id}});
    }
    s.commit();
}

// How long the calls of a task object took, by operation.
struct CallTimes
{
    std::map<std::string, std::vector<double>> byOperation;

    void add(const char *operation, double ms) { byOperation[operation].push_back(ms); }
    void merge(const CallTimes &other)
    {
        for (const auto &[name, times] : other.byOperation) {
            std::vector<double> &mine = byOperation[name];
            mine.insert(mine.end(), times.begin(), times.end());
        }
    }
    std::vector<double> all() const
    {
        std::vector<double> v;
        for (const auto &[name, times] : byOperation)
            v.insert(v.end(), times.begin(), times.end());
        return v;
    }
};

// Records how long each call of a task object takes.
class TimedTask : public com::IKivTaskWithSoft
{
public:
    TimedTask(com::IKivTaskWithSoft &inner, CallTimes &times) : m_inner(inner), m_times(times) {}
    template<typename Fn>
    auto timed(const char *operation, Fn fn)
    {
        QElapsedTimer t;
        t.start();
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            m_times.add(operation, t.nsecsElapsed() / 1e6);
        } else {
            auto r = fn();
            m_times.add(operation, t.nsecsElapsed() / 1e6);
            return r;
        }
    }
    void Connect() override { timed("Connect", [&] { m_inner.Connect(); }); }
    void Disconnect() override { timed("Disconnect", [&] { m_inner.Disconnect(); }); }
    int GetTaskSize(int id) override { return timed("GetTaskSize", [&] { return m_inner.GetTaskSize(id); }); }
    QByteArray GetTaskData(int id) override { return timed("GetTaskData", [&] { return m_inner.GetTaskData(id); }); }
    int GetTaskListSize(const QString &r, const QString &a, const QString &v) override
    {
        return timed("GetTaskListSize", [&] { return m_inner.GetTaskListSize(r, a, v); });
    }
    QByteArray GetTaskList(const QString &r, const QString &a, const QString &v) override
    {
        return timed("GetTaskList", [&] { return m_inner.GetTaskList(r, a, v); });
    }
    void SetTaskStatus(int id, int s, const QByteArray &f) override
    {
        timed("SetTaskStatus", [&] { m_inner.SetTaskStatus(id, s, f); });
    }
    QByteArray GetXMLTaskList(const QByteArray &r) override
    {
        return timed("GetXMLTaskList", [&] { return m_inner.GetXMLTaskList(r); });
    }
    void TestConnect() override { timed("TestConnect", [&] { m_inner.TestConnect(); }); }
    QString KivLoadServerVersion() override
    {
        return timed("KivLoadServerVersion", [&] { return m_inner.KivLoadServerVersion(); });
    }
    QByteArray GetFileBody(int t, int f) override { return timed("GetFileBody", [&] { return m_inner.GetFileBody(t, f); }); }
    int GetFileBodySize(int t, int f) override
    {
        return timed("GetFileBodySize", [&] { return m_inner.GetFileBodySize(t, f); });
    }

private:
    com::IKivTaskWithSoft &m_inner;
    CallTimes &m_times;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5))];
}

// Runs fn on `agents` threads at once while the caller's thread serves its events (the
// server's timers and releases), sleeping in between.
void runAgents(int agents, const std::function<void(int)> &fn)
{
    std::atomic<int> done{0};
    QEventLoop loop;
    QList<QThread *> threads;
    for (int i = 0; i < agents; ++i) {
        QThread *t = QThread::create([&, i] {
            fn(i);
            if (++done == agents)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        threads << t;
        t->start();
    }
    if (done.load() < agents)
        loop.exec();
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
}

int filesIn(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

com::ObjectServerSettings serverSettings(int agents);

// Clients that never finish a request header, from another address than the agents': each
// sends one byte every 10 s, and connects again a second after the server cut or refused it.
class SlowClients
{
public:
    SlowClients(quint16 port, int count) : m_thread([this, port, count] { run(port, count); }) {}
    ~SlowClients()
    {
        m_stop = true;
        m_thread.join();
    }
    int heldMost() const { return m_heldMost; }
    int cut() const { return m_cut; }

private:
    static int connectFromOther(quint16 port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1); // 127.0.0.2
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
            || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }

    void run(quint16 port, int count)
    {
        std::vector<int> fds(size_t(count), -1);
        std::vector<qint64> next(size_t(count), 0); // when it next sends, or connects again
        std::vector<qint64> since(size_t(count), 0); // when it connected
        QElapsedTimer clock;
        clock.start();
        while (!m_stop) {
            const qint64 now = clock.elapsed();
            int held = 0;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0) {
                    if (now < next[i] || (fds[i] = connectFromOther(port)) < 0)
                        continue;
                    next[i] = now;
                    since[i] = now;
                }
                char byte = 0;
                const ssize_t got = ::recv(fds[i], &byte, 1, MSG_DONTWAIT);
                const bool closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                if (closed || (now >= next[i] && ::send(fds[i], "P", 1, MSG_NOSIGNAL) != 1)) {
                    ::close(fds[i]);
                    fds[i] = -1;
                    next[i] = now + 1000;
                    ++m_cut;
                    continue;
                }
                if (now >= next[i])
                    next[i] = now + 10000;
                // One the server refuses is closed at once; one it holds stays.
                held += now - since[i] > 1000 ? 1 : 0;
            }
            m_heldMost = std::max(m_heldMost.load(), held);
            QThread::msleep(100);
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_heldMost{0};
    std::atomic<int> m_cut{0};
    std::thread m_thread;
};

// The database sessions the server's task objects share (--sessions).
int s_sessions = 8;
// The clients of the flood run: more than the server takes connections.
int s_slowClients = 1100;

// The agents' credentials, one per terminal, as an administrator issues them.
QStringList issueCredentials(kivtest::AgentServer &objects, int agents)
{
    QStringList credentials;
    for (int i = 0; i < agents; ++i)
        credentials << objects.issue(FirstTerminal + i);
    return credentials;
}

// slowClients > 0: while that many clients from another address hold what connections
// they can, sending their headers a byte every 10 s.
bool benchAgents(const kivtest::TestServer &server, const QString &exeFolder, db::Session &admin, int agents, int rounds,
                 int slowClients = 0)
{
    kivtest::AgentServer objects(server, exeFolder, serverSettings(agents), s_sessions);
    const QStringList credentials = issueCredentials(objects, agents);
    const QUrl url = objects.url();
    const KivTaskEnvironment env = kivtest::taskEnvironment(server, exeFolder);
    const int statusesBefore
        = admin.singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE = 1")).toInt();
    admin.commit();
    std::unique_ptr<SlowClients> flood;
    if (slowClients > 0) {
        flood = std::make_unique<SlowClients>(quint16(url.port()), slowClients);
        QThread::msleep(2000);
    }

    std::mutex mutex;
    CallTimes allTimes;
    QStringList problems;
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuBefore = processCpuNs();
    runAgents(agents, [&](int i) {
        CallTimes times;
        QStringList mine;
        try {
            com::KivTaskProxy proxy(url, credentials.at(i), QString(), 600000);
            TimedTask timed(proxy, times);
            AgentOptions o;
            o.regId = QString::number(FirstTerminal + i);
            o.appName = QStringLiteral("KivPay");
            o.appVer = QStringLiteral("1.0");
            for (int r = 0; r < rounds; ++r) {
                const AgentReport report = runAgentCycle(timed, o);
                mine << report.problems;
                if (report.tasks.size() != 2)
                    mine << QStringLiteral("agent %1: %2 tasks").arg(i).arg(report.tasks.size());
                else if (report.tasks.at(0).files.size() != 3)
                    mine << QStringLiteral("agent %1: %2 files").arg(i).arg(report.tasks.at(0).files.size());
            }
        } catch (const com::CallError &e) {
            mine << e.message();
        }
        std::lock_guard lock(mutex);
        allTimes.merge(times);
        problems << mine;
    });
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpuSeconds = (processCpuNs() - cpuBefore) / 1e9;
    const int statuses = admin.singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE = 1")).toInt()
        - statusesBefore;
    admin.commit();
    if (flood) {
        std::printf("flood: %d clients from one other address sending a header byte every 10 s\n", slowClients);
        std::printf("  connections they held over a second, at most: %d (limit per address %d); cut or refused: %d\n",
                    flood->heldMost(), serverSettings(agents).maxConnectionsPerAddress, flood->cut());
    }
    const int left = filesIn(QDir(env.exeFolder).filePath(KivDCOM::FolderTaskList))
        + filesIn(QDir(env.exeFolder).filePath(KivDCOM::FolderFilesData))
        + filesIn(QDir(env.exeFolder).filePath(KivDCOM::FolderTaskData));
    std::printf("agents: %d at once, %d cycle(s) each, %.2f s\n", agents, rounds, seconds);
    std::printf("  cycles per second: %.1f\n", agents * rounds / seconds);
    std::printf("  processor time of this process (server and agents): %.1f s, %.1f processors busy on average\n",
                cpuSeconds, cpuSeconds / seconds);
    const std::vector<double> all = allTimes.all();
    std::printf("  calls: %zu, median %.1f ms, 99th percentile %.1f ms\n", all.size(), percentile(all, 0.5),
                percentile(all, 0.99));
    for (const auto &[name, times] : allTimes.byOperation)
        std::printf("    %-20s %6zu calls, median %7.1f ms, 99th percentile %7.1f ms\n", name.c_str(), times.size(),
                    percentile(times, 0.5), percentile(times, 0.99));
    std::printf("  statuses recorded: %d of %d; files left in the working folders: %d; problems: %lld\n", statuses,
                agents * rounds * 2, left, qlonglong(problems.size()));
    for (const QString &p : problems.mid(0, 5))
        std::printf("  problem: %s\n", qPrintable(p));
    return problems.isEmpty() && statuses == agents * rounds * 2 && left == 0;
}

com::ObjectServerSettings serverSettings(int agents)
{
    com::ObjectServerSettings settings;
    settings.authenticate = com::ObjectServerSettings::singleCredential(Key.toUtf8(), QStringLiteral("agents"));
    settings.maxObjects = agents + 16;
    settings.maxObjectsPerAgent = agents + 16;
    // Every agent of the bench comes from one address.
    settings.maxConnectionsPerAddress = agents + 16;
    return settings;
}

// A bare server of the same HTTP library answering fixed bytes from memory: what loopback
// HTTP carries with nothing of the load server in the way.
class PlainServer
{
public:
    // bodies: what "/n" answers for n = 0, 1, ...
    explicit PlainServer(const QList<QByteArray> &bodies) : m_bodies(bodies)
    {
        // The load server's own threads and buffers (see ObjectServer), so that only what
        // lies behind the transport differs.
        const com::ObjectServerSettings settings;
        m_daemon = MHD_start_daemon(MHD_USE_AUTO_INTERNAL_THREAD, 0, nullptr, nullptr, &PlainServer::answer, this,
                                    MHD_OPTION_THREAD_POOL_SIZE, unsigned(settings.threads),
                                    MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(64 * 1024), MHD_OPTION_END);
    }
    ~PlainServer() { MHD_stop_daemon(m_daemon); }
    quint16 port() const { return MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)->port; }

private:
    static MHD_Result answer(void *cls, MHD_Connection *connection, const char *url, const char *, const char *,
                             const char *, size_t *uploadSize, void **state)
    {
        if (!*state) {
            *state = cls;
            return MHD_YES;
        }
        if (*uploadSize) {
            *uploadSize = 0;
            return MHD_YES;
        }
        const QList<QByteArray> &bodies = static_cast<PlainServer *>(cls)->m_bodies;
        const QByteArray &bytes = bodies.value(QByteArray(url).mid(1).toInt());
        MHD_Response *r = MHD_create_response_from_buffer(size_t(bytes.size()), const_cast<char *>(bytes.constData()),
                                                          MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "application/octet-stream");
        const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_OK, r);
        MHD_destroy_response(r);
        return result;
    }

    QList<QByteArray> m_bodies;
    MHD_Daemon *m_daemon = nullptr;
};

double megabytesPerSecond(qint64 bytes, qint64 nsecs) { return bytes / 1048576.0 / (nsecs / 1e9); }

// The database's own ceiling for a body: one bare SELECT of FILEBODY through the engine's
// client library, with nothing of this system in the way. On PostgreSQL libpq asks for the
// value in binary; on SQLite the value is looked at where SQLite holds it.
class BareBodyReader
{
public:
    explicit BareBodyReader(const kivtest::TestServer &server)
    {
        const QString table = server.schema() + QStringLiteral(".FILEBODY");
        if (server.engine() == QLatin1String("postgres")) {
            m_pg = PQconnectdb(server.server().toUtf8().constData());
            if (PQstatus(m_pg) != CONNECTION_OK)
                m_failure = QString::fromUtf8(PQerrorMessage(m_pg));
            m_sql = "SELECT BODY FROM " + table.toUtf8() + " WHERE BODYID = $1::integer";
        } else {
            const QByteArray file = QFile::encodeName(QDir(server.server()).filePath(server.schema() + QStringLiteral(".db")));
            if (sqlite3_open_v2(file.constData(), &m_lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
                || sqlite3_prepare_v2(m_lite, "SELECT BODY FROM FILEBODY WHERE BODYID = ?", -1, &m_statement, nullptr)
                       != SQLITE_OK)
                m_failure = QString::fromUtf8(sqlite3_errmsg(m_lite));
        }
    }
    ~BareBodyReader()
    {
        if (m_pg)
            PQfinish(m_pg);
        sqlite3_finalize(m_statement);
        sqlite3_close(m_lite);
    }
    QString failure() const { return m_failure; }

    // Brings freshly written bodies to the state an installation's bodies are in when agents
    // fetch them: on PostgreSQL the first read of a row after its insert also marks it
    // committed on disk (hint bits), a one-time write that autovacuum does shortly after an
    // import; left to the bench, it would fall on whichever read comes first. It runs on a
    // connection of its own: a server process maps each page of the shared buffers into its
    // memory when it first touches it, which would make this reader's first reads cheaper
    // than the load server's sessions' are.
    static void settle(const kivtest::TestServer &server)
    {
        if (server.engine() != QLatin1String("postgres"))
            return;
        PGconn *conn = PQconnectdb(server.server().toUtf8().constData());
        if (PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, "VACUUM " + server.schema().toUtf8() + ".FILEBODY"));
        PQfinish(conn);
    }

    // Reads body id; true when its bytes are expected.
    bool read(int id, const QByteArray &expected)
    {
        if (!m_failure.isEmpty())
            return false;
        if (m_pg) {
            const QByteArray idText = QByteArray::number(id);
            const char *values[] = {idText.constData()};
            PGresult *r = PQexecParams(m_pg, m_sql.constData(), 1, nullptr, values, nullptr, nullptr, 1);
            const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                && PQgetlength(r, 0, 0) == expected.size()
                && std::memcmp(PQgetvalue(r, 0, 0), expected.constData(), size_t(expected.size())) == 0;
            PQclear(r);
            return ok;
        }
        sqlite3_bind_int(m_statement, 1, id);
        bool ok = sqlite3_step(m_statement) == SQLITE_ROW;
        if (ok) {
            const void *blob = sqlite3_column_blob(m_statement, 0);
            ok = sqlite3_column_bytes(m_statement, 0) == expected.size()
                && std::memcmp(blob, expected.constData(), size_t(expected.size())) == 0;
        }
        sqlite3_reset(m_statement);
        return ok;
    }

private:
    PGconn *m_pg = nullptr;
    sqlite3 *m_lite = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QByteArray m_sql;
    QString m_failure;
};

// Rates of 10 MB bodies read one way, in nanoseconds per body in the order read.
struct BodyTimes
{
    std::vector<qint64> ns;

    // MB/s over the bodies [from, to).
    double rate(std::size_t from, std::size_t to) const
    {
        qint64 sum = 0;
        for (std::size_t i = from; i < to && i < ns.size(); ++i)
            sum += ns[i];
        return megabytesPerSecond(qint64(BigBody) * qint64(std::min(to, ns.size()) - from), sum);
    }
};

// Whether the machine holds huge pages for the database server's shared memory, which
// spares a server process a page fault per 4 kB of the shared buffers it first touches.
QString hugePagesNote()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("HugePages_Total:"))
            return QStringLiteral("huge pages on this machine: %1").arg(QString::fromLatin1(line.mid(16).trimmed()));
    }
    return QString();
}

// The 10 MB bodies go to the agent of the terminal past the agents' (configuration 200).
// Each is fetched over plain loopback HTTP, read bare from the database, then with
// GetFileBody twice: first read from the database, then as the server kept it.
//
// The first reads of a body of this size cost several times the later ones in every way
// of reading, plain loopback included: the client's, the server's and the database
// session's processes fault in the memory they first put such a body in. They are
// reported apart from the ones that follow. Each body is new to the database sessions
// even then: a session's process still faults in the pages of the shared buffers it
// holds, which a long-running session has touched before (or huge pages spare).
void benchBigBody(const kivtest::TestServer &server, const QString &exeFolder, int agents)
{
    QList<QByteArray> bodies;
    for (int i = 0; i < BigFiles; ++i)
        bodies << body(BigFile + i, BigBody);
    PlainServer plain(bodies);
    const quint16 plainPort = plain.port();
    const qint64 terminal = FirstTerminal + agents;
    kivtest::AgentServer objects(server, exeFolder, serverSettings(1), s_sessions);
    const QString credential = objects.issue(terminal);

    BareBodyReader::settle(server);
    BareBodyReader bare(server);
    BodyTimes fixed;
    BodyTimes bareTimes;
    BodyTimes first;
    BodyTimes kept;
    bool bodyOk = true;
    bool bareOk = true;
    runAgents(1, [&](int) {
        QNetworkAccessManager network;
        com::KivTaskProxy proxy(objects.url(), credential, QString(), 600000);
        const int task = proxy.GetTaskList(QString::number(terminal), QStringLiteral("KivPay"), QStringLiteral("1.0"))
                             .split('#')
                             .first()
                             .toInt();
        for (int i = 0; i < BigFiles; ++i) {
            QElapsedTimer t;
            t.start();
            QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(plainPort).arg(i))));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            bodyOk = reply->readAll() == bodies.at(i) && bodyOk;
            fixed.ns.push_back(t.nsecsElapsed());
            reply->deleteLater();
            t.restart();
            bareOk = bare.read(BigFile + i, bodies.at(i)) && bareOk;
            bareTimes.ns.push_back(t.nsecsElapsed());
            t.restart();
            bodyOk = proxy.GetFileBody(task, BigFile + i) == bodies.at(i) && bodyOk;
            first.ns.push_back(t.nsecsElapsed());
            t.restart();
            bodyOk = proxy.GetFileBody(task, BigFile + i) == bodies.at(i) && bodyOk;
            kept.ns.push_back(t.nsecsElapsed());
        }
        proxy.SetTaskStatus(task, 1, QByteArray());
    });
    const auto print = [&](std::size_t from, std::size_t to) {
        const double fixedRate = fixed.rate(from, to);
        const double bareRate = bareTimes.rate(from, to);
        const double firstRate = first.rate(from, to);
        const double keptRate = kept.rate(from, to);
        std::printf("    plain loopback HTTP of the same bytes:          %.1f MB/s\n", fixedRate);
        std::printf("    bare database read of the same bodies (%s): %.1f MB/s (%.2fx of plain loopback)%s\n",
                    server.engine() == QLatin1String("postgres") ? "libpq, binary" : "SQLite's C interface", bareRate,
                    bareRate / fixedRate, bareOk ? "" : qPrintable(QStringLiteral(" FAILED ") + bare.failure()));
        std::printf("    GetFileBody, body read from the database:       %.1f MB/s (%.2fx of plain loopback)%s\n",
                    firstRate, firstRate / fixedRate, bodyOk ? "" : " WRONG BYTES");
        std::printf("    GetFileBody again, body kept by the server:     %.1f MB/s (%.2fx of plain loopback)\n", keptRate,
                    keptRate / fixedRate);
    };
    std::printf("10 MB bodies, each fetched in turn%s:\n",
                server.engine() == QLatin1String("postgres") ? qPrintable(QStringLiteral(" (") + hugePagesNote() + ')') : "");
    std::printf("  the first %d, by fresh processes and sessions:\n", FreshBigFiles);
    print(0, FreshBigFiles);
    std::printf("  the next %d, by the same processes and sessions:\n", BigFiles - FreshBigFiles);
    print(FreshBigFiles, BigFiles);
}

// Stops the tests' own PostgreSQL cluster at once, as a failing server stops, and starts
// it again after downMs; false when there is none to stop.
bool restartDatabase(int downMs)
{
    if (qEnvironmentVariableIsEmpty("KIV_PG_DIR"))
        return false;
    const QString script = QStringLiteral(KIV_SOURCE_DIR "/scripts/pg-test-server.sh");
    if (QProcess::execute(script, {QStringLiteral("crash")}) != 0)
        return false;
    QThread::msleep(downMs);
    QProcess start;
    start.start(script, {QStringLiteral("start")});
    start.waitForFinished(120000);
    return start.exitCode() == 0;
}

// A task object that records each status it was told was stored, and that an agent
// "killed" mid-cycle stops using after a few calls.
class WatchedTask : public TimedTask
{
public:
    struct Killed
    {
    };
    WatchedTask(com::IKivTaskWithSoft &inner, CallTimes &times, int killAfter, QList<QPair<int, int>> &stored)
        : TimedTask(inner, times), m_killAfter(killAfter), m_stored(stored)
    {
    }
    void SetTaskStatus(int id, int s, const QByteArray &f) override
    {
        step();
        TimedTask::SetTaskStatus(id, s, f);
        m_stored.append({id, s});
    }
    int GetTaskSize(int id) override { step(); return TimedTask::GetTaskSize(id); }
    QByteArray GetFileBody(int t, int f) override { step(); return TimedTask::GetFileBody(t, f); }

private:
    void step()
    {
        if (m_killAfter >= 0 && m_calls++ >= m_killAfter)
            throw Killed{};
    }
    int m_killAfter;
    int m_calls = 0;
    QList<QPair<int, int>> &m_stored;
};

// One agent's cycle, tried again until it completes, as a terminal's agent tries again
// later; with killAfter >= 0 the agent dies after that many calls instead. mine collects
// the statuses it was told were stored, *failures the attempts that failed.
// endpoint: the server's address and the agent's credential there, asked again at each
// attempt (a server started again has another).
bool cycleUntilDone(const std::function<QPair<QUrl, QString>()> &endpoint, int terminal, int killAfter,
                    QList<QPair<int, int>> &mine, int *failures)
{
    CallTimes times;
    for (int attempt = 0; attempt < 40; ++attempt) {
        try {
            const auto [url, credential] = endpoint();
            com::KivTaskProxy proxy(url, credential, QString(), 60000);
            WatchedTask watched(proxy, times, killAfter, mine);
            AgentOptions o;
            o.regId = QString::number(terminal);
            o.appName = QStringLiteral("KivPay");
            o.appVer = QStringLiteral("1.0");
            const AgentReport report = runAgentCycle(watched, o);
            if (report.problems.isEmpty() && report.tasks.size() == 2)
                return true;
        } catch (const WatchedTask::Killed &) {
            return false;
        } catch (const com::CallError &) {
        }
        ++*failures;
        QThread::msleep(250);
    }
    return false;
}

// The statuses agents were told were stored that the database does not hold.
int missingStatuses(const kivtest::TestServer &server, const QList<QPair<int, int>> &stored)
{
    db::Session check;
    check.connect(server.server(), server.adminUser(), server.adminPassword());
    check.setSchema(server.schema());
    int lost = 0;
    for (const auto &[id, state] : stored) {
        const QVariant v = check.singleValue(QStringLiteral("SELECT TASKSTATE FROM &schema.KIVTASK WHERE TASKID = :ID"),
                                             {{QStringLiteral("ID"), id}});
        if (v.isNull() || v.toInt() != state)
            ++lost;
    }
    check.rollback();
    return lost;
}

bool benchFaults(const kivtest::TestServer &server, const QString &exeFolder, db::Session &admin, int agents)
{
    Q_UNUSED(admin);
    kivtest::AgentServer objects(server, exeFolder, serverSettings(agents), s_sessions);
    const QStringList credentials = issueCredentials(objects, agents);
    const QUrl url = objects.url();

    std::mutex mutex;
    QList<QPair<int, int>> stored;
    int killed = 0;
    int failedCalls = 0;
    int finished = 0;
    std::atomic<bool> outageDone{false};
    bool restarted = false;
    QElapsedTimer wall;
    wall.start();
    QThread *outage = QThread::create([&] {
        QThread::msleep(300);
        restarted = restartDatabase(3000);
        outageDone = true;
    });
    outage->start();
    runAgents(agents, [&](int i) {
        QList<QPair<int, int>> mine;
        int failures = 0;
        // Every fifth agent dies within its cycle.
        const int killAfter = i % 5 == 0 ? 1 + i % 4 : -1;
        const bool done = cycleUntilDone([&] { return qMakePair(url, credentials.at(i)); }, FirstTerminal + i, killAfter,
                                         mine, &failures);
        std::lock_guard lock(mutex);
        stored << mine;
        failedCalls += failures;
        killed += killAfter >= 0 ? 1 : 0;
        finished += done ? 1 : 0;
    });
    outage->wait();
    delete outage;
    const double seconds = wall.nsecsElapsed() / 1e9;

    // What the agents were told was stored, against what the database holds.
    const int lost = missingStatuses(server, stored);
    std::printf("faults: %d agents, %d killed mid-cycle, database %s, %.2f s\n", agents, killed,
                restarted ? "stopped at once (immediate) for 3 s and restarted" : "NOT stopped (set KIV_PG_DIR to the tests' own cluster)",
                seconds);
    std::printf("  agents that completed a cycle: %d of %d; failed attempts retried: %d\n", finished, agents - killed,
                failedCalls);
    std::printf("  statuses the agents were told were stored: %lld; missing from the database: %d\n",
                qlonglong(stored.size()), lost);
    return lost == 0;
}

// Two load servers on one schema, each with working folders of its own: two agents per
// terminal, one on each server at once, a fifth of them dying within their cycle, and the
// second server stopped mid-run and started again on its folder. Every status an agent was
// told was stored must be stored, and no task may go to two agents.
bool benchTwoServers(const kivtest::TestServer &server, const QString &exeFolder, int agents)
{
    const QString firstFolder = QDir(exeFolder).filePath(QStringLiteral("first"));
    const QString secondFolder = QDir(exeFolder).filePath(QStringLiteral("second"));
    QDir().mkpath(firstFolder);
    QDir().mkpath(secondFolder);
    const int terminals = qMax(1, agents / 2);
    const auto issueAll = [terminals](kivtest::AgentServer &objects) {
        QStringList credentials;
        for (int t = 0; t < terminals; ++t)
            credentials << objects.issue(FirstTerminal + t);
        return credentials;
    };
    kivtest::AgentServer first(server, firstFolder, serverSettings(agents), s_sessions);
    const QStringList firstCredentials = issueAll(first);
    auto second = std::make_unique<kivtest::AgentServer>(server, secondFolder, serverSettings(agents), s_sessions);
    std::mutex secondMutex; // guards the second server's address and credentials
    QUrl secondUrl = second->url();
    QStringList secondCredentials = issueAll(*second);
    QTimer restart;
    restart.setSingleShot(true);
    QObject::connect(&restart, &QTimer::timeout, [&] {
        second.reset();
        second = std::make_unique<kivtest::AgentServer>(server, secondFolder, serverSettings(agents), s_sessions);
        const QStringList credentials = issueAll(*second);
        std::lock_guard lock(secondMutex);
        secondUrl = second->url();
        secondCredentials = credentials;
    });
    restart.start(500);

    std::mutex mutex;
    QHash<int, int> agentOfTask; // task id -> the first agent told its status was stored
    QList<QPair<int, int>> stored;
    int twice = 0;
    int killed = 0;
    int finished = 0;
    QElapsedTimer wall;
    wall.start();
    runAgents(terminals * 2, [&](int i) {
        const int terminal = i / 2;
        const auto endpoint = [&, onFirst = i % 2 == 0] {
            if (onFirst)
                return qMakePair(first.url(), firstCredentials.at(terminal));
            std::lock_guard lock(secondMutex);
            return qMakePair(secondUrl, secondCredentials.at(terminal));
        };
        QList<QPair<int, int>> mine;
        int failures = 0;
        const int killAfter = i % 5 == 0 ? 1 + i % 4 : -1;
        const bool done = cycleUntilDone(endpoint, FirstTerminal + terminal, killAfter, mine, &failures);
        std::lock_guard lock(mutex);
        for (const auto &[id, state] : std::as_const(mine)) {
            const auto it = agentOfTask.constFind(id);
            if (it != agentOfTask.cend() && it.value() != i)
                ++twice;
            agentOfTask.insert(id, i);
        }
        stored << mine;
        killed += killAfter >= 0 ? 1 : 0;
        finished += done ? 1 : 0;
    });
    const double seconds = wall.nsecsElapsed() / 1e9;
    const int lost = missingStatuses(server, stored);
    std::printf("two servers on one schema: %d agents, two per terminal on the two servers, %d killed mid-cycle, "
                "the second server stopped after 0.5 s and started again, %.2f s\n",
                terminals * 2, killed, seconds);
    std::printf("  agents that completed a cycle: %d of %d\n", finished, terminals * 2 - killed);
    std::printf("  statuses the agents were told were stored: %lld; missing from the database: %d; tasks that went to "
                "two agents: %d\n",
                qlonglong(stored.size()), lost, twice);
    return lost == 0 && twice == 0;
}

qint64 elapsedNs(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed();
}


// The best wall time of a few runs; with cpuNs, also this process's processor time for
// the best run, which a busy machine disturbs far less than the wall time.
qint64 bestOf(int runs, const std::function<void()> &fn, qint64 *cpuNs = nullptr)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        const qint64 cpu = processCpuNs();
        const qint64 wall = elapsedNs(fn);
        if (wall < best) {
            best = wall;
            if (cpuNs)
                *cpuNs = processCpuNs() - cpu;
        }
    }
    return best;
}

// The same values as the export's document, written to a file with libxml2's writer.
void writeDirect(const QByteArray &fileName, int params)
{
    xmlTextWriterPtr w = xmlNewTextWriterFilename(fileName.constData(), 0);
    xmlTextWriterSetIndent(w, 1);
    xmlTextWriterStartDocument(w, nullptr, "windows-1251", nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "application");
    xmlTextWriterStartElement(w, BAD_CAST "config");
    xmlTextWriterStartElement(w, BAD_CAST "module");
    xmlTextWriterStartElement(w, BAD_CAST "pool");
    for (int p = 0; p < params; ++p) {
        xmlTextWriterStartElement(w, BAD_CAST "parameter");
        xmlTextWriterWriteAttribute(w, BAD_CAST "ID", BAD_CAST QByteArray::number(100000 + p).constData());
        const bool str = p % 4 == 0;
        xmlTextWriterWriteElement(w, BAD_CAST "type", BAD_CAST(str ? "STRING" : "UINT32"));
        if (str)
            xmlTextWriterWriteElement(w, BAD_CAST "length", BAD_CAST "20");
        const QByteArray v = str ? QStringLiteral("Строка %1").arg(p).toUtf8() : QByteArray::number(p);
        xmlTextWriterWriteElement(w, BAD_CAST "value", BAD_CAST v.constData());
        xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
}

void benchExport(db::Session &s, const QString &schema, int params, int repeats)
{
    s.execute(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                             "LOADMODE) VALUES (300, 50, 10, 1)"));
    s.execute(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (300, %1)").arg(FirstTerminal));
    s.execute(QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) VALUES (300, 1)"));
    for (int p = 0; p < params; ++p)
        s.execute(QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                                 "TYPIFICATIONCLASS, BASETYPE, LENGTHVALUE, PARAMVALUE) VALUES (300, 1, :P, :P, 'PARAM', :T, 20, :V)"),
                  {{QStringLiteral("P"), 100000 + p},
                   {QStringLiteral("T"), p % 4 == 0 ? QStringLiteral("STRING") : QStringLiteral("UINT32")},
                   {QStringLiteral("V"), p % 4 == 0 ? QStringLiteral("Строка %1").arg(p) : QString::number(p)}});
    s.commit();
    QTemporaryDir dir;
    QString failure;
    // The first export also pays for the server's first read of the freshly written rows;
    // the repeats show the export's own cost. The machine is shared: each figure after the
    // first is the best of a few runs.
    const auto exportOnce = [&] {
        pExportConfiguration(s, schema, 300, QString(), ExportMode::Task, dir.filePath(QStringLiteral("doc.xml")),
                             QString::number(FirstTerminal), &failure);
    };
    const qint64 firstNs = elapsedNs(exportOnce);
    qint64 exportCpuNs = 0;
    const qint64 exportNs = bestOf(repeats, exportOnce, &exportCpuNs);

    // The floor the data layer sets: the export's parameter query alone, every column read,
    // the rows taken as they arrive, as the export takes them.
    qint64 queryCpuNs = 0;
    const qint64 queryNs = bestOf(repeats, [&] {
        qint64 sum = 0;
        s.forEachRow(QStringLiteral("SELECT ParamID, ParamID_Config, PoolHeaderIndex, PoolHeaderBitIndex, TypificationClass, "
                                    "BaseType, LengthValue, ParamValue, PoolID_Real_APool, PoolHeaderIndex_APool "
                                    "FROM &schema.v_ConfigParam WHERE TerminalConfigID = 300 AND ModuleID = 1 "
                                    "AND (PoolID_Real = -1 OR PoolID_Real_APool = -1) "
                                    "AND (TypificationClass <> 'ARRAY' OR InArray = 0) "
                                    "ORDER BY PoolHeaderIndex, PoolHeaderBitIndex, ParamID_Config"),
                     {}, [&](const QVariantList &values) {
                         for (const QVariant &v : values)
                             sum += v.toString().size();
                     });
        Q_UNUSED(sum);
    }, &queryCpuNs);

    const QByteArray directFile = QFile::encodeName(dir.filePath(QStringLiteral("direct.xml")));
    qint64 directCpuNs = 0;
    const qint64 directNs = bestOf(repeats, [&] { writeDirect(directFile, params); }, &directCpuNs);
    std::printf("parameter document of %d parameters (best of %d runs after the first):\n", params, repeats);
    std::printf("  export from the database: %.1f ms first, %.1f ms repeated%s\n", firstNs / 1e6, exportNs / 1e6,
                failure.isEmpty() ? "" : qPrintable(QStringLiteral(" FAILED: ") + failure));
    std::printf("  libxml2 writer directly:  %.1f ms (export takes %.2fx first, %.2fx repeated)\n", directNs / 1e6,
                double(firstNs) / directNs, double(exportNs) / directNs);
    std::printf("  the export's query alone, rows taken as they arrive: %.1f ms (export takes %.2fx of the query and "
                "the writer together, repeated)\n",
                queryNs / 1e6, double(exportNs) / double(queryNs + directNs));
    std::printf("  processor time of this process in those runs: export %.1f ms, writer directly %.1f ms (%.2fx), "
                "query alone %.1f ms\n",
                exportCpuNs / 1e6, directCpuNs / 1e6, double(exportCpuNs) / directCpuNs, queryCpuNs / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    // The load server's own process setting; it serves this process's agents as well.
    shareMemoryArenas();
    // The flood's sockets and the server's side of them are all this process's.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption agentsOption(QStringLiteral("agents"), QStringLiteral("Agents at once."), QStringLiteral("n"),
                                          QStringLiteral("200"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Cycles per agent."), QStringLiteral("n"),
                                          QStringLiteral("1"));
    const QCommandLineOption exportOnlyOption(QStringLiteral("export-only"),
                                              QStringLiteral("Only the parameter document's figures."));
    const QCommandLineOption repeatsOption(QStringLiteral("repeats"),
                                           QStringLiteral("Runs of the export's figures; the best is kept."),
                                           QStringLiteral("n"), QStringLiteral("5"));
    parser.addHelpOption();
    const QCommandLineOption noFaultsOption(QStringLiteral("no-faults"), QStringLiteral("Leave out the run with faults."));
    const QCommandLineOption sessionsOption(QStringLiteral("sessions"),
                                            QStringLiteral("Database sessions the task objects share."),
                                            QStringLiteral("n"), QStringLiteral("8"));
    const QCommandLineOption engineOption(QStringLiteral("engine"), QStringLiteral("postgres (KIV_TEST_PG) or sqlite."),
                                          QStringLiteral("name"), QStringLiteral("postgres"));
    parser.addOptions({engineOption, agentsOption, roundsOption, sessionsOption, exportOnlyOption, repeatsOption,
                       noFaultsOption});
    parser.process(app);
    const int agents = qMax(1, parser.value(agentsOption).toInt());
    const int rounds = qMax(1, parser.value(roundsOption).toInt());
    const int repeats = qMax(1, parser.value(repeatsOption).toInt());
    const bool exportOnly = parser.isSet(exportOnlyOption);
    s_sessions = qMax(1, parser.value(sessionsOption).toInt());
    std::printf("database sessions of the task objects: %d\n", s_sessions);

    kivdb::registerDatabaseObjects();
    const QString engine = parser.value(engineOption);
    // The run with faults stops the PostgreSQL test cluster; the embedded database has none.
    const bool faults = !parser.isSet(noFaultsOption) && engine == QLatin1String("postgres");
    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    std::printf("engine: %s\n", qPrintable(engine));
    if (!server.isReady()) {
        std::fprintf(stderr, "kivbench_loadserver: %s\n", qPrintable(server.failure()));
        return 2;
    }
    auto admin = server.connectAdmin();
    fill(*admin, agents);

    bool ok = true;
    if (!exportOnly) {
        ok = benchAgents(server, exeDir.path(), *admin, agents, rounds);
        ok = benchAgents(server, exeDir.path(), *admin, agents, rounds, s_slowClients) && ok;
        ok = benchTwoServers(server, exeDir.path(), agents) && ok;
        benchBigBody(server, exeDir.path(), agents);
    }
    benchExport(*admin, server.schema(), 20000, repeats);
    // Last: the database is stopped in this run.
    if (!exportOnly && faults)
        ok = benchFaults(server, exeDir.path(), *admin, agents) && ok;
    return ok ? 0 : 1;
}
