// Import throughput: a parameter file of 20,000 parameters and a software file
// whose bodies weigh 200 MB, on the embedded engine (and on PostgreSQL when
// KIV_TEST_PG is set). Prints parameters per second, body megabytes per
// second, the speed of zlib's CRC-32 over the same bytes read from disk, the
// two engines' rates beside each other with their ratio, and the peak memory
// against the largest single body. On PostgreSQL it also runs a bare client
// through libpq: the statements the import runs for each parameter (find it,
// store it, its definition and its version link, ids taken in blocks), each
// waiting for its answer, undone afterwards; and the same bodies stored with one
// parametrised INSERT each into a scratch table. It prints the import's rates as
// shares of those.
//
//   bench_import [parameters] [body megabytes] [body count]

#include "error.h"
#include "quietoperator.h"
#include "schemainstaller.h"
#include "session.h"
#include "testserver.h"
#include "uImportDbRoutines.h"
#include "uImportErrors.h"
#include "uImportOperator.h"
#include "uImportSoft.h"
#include "uImportXML.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <libpq-fe.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void writeParamFile(const QString &path, int params)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QTextStream out(&f);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application name=\"Bench\" ID=\"1\">\n"
        << "<description>bench</description><version><value>1.00</value></version>\n"
        << "<platforms><platform value=\"1\"><model value=\"1\"/></platform></platforms>\n"
        << "<config><module ID=\"1\" name=\"M\">\n";
    const int perSection = 100;
    for (int s = 0; s < params / perSection; ++s) {
        out << "<section name=\"S" << s << "\" index=\"" << s << "\"><description>section</description>\n";
        for (int p = 0; p < perSection; ++p) {
            const int id = s * perSection + p + 1;
            out << "<parameter name=\"P" << id << "\" ID=\"" << id << "\"><type>UINT32</type>"
                << "<description>parameter " << id << "</description><default>" << id << "</default>"
                << "<min>0</min><max>1000000</max></parameter>\n";
        }
        out << "</section>\n";
    }
    out << "</module></config></application>\n";
}

// Returns the bytes written; bodies are random so no two share a CRC.
qint64 writeSoftFile(const QString &folder, int bodies, qint64 bodySize)
{
    QDir().mkpath(folder + QStringLiteral("/bin"));
    QString files;
    QByteArray body(bodySize, Qt::Uninitialized);
    for (int i = 0; i < bodies; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
        const QString name = QStringLiteral("body%1.bin").arg(i);
        QFile f(folder + QStringLiteral("/bin/") + name);
        f.open(QIODevice::WriteOnly);
        f.write(body);
        const quint32 crc = crc32(0L, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
        files += QStringLiteral("<file ID=\"%1\" name=\"%2\" size=\"%3\" CRC32=\"%4\" sequence=\"%1\">"
                                "<remote_load>1</remote_load><path>bin</path></file>\n")
                     .arg(i + 1).arg(name).arg(body.size()).arg(crc, 8, 16, QLatin1Char('0'));
    }
    QFile xml(folder + QStringLiteral("/soft.xml"));
    xml.open(QIODevice::WriteOnly);
    xml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application name=\"Bench\" ID=\"1\">"
                             "<version><value>1.00</value></version><builds><build ID=\"1\" name=\"B\">"
                             "<platforms><platform value=\"1\"><model value=\"1\"/></platform></platforms>"
                             "<section ID=\"1\" name=\"root\"/><files><group ID=\"1\" name=\"g\">%1</group></files>"
                             "</build></builds></application>\n").arg(files).toUtf8());
    return qint64(bodies) * bodySize;
}

double zlibReadCrcSeconds(const QString &folder, int bodies)
{
    QElapsedTimer t;
    t.start();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < bodies; ++i) {
        QFile f(folder + QStringLiteral("/bin/body%1.bin").arg(i));
        f.open(QIODevice::ReadOnly);
        uLong crc = crc32(0L, Z_NULL, 0);
        qint64 n;
        while ((n = f.read(buffer.data(), buffer.size())) > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
    }
    return t.elapsed() / 1000.0;
}

// The import's own check of a body: the whole file read into memory, then its
// CRC-32, as the software import does before it stores the bytes.
double checkSeconds(const QString &folder, int bodies)
{
    QElapsedTimer t;
    t.start();
    QByteArray body;
    for (int i = 0; i < bodies; ++i) {
        const QString crc = TImportSoft::ReadBody(folder + QStringLiteral("/bin/body%1.bin").arg(i), body);
        Q_UNUSED(crc);
    }
    return t.elapsed() / 1000.0;
}

