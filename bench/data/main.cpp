// Data-set figures on 100,000 rows of a 10-column view, against the same work done with
// plain QSqlQuery on the same engine. Prints its figures; asserts nothing.
//
//   bench_data                 the embedded engine, in a temporary folder
//   bench_data postgresql://owner:pw@host:port/database-to-create

#include "accounts.h"
#include "error.h"
#include "field.h"
#include "query.h"
#include "serveradmin.h"
#include "session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

constexpr int kRows = 100000;

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// The peak resident size since the last resetPeak(), in KB (Linux keeps it per process).
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// The best of several runs, for work on rows already in memory: one run takes a few
// milliseconds, well within the noise of a busy machine.
constexpr int kRuns = 15;

double bestOf(int runs, const std::function<void()> &work)
{
    double best = ms(work);
    for (int i = 1; i < runs; ++i)
        best = std::min(best, ms(work));
    return best;
}

double bestMs(const std::function<void()> &work) { return bestOf(kRuns, work); }

void fill(db::Session &owner)
{
    owner.execute("CREATE TABLE &schema.T_BENCH (ID INTEGER PRIMARY KEY, CODE VARCHAR(20) NOT NULL, NAME VARCHAR(60),"
                  " AMOUNT NUMERIC(12,2), QTY INTEGER, CREATED TIMESTAMP, GROUP_ID INTEGER, FLAG INTEGER,"
                  " NOTE VARCHAR(100), RATE NUMERIC(10,4))");
    owner.execute("CREATE VIEW &schema.V_BENCH AS SELECT ID, CODE, NAME, AMOUNT, QTY, CREATED, GROUP_ID, FLAG, NOTE, RATE FROM T_BENCH");
    for (int i = 1; i <= kRows; ++i) {
        owner.execute("INSERT INTO &schema.T_BENCH VALUES (:ID, :CODE, :NAME, :AMOUNT, :QTY, :CREATED, :G, :F, :NOTE, :RATE)",
                      {{"ID", i}, {"CODE", QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'))},
                       {"NAME", QStringLiteral("Item number %1").arg(i)}, {"AMOUNT", (i % 1000) * 1.25},
                       {"QTY", i % 37}, {"CREATED", QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 60)},
                       {"G", i % 10}, {"F", i % 2}, {"NOTE", QStringLiteral("note %1").arg(i % 100)}, {"RATE", i / 7.0}});
    }
    owner.commit();
}

struct Row
{
    const char *what;
    double layer;
    double raw;
};

void print(const QList<Row> &rows)
{
    std::printf("%-34s %12s %12s %8s\n", "work", "data set ms", "QSqlQuery ms", "ratio");
    for (const Row &r : rows)
        std::printf("%-34s %12.1f %12.1f %8.2f\n", r.what, r.layer, r.raw, r.raw > 0 ? r.layer / r.raw : 0.0);
}

