// The schema's packages as one registration: routines several units declare for the
// same package end up in one package, a routine declared twice is refused, and the
// cache routines of the configurations keep a terminal's cached document and state.

#include "error.h"
#include "loadserverfixture.h"
#include "packageregistry.h"
#include "packages/packageroutine.h"
#include "query.h"
#include "schemainstaller.h"
#include "session.h"
#include "storedproc.h"
#include "testserver.h"

#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>

#include <ctime>

using namespace lsfixture;

namespace {

// Builds a routine whose handler does nothing: the duplicate test only groups such routines into
// packages and does not call them.
PackageRoutine routine(const char *package, const char *name)
{
    // The values are matched by position, so a change in the order of PackageRoutine's members has
    // to be repeated here.
    return {QLatin1String(package), QLatin1String(name), false, db::FieldType::Unknown, {}, [](db::RoutineCall &) {}};
}

// Asks the schema's own routine rather than the table. A null result would turn into 0, which is
// none of the states 1, 2 and 3 expected below, so it cannot pass for a real one.
int cacheState(db::Session &s, int terminal)
{
    return db::StoredProc::call(s, QStringLiteral("PCK_HELPERS.F_CACHESTATUS"),
                                QVariantMap{{QStringLiteral("ACONFIG"), Config}, {QStringLiteral("ATERMINAL"), terminal}})
        .toInt();
}

// Reads the column directly, past the package routines, and keeps the QVariant so that the caller
// can tell a null document from a stored one.
QVariant cachedDocument(db::Session &s, int terminal)
{
    return s.singleValue(QStringLiteral("SELECT CACHEBLOB FROM &schema.TERMINALGROUP WHERE TERMINALID = :T"),
                         {{QStringLiteral("T"), terminal}});
}

void storeDocument(db::Session &s, int terminal)
{
    // The terminal goes in as text here, while the status routines take it as a number.
    db::StoredProc::call(s, QStringLiteral("PCK_EXPORTXML.P_UPDCASHEBLOB"),
                         QVariantMap{{QStringLiteral("ATerminalConfigID"), Config},
                                     {QStringLiteral("ATerminalId"), QString::number(terminal)},
                                     {QStringLiteral("blob_value"), QByteArray("<application/>")}});
}

} // namespace

// Qt Test pairs each test with the slot of the same name ending in _data and runs it once per row.
// The tests that need a server take their rows from addEngineRows, which supplies the "engine"
// column they fetch.
class tst_Packages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routinesOfSeveralUnits_data();
    void routinesOfSeveralUnits();
    void routineDeclaredTwice_data();
    void routineDeclaredTwice();
    void cacheRoutines_data() { kivtest::addEngineRows(); }
    void cacheRoutines();
    void cacheOfUnknownTerminal_data() { kivtest::addEngineRows(); }
    void cacheOfUnknownTerminal();
    void stampsAreTheStatementsTime_data() { kivtest::addEngineRows(); }
    void stampsAreTheStatementsTime();
};

// In a TZ value the sign counts westward, so -3 means ahead of UTC: 12:00 UTC reads as 15:00. The
// C library takes the new value at tzset.
void tst_Packages::initTestCase()
{
    // Local time three hours east of UTC, so a stamp taken in UTC shows.
    qputenv("TZ", "MSK-3");
    ::tzset();
    // routinesOfSeveralUnits searches the registry without starting a server, so the registration
    // has to be done before it runs.
    kivdb::registerDatabaseObjects();
}

// One routine of each unit that fills a shared package: a unit whose package was
// registered first would hide the others' routines.
void tst_Packages::routinesOfSeveralUnits_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("routine");
    // This row and the next two spell one package in three ways and ask for three different
    // routines; they pass together only if the lookup ignores the case of the package name.
    QTest::newRow("pck_Config of the import") << "pck_Config" << "f_InsApp";
    QTest::newRow("pck_Config of the export") << "PCK_CONFIG" << "f_GetConvArrayId";
    QTest::newRow("pck_Config of the cache") << "pck_config" << "f_GetTermByConfig";
    QTest::newRow("PCK_HELPERS of the import") << "PCK_HELPERS" << "f_getKalvoroAppId";
    QTest::newRow("PCK_HELPERS of the export") << "PCK_HELPERS" << "F_CACHESTATUS";
    QTest::newRow("pck_HELPERS of the terminals") << "pck_HELPERS" << "f_ExportDictionary";
    QTest::newRow("PCK_TERMINAL of the import") << "PCK_TERMINAL" << "f_DefineTT";
    QTest::newRow("PCK_TERMINAL of the terminals") << "PCK_TERMINAL" << "CREATE_TERMINAL";
    QTest::newRow("PCK_EXPORTXML of the import") << "PCK_EXPORTXML" << "F_ISBUILD";
    QTest::newRow("PCK_EXPORTXML of the load server") << "PCK_EXPORTXML" << "f_GetFileData";
    QTest::newRow("PCK_TEMPLATE of the file operations") << "pck_template" << "f_GetFileOperationNextRowId";
    QTest::newRow("PCK_TEMPLATE rows of the file operations") << "pck_TEMPLATE" << "p_AddFileOperationArrayRow";
    QTest::newRow("the menu") << "MENUPACK" << "GET_MENU_ITEM_RIGHT";
}