// The whole schema, as every program has it: the import's closing steps read beyond
// the parameter model.
void install(const kivtest::TestServer &bench)
{
    kivdb::InstallOptions options;
    options.server = bench.server();
    options.schema = QStringLiteral("BENCH");
    options.adminUser = bench.adminUser();
    options.adminPassword = bench.adminPassword();
    kivdb::SchemaInstaller::install(options);
}

struct Rates
{
    double params = 0; // parameters per second
    double bodies = 0; // body megabytes per second
    double bareParams = 0; // a bare client's parameters per second (PostgreSQL)
    double bareBodies = 0; // a bare client's body megabytes per second (PostgreSQL)
    qint64 peakKb = 0;     // the process's peak memory once the import ran
};

struct BareConnection
{
    explicit BareConnection(const QString &server) : conn(PQconnectdb(server.toUtf8().constData()))
    {
        if (PQstatus(conn) != CONNECTION_OK)
            throw EImportFailure(QStringLiteral("bare client: ") + QString::fromUtf8(PQerrorMessage(conn)));
    }
    ~BareConnection() { PQfinish(conn); }
    BareConnection(const BareConnection &) = delete;
    BareConnection &operator=(const BareConnection &) = delete;

    void check(PGresult *r, const char *what)
    {
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw EImportFailure(QStringLiteral("bare client: %1: %2").arg(QLatin1String(what), QString::fromUtf8(PQerrorMessage(conn))));
    }
    void exec(const char *sql) { check(PQexec(conn, sql), sql); }
    QByteArray value(const char *sql)
    {
        PGresult *r = PQexec(conn, sql);
        const QByteArray v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
        PQclear(r);
        if (v.isNull())
            throw EImportFailure(QStringLiteral("bare client: %1: %2").arg(QLatin1String(sql), QString::fromUtf8(PQerrorMessage(conn))));
        return v;
    }
    void prepare(const char *name, const char *sql) { check(PQprepare(conn, name, sql, 0, nullptr), sql); }
    void run(const char *name, const QList<QByteArray> &values)
    {
        std::vector<const char *> data;
        for (const QByteArray &v : values)
            data.push_back(v.isNull() ? nullptr : v.constData());
        check(PQexecPrepared(conn, name, int(data.size()), data.data(), nullptr, nullptr, 0), name);
    }

    PGconn *conn;
};

// What the server takes from a client that does nothing else, for the statements the
// import runs per parameter of the file: the parameter looked for by its key, stored,
// its definition stored with its type found by name, the version linked to it, and the
// ids taken 32 at a time. Each statement waits for its answer. They go into the schema
// the import filled, as parameters of a module of their own, and are undone afterwards.
double bareParamRate(const QString &server, int params)
{
    BareConnection c(server);
    c.exec("SET search_path TO bench");
    c.exec("BEGIN");
    const QByteArray version = c.value("SELECT MIN(APPLICATIONVERSIONID) FROM APPLICATIONVERSION");
    const QByteArray app = c.value("SELECT MIN(APPID) FROM APPLICATION");
    const QByteArray module = c.value("SELECT nextval('sq_parammodel')");
    c.exec(QByteArray("INSERT INTO MODULE (MODULEID, APPID, MODULENAME, MODULECONFIGID) VALUES (" + module + ", " + app
                      + ", 'bare', -1)").constData());
    c.prepare("ids", "SELECT nextval('sq_parammodel') FROM generate_series(1, 32)");
    c.prepare("find", "SELECT PARAMID FROM PARAM WHERE MODULEID = $1 AND CONFIGID = $2 AND COALESCE(PARENTID, -1) = $3");
    c.prepare("param", "INSERT INTO PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, SECTIONID, PARAMNAME, "
                       "PARAMDESC, INARRAY, PARAMORDER) VALUES ($1, $2, $3, $4, 'P', $5, $6, $7, 0, $8)");
    c.prepare("typeif", "INSERT INTO TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPENAME, DEFVAL, ACTUALVAL, PADDING, DEFINEID, "
                        "LENVAL, MINVAL, MAXVAL, TEMPL, HIDE, POOLID, POOLIND, POOLBITIND, TYPEID) "
                        "VALUES ($1, $2, $3, $4, $5, NULL, NULL, NULL, NULL, 0, 1000000, 1, 0, NULL, NULL, NULL, "
                        "COALESCE((SELECT MIN(TYPEID) FROM PARAMTYPE WHERE TYPENAME = $6 AND APPTYPEID = 1), "
                        "(SELECT MIN(TYPEID) FROM PARAMTYPE WHERE TYPENAME = $6 AND APPTYPEID IS NULL)))");
    c.prepare("link", "INSERT INTO PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES ($1, $2, $3) "
                      "ON CONFLICT (PARAMID, APPLICATIONVERSIONID) DO UPDATE SET TYPEIFID = excluded.TYPEIFID");
    std::vector<QByteArray> ids;
    const auto nextId = [&] {
        if (ids.empty()) {
            PGresult *r = PQexecPrepared(c.conn, "ids", 0, nullptr, nullptr, nullptr, 0);
            for (int row = PQntuples(r) - 1; row >= 0; --row)
                ids.emplace_back(PQgetvalue(r, row, 0));
            c.check(r, "ids");
        }
        QByteArray id = ids.back();
        ids.pop_back();
        return id;
    };
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= params; ++i) {
        const QByteArray config = QByteArray::number(i);
        c.run("find", {module, config, "-1"});
        const QByteArray param = nextId();
        c.run("param", {param, module, config, QByteArray(), QByteArray(), "P" + config, "parameter " + config, config});
        const QByteArray typeif = nextId();
        c.run("typeif",
              {typeif, param, QCryptographicHash::hash(config, QCryptographicHash::Sha1).toHex(), "UINT32", config, "UINT32"});
        c.run("link", {param, version, typeif});
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    c.exec("ROLLBACK");
    return params / seconds;
}