// The same work on the engine's own connection, reading every value as the data set does.
QList<QVariantList> rawFetch(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(sql);
    QList<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// A file body of 10 MB stored and read back, through the layer and through the engine's own
// connection, each in a transaction of its own as an import or the load server does.
constexpr int kBodyBytes = 10 * 1024 * 1024;

QList<Row> blobRows(db::Session &owner, QSqlDatabase raw)
{
    QByteArray body(kBodyBytes, Qt::Uninitialized);
    for (int i = 0; i < body.size(); ++i)
        body[i] = char((i * 7919) >> 3);
    owner.execute("CREATE TABLE &schema.T_BODY (ID INTEGER PRIMARY KEY, DATA BLOB)");
    owner.commit();
    int id = 0;
    resetPeak();
    const long beforeStore = residentKb();
    owner.execute("INSERT INTO &schema.T_BODY (ID, DATA) VALUES (:ID, :DATA)", {{"ID", ++id}, {"DATA", body}});
    owner.commit();
    const long storePeak = peakKb() - beforeStore;
    const double store = bestOf(3, [&] {
        owner.execute("INSERT INTO &schema.T_BODY (ID, DATA) VALUES (:ID, :DATA)", {{"ID", ++id}, {"DATA", body}});
        owner.commit();
    });
    QByteArray read;
    resetPeak();
    const long beforeRead = residentKb();
    {
        db::Query q(&owner);
        q.setSql("SELECT DATA FROM &schema.T_BODY WHERE ID = 1");
        q.open();
        read = q.field(0)->asBytes();
    }
    const long readPeak = peakKb() - beforeRead;
    read.clear();
    const double load = bestOf(3, [&] {
        db::Query q(&owner);
        q.setSql("SELECT DATA FROM &schema.T_BODY WHERE ID = :ID");
        q.paramByName("ID").setValue(1);
        q.open();
        read = q.field(0)->asBytes();
    });
    const double rawStore = bestOf(3, [&] {
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("INSERT INTO BENCH.T_BODY (ID, DATA) VALUES (?, ?)"));
        q.addBindValue(++id);
        q.addBindValue(body);
        q.exec();
        raw.commit();
    });
    QByteArray rawRead;
    const double rawLoad = bestOf(3, [&] {
        QSqlQuery q(raw);
        q.prepare(QStringLiteral("SELECT DATA FROM BENCH.T_BODY WHERE ID = ?"));
        q.addBindValue(1);
        q.exec();
        q.next();
        rawRead = q.value(0).toByteArray();
    });
    std::printf("blob checks: read %s, raw read %s\n", read == body ? "same" : "DIFFERENT",
                rawRead == body ? "same" : "DIFFERENT");
    std::printf("blob memory over the 10 MB body: store %ld KB, read %ld KB at peak\n", storePeak, readPeak);
    return {{"store a 10 MB body", store, rawStore}, {"read a 10 MB body", load, rawLoad}};
}