void tst_Packages::routinesOfSeveralUnits()
{
    QFETCH(QString, package);
    QFETCH(QString, routine);
    QVERIFY2(db::PackageRegistry::instance().find(package, routine), qPrintable(package + '.' + routine));
}

void tst_Packages::routineDeclaredTwice_data()
{
    QTest::addColumn<QString>("secondPackage");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same names") << "pck_Config" << "f_GetAppVersion" << true;
    QTest::newRow("names in other case") << "PCK_CONFIG" << "F_GETAPPVERSION" << true;
    QTest::newRow("another routine") << "PCK_CONFIG" << "f_GetConvArrayId" << false;
    // A routine is identified by package and name together, so a name already used in one package
    // stays free in another.
    QTest::newRow("another package") << "PCK_HELPERS" << "f_GetAppVersion" << false;
}

void tst_Packages::routineDeclaredTwice()
{
    QFETCH(QString, secondPackage);
    QFETCH(QString, secondName);
    QFETCH(bool, refused);
    // The helper takes C strings while the row's names are QStrings, so the names are left empty
    // here and set afterwards.
    PackageRoutine second = routine("", "");
    second.package = secondPackage;
    second.name = secondName;
    const QList<PackageRoutine> routines{routine("pck_Config", "f_GetAppVersion"), second};
    bool thrown = false;
    // Declared outside the try block because the count is checked after it. When the list is
    // refused, the assignment does not happen and the vector stays empty.
    std::vector<std::unique_ptr<db::Package>> packages;
    try {
        packages = packagesOf(routines);
    } catch (const std::logic_error &e) {
        thrown = true;
        // The comparison is case-sensitive, so the message must carry the later declaration's
        // spelling: F_GETAPPVERSION in the second row, not f_GetAppVersion.
        QVERIFY(QString::fromUtf8(e.what()).contains(secondName));
    }
    QCOMPARE(thrown, refused);
    // pck_Config with PCK_CONFIG must give one package holding both routines; pck_Config with
    // PCK_HELPERS must give two.
    if (!refused)
        QCOMPARE(int(packages.size()), secondPackage.compare(QLatin1String("pck_Config"), Qt::CaseInsensitive) == 0 ? 1 : 2);
}

// Follows the state through its values: 3 with no document cached, 1 once one is stored, 2 when
// set by hand, and 3 again after deletion. The second terminal is the control that shows whether a
// call reached further than its own terminal.
void tst_Packages::cacheRoutines()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);

    QCOMPARE(cacheState(*s, Terminal), 3);
    storeDocument(*s, Terminal);
    storeDocument(*s, BigEndianTerminal);
    QCOMPARE(cacheState(*s, Terminal), 1);
    db::StoredProc::call(*s, QStringLiteral("PCK_HELPERS.P_UPDATECACHESTATUS"),
                         QVariantMap{{QStringLiteral("ATCONFIG"), Config}, {QStringLiteral("ATERMINALID"), Terminal},
                                     {QStringLiteral("AISCACHED"), 2}});
    QCOMPARE(cacheState(*s, Terminal), 2);
    QCOMPARE(cacheState(*s, BigEndianTerminal), 1);

    // The list comes back as a cursor, so the parameter is set after prepare and before open, and
    // the rows are then walked to the end.
    db::StoredProc list(s.get());
    list.setStoredProcName(QStringLiteral("PCK_TERMINALCONFIG.f_getTGTerminalList"));
    list.prepare();
    list.setParamValue(QStringLiteral("AConfig"), Config);
    list.open();
    QStringList rows;
    for (list.first(); !list.isEof(); list.next())
        rows << list.value(QStringLiteral("TERMINALID")).toString() + ':' + list.value(QStringLiteral("CACHESTATE")).toString();
    // The lists are compared element by element, so the order of the terminals counts as well as
    // their states.
    QCOMPARE(rows, QStringList({QStringLiteral("1001:2"), QStringLiteral("1002:1")}));

    // Deleting for one terminal must reset the state and clear the document together, and leave
    // the other terminal's document in place.
    db::StoredProc::call(*s, QStringLiteral("PCK_TERMINALCONFIG.P_DELCACHECONFIG"),
                         QVariantMap{{QStringLiteral("ACONFIG"), Config}, {QStringLiteral("ATERMINALID"), Terminal}});
    QCOMPARE(cacheState(*s, Terminal), 3);
    QVERIFY(cachedDocument(*s, Terminal).isNull());
    QVERIFY(!cachedDocument(*s, BigEndianTerminal).isNull());
    // No terminal is named here: the call covers the whole configuration, and so reaches the
    // document the previous call left.
    db::StoredProc::call(*s, QStringLiteral("PCK_TERMINALCONFIG.p_DelGroupCacheConfig"),
                         QVariantMap{{QStringLiteral("AConfig"), Config}});
    QCOMPARE(cacheState(*s, BigEndianTerminal), 3);
    QVERIFY(cachedDocument(*s, BigEndianTerminal).isNull());
}