// What the server takes from a client that does nothing else: each body read from its
// file and stored by one INSERT with the body as a binary value, all in one transaction,
// into a scratch table dropped afterwards. Only the INSERTs are timed.
double bareInsertRate(const QString &server, const QString &folder, int bodies, qint64 bodyBytes)
{
    BareConnection c(server);
    const auto exec = [&](const char *sql) { c.exec(sql); };
    exec("CREATE TABLE kivbench_scratch (id integer PRIMARY KEY, body bytea)");
    exec("BEGIN");
    QByteArray body;
    QElapsedTimer t;
    qint64 nsecs = 0;
    for (int i = 0; i < bodies; ++i) {
        QFile f(folder + QStringLiteral("/bin/body%1.bin").arg(i));
        f.open(QIODevice::ReadOnly);
        body = f.readAll();
        const QByteArray id = QByteArray::number(i);
        const char *values[] = {id.constData(), body.constData()};
        const int lengths[] = {0, int(body.size())};
        const int formats[] = {0, 1};
        t.start();
        PGresult *r = PQexecParams(c.conn, "INSERT INTO kivbench_scratch (id, body) VALUES ($1, $2)", 2, nullptr, values,
                                   lengths, formats, 0);
        nsecs += t.nsecsElapsed();
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw EImportFailure(QStringLiteral("bare client: ") + QString::fromUtf8(PQerrorMessage(c.conn)));
    }
    t.start();
    exec("COMMIT");
    nsecs += t.nsecsElapsed();
    exec("DROP TABLE kivbench_scratch");
    return bodyBytes / 1048576.0 / (nsecs / 1e9);
}