void run(const QString &server)
{
    db::ServerAdmin::createServer(server);
    db::Session owner;
    owner.connectOwner(server);
    db::ServerAdmin::createSchema(owner, "BENCH");
    owner.commit();
    owner.setSchema("BENCH");

    const QString plainSql = QStringLiteral("SELECT * FROM BENCH.V_BENCH ORDER BY ID");
    QSqlDatabase raw;
    if (server.startsWith("postgres")) {
        const QUrl url(server);
        raw = QSqlDatabase::addDatabase("QPSQL", "bench_raw");
        raw.setHostName(url.host());
        raw.setPort(url.port(5432));
        raw.setDatabaseName(url.path().mid(1));
        raw.setUserName(url.userName());
        raw.setPassword(url.password());
    } else {
        raw = QSqlDatabase::addDatabase("QSQLITE", "bench_raw");
        raw.setDatabaseName(QDir(server).filePath("server.db"));
    }
    raw.open();
    if (!server.startsWith("postgres"))
        QSqlQuery(raw).exec(QStringLiteral("ATTACH DATABASE '%1' AS BENCH").arg(QDir(server).filePath("BENCH.db")));
    // Bodies first: their memory peaks are measured before the rows take their room.
    const QList<Row> blobs = blobRows(owner, raw);
    std::printf("filling %d rows...\n", kRows);
    fill(owner);

    QList<Row> rows;
    QList<QVariantList> rawRows;
    // One unmeasured run of each, so both read from a warm cache; the memory each takes is
    // measured here, on fresh allocations.
    const long before = residentKb();
    rawRows = rawFetch(raw, plainSql);
    const long rawKb = residentKb() - before;
    long setKb = 0;
    {
        db::Query warm(&owner);
        warm.setSql(plainSql);
        const long beforeSet = residentKb();
        warm.open();
        warm.fetchAll();
        setKb = residentKb() - beforeSet;
    }
    const double rawOpen = ms([&] { rawRows = rawFetch(raw, plainSql); });

    db::Query q(&owner);
    q.setSql(QStringList{"SELECT * FROM &schema.V_BENCH", "&ORDER &FIELD"});
    q.setMacro("ORDER", "ORDER BY");
    q.setMacro("FIELD", "ID");
    const double open = ms([&] { q.open(); q.fetchAll(); });
    rows.append({"open and fetch all", open, rawOpen});

    qint64 sum = 0;
    const double scroll = bestMs([&] {
        sum = 0;
        for (q.first(); !q.isEof(); q.next())
            sum += q.field(0)->value().toLongLong();
    });
    // The same on a scrollable QSqlQuery whose rows are all read, and against a plain list
    // of the rows in memory, the least any cursor can cost.
    QSqlQuery scrollable(raw);
    scrollable.exec(plainSql);
    scrollable.last();
    qint64 rawSum = 0;
    const double rawScroll = bestMs([&] {
        rawSum = 0;
        for (scrollable.first(); scrollable.isValid(); scrollable.next())
            rawSum += scrollable.value(0).toLongLong();
    });
    qint64 listSum = 0;
    const double listScroll = bestMs([&] {
        listSum = 0;
        for (const QVariantList &r : rawRows)
            listSum += r[0].toLongLong();
    });
    scrollable.finish();
    rows.append({"scroll end to end", scroll, rawScroll});
    rows.append({"  the same against a list in memory", scroll, listScroll});

    const QString lastCode = QStringLiteral("C%1").arg(kRows, 6, 10, QLatin1Char('0'));
    const double locateKey = bestMs([&] { q.locate("CODE", lastCode); });
    const double rawLocateKey = bestMs([&] {
        for (const QVariantList &r : rawRows)
            if (r[1].toString() == lastCode) break;
    });
    rows.append({"Locate on a key (last row)", locateKey, rawLocateKey});

    const double locatePrefix = bestMs([&] { q.locate("NAME", "item number 9999", db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive); });
    const double rawLocatePrefix = bestMs([&] {
        for (const QVariantList &r : rawRows)
            if (r[2].toString().startsWith(QLatin1String("item number 9999"), Qt::CaseInsensitive)) break;
    });
    rows.append({"Locate on a prefix", locatePrefix, rawLocatePrefix});

    int matches = 0;
    const double filter = bestMs([&] {
        q.setFilter("GROUP_ID = 3 AND QTY > 10");
        q.setFiltered(true);
        matches = q.recordCount();
        q.setFiltered(false);
    });
    int rawMatches = 0;
    const double rawFilter = bestMs([&] {
        rawMatches = 0;
        for (const QVariantList &r : rawRows)
            if (r[6].toInt() == 3 && r[4].toInt() > 10) ++rawMatches;
    });
    rows.append({"local filter", filter, rawFilter});

    const double reorder = ms([&] {
        q.close();
        q.macroByName("FIELD").setValue("NAME DESC");
        q.open();
        q.fetchAll();
    });
    const double rawReorder = ms([&] { rawRows = rawFetch(raw, QStringLiteral("SELECT * FROM BENCH.V_BENCH ORDER BY NAME DESC")); });
    rows.append({"re-query with a new ORDER", reorder, rawReorder});

    rows.append(blobs);

    print(rows);
    std::printf("checks: sum %lld/%lld/%lld, filter %d/%d rows\n", sum, rawSum, listSum, matches, rawMatches);
    std::printf("memory: data set %ld KB, plain rows %ld KB, ratio %.2f\n", setKb, rawKb,
                rawKb > 0 ? double(setKb) / rawKb : 0.0);
    q.close();
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase("bench_raw");
    owner.disconnect();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString server = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("server");
    std::printf("engine: %s\n", server.startsWith("postgres") ? "postgres" : "sqlite");
    try {
        run(server);
    } catch (const db::Error &e) {
        std::fprintf(stderr, "bench_data: %s\n", e.what());
        db::ServerAdmin::dropServer(server);
        return 1;
    }
    db::ServerAdmin::dropServer(server);
    return 0;
}