// Reading and writing differ for a terminal that does not exist: the state reads as 3, the same as
// for one with nothing cached, but setting it fails with NoDataFound.
void tst_Packages::cacheOfUnknownTerminal()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    QCOMPARE(cacheState(*s, 4242), 3);
    QCOMPARE(kivtest::errorCodeOf([&] {
                 db::StoredProc::call(*s, QStringLiteral("PCK_HELPERS.P_UPDATECACHESTATUS"),
                                      QVariantMap{{QStringLiteral("ATCONFIG"), Config},
                                                  {QStringLiteral("ATERMINALID"), 4242},
                                                  {QStringLiteral("AISCACHED"), 1}});
             }),
             db::ErrorCode::NoDataFound);
}

namespace {

// A time may arrive as a date-time or as text. Of text only the first 19 characters are read, the
// length of the pattern, so fractions of a second are dropped. Text that does not fit gives an
// invalid value.
QDateTime asDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// A session keeps its transaction open for as long as the program runs: what a routine
// stamps is the time of its statement, in local time, not the start of that transaction.
void tst_Packages::stampsAreTheStatementsTime()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    const QString now = QStringLiteral("SELECT &sysdate AS NOW_");
    const QDateTime start = asDateTime(s->singleValue(now));
    QVERIFY(start.isValid());
    // The database's clock moves on to the next second while the transaction stays open.
    QDateTime later;
    // The wait normally ends within a second: from a start at 0.9 of a second it takes about 0.1.
    // If the clock stood still for the whole transaction, the loop would run out after five
    // seconds and the check below would fail.
    QDeadlineTimer deadline(5000);
    do
        later = asDateTime(s->singleValue(now));
    while (later.toSecsSinceEpoch() == start.toSecsSinceEpoch() && !deadline.hasExpired());
    QVERIFY(later.toSecsSinceEpoch() > start.toSecsSinceEpoch());

    const qint64 pos = db::StoredProc::call(*s, QStringLiteral("PCK_POS.CREATE_POS"),
                                            QVariantMap{{QStringLiteral("P_TRADEMARKNAME"), QStringLiteral("Stamp")},
                                                        {QStringLiteral("P_ISACTIVE"), 1}})
                           .toLongLong();
    const QDateTime stamped = asDateTime(s->singleValue(QStringLiteral("SELECT DATECREATE FROM &schema.POS WHERE POSID = :ID"),
                                                        {{QStringLiteral("ID"), pos}}));
    // A stamp taken from the start of the transaction would be at least one second too early, and
    // one in UTC 10800 seconds too early. Equality passes because whole seconds are compared.
    QVERIFY2(stamped.toSecsSinceEpoch() >= later.toSecsSinceEpoch(),
             qPrintable(stamped.toString(Qt::ISODate) + QStringLiteral(" before ") + later.toString(Qt::ISODate)));
    // The upper bound is read after the insert, so a stamp running ahead of the database's clock
    // fails too.
    QVERIFY2(stamped.toSecsSinceEpoch() <= asDateTime(s->singleValue(now)).toSecsSinceEpoch(),
             qPrintable(stamped.toString(Qt::ISODate)));
}

// Runs without a display. The moc output is included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Packages)
#include "tst_packages.moc"