Rates runOn(const QString &engine, const QString &work, int params, qint64 bodyBytes, int bodies)
{
    // Dropped with its schema, logins and roles however the run ends.
    const kivtest::TestServer bench(engine, kivtest::TestServer::Empty);
    if (!bench.isReady())
        throw std::runtime_error(bench.failure().toStdString());
    const QString server = bench.server();
    Rates rates;
    install(bench);
    {
        db::Session s;
        s.connectOwner(server);
        s.setSchema(QStringLiteral("BENCH"));
        TImportDbRoutines routines(s);
        QuietOperator op;

        QElapsedTimer t;
        t.start();
        TImportXML paramRun(routines, op);
        if (!paramRun.ImportParamFile(work + QStringLiteral("/param.xml")))
            throw EImportFailure(QStringLiteral("the parameter file was not imported: ") + op.errors.join(QLatin1Char('\n')));
        const double paramSeconds = t.elapsed() / 1000.0;
        s.commit();

        const double zlibSeconds = zlibReadCrcSeconds(work + QStringLiteral("/soft"), bodies);
        const double checkOnly = checkSeconds(work + QStringLiteral("/soft"), bodies);
        t.restart();
        TImportXML softRun(routines, op);
        softRun.ImportSoftFile(work + QStringLiteral("/soft/soft.xml"));
        const double softSeconds = t.elapsed() / 1000.0;
        s.commit();

        const double mb = bodyBytes / 1048576.0;
        std::printf("%-9s parameters: %d in %.2f s = %.0f parameters/s\n", qPrintable(engine), params, paramSeconds,
                    params / paramSeconds);
        std::printf("%-9s bodies: %.0f MB in %.2f s = %.1f MB/s (check and store)\n", qPrintable(engine), mb,
                    softSeconds, mb / softSeconds);
        std::printf("%-9s zlib CRC-32 read from disk: %.1f MB/s; the import's read and check: %.1f MB/s (%.0f%%); "
                    "check and store: %.0f%%\n", qPrintable(engine), mb / zlibSeconds, mb / checkOnly,
                    100.0 * zlibSeconds / checkOnly, 100.0 * zlibSeconds / softSeconds);
        rates = {params / paramSeconds, mb / softSeconds, 0, peakRssKb()};
        if (engine == QLatin1String("postgres")) {
            rates.bareParams = bareParamRate(server, params);
            std::printf("%-9s parameters through a bare client (each statement waiting for its answer): %.0f parameters/s\n",
                        qPrintable(engine), rates.bareParams);
            rates.bareBodies = bareInsertRate(server, work + QStringLiteral("/soft"), bodies, bodyBytes);
            std::printf("%-9s bodies through a bare client (one INSERT per body): %.1f MB/s\n", qPrintable(engine),
                        rates.bareBodies);
        }
    }
    return rates;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int params = args.size() > 1 ? args[1].toInt() : 20000;
    const qint64 totalMb = args.size() > 2 ? args[2].toLongLong() : 200;
    const int bodies = args.size() > 3 ? args[3].toInt() : 20;
    const qint64 bodySize = totalMb * 1048576 / bodies;

    kivdb::registerDatabaseObjects();
    QTemporaryDir work;
    writeParamFile(work.filePath(QStringLiteral("param.xml")), params);
    const qint64 bodyBytes = writeSoftFile(work.filePath(QStringLiteral("soft")), bodies, bodySize);
    std::printf("files: %d parameters; %d bodies of %.1f MB\n", params, bodies, bodySize / 1048576.0);

    qint64 importPeakKb = -1;
    try {
        const Rates sqlite = runOn(QStringLiteral("sqlite"), work.path(), params, bodyBytes, bodies);
        importPeakKb = sqlite.peakKb;
        if (!qEnvironmentVariableIsEmpty("KIV_TEST_PG")) {
            const Rates postgres = runOn(QStringLiteral("postgres"), work.path(), params, bodyBytes, bodies);
            importPeakKb = postgres.peakKb;
            // The two engines side by side, from the same run on the same machine.
            std::printf("\n%-12s %14s %10s\n", "", "parameters/s", "bodies MB/s");
            std::printf("%-12s %14.0f %10.1f\n", "sqlite", sqlite.params, sqlite.bodies);
            std::printf("%-12s %14.0f %10.1f\n", "postgres", postgres.params, postgres.bodies);
            std::printf("%-12s %14.2f %10.2f\n", "postgres/sqlite", postgres.params / sqlite.params,
                        postgres.bodies / sqlite.bodies);
            // What the server takes from a bare client, and the import's share of it.
            std::printf("%-12s %14.0f %10.1f\n", "bare client", postgres.bareParams, postgres.bareBodies);
            std::printf("%-12s %14.2f %10.2f\n\n", "postgres/bare", postgres.params / postgres.bareParams,
                        postgres.bodies / postgres.bareBodies);
        } else {
            std::printf("KIV_TEST_PG is not set: PostgreSQL not measured\n");
        }
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    } catch (const EImportError &e) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(e.text()));
        return 1;
    } catch (const std::exception &e) {
        // Caught, so that the servers made are dropped on the way here.
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    // The bare client's own buffers come after and are not counted.
    std::printf("peak memory: %.1f MB; largest body %.1f MB; all bodies %.0f MB\n", importPeakKb / 1024.0,
                bodySize / 1048576.0, bodyBytes / 1048576.0);
    return 0;
}
