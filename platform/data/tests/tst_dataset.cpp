// Data sets over queries on both engines: fields, navigation, search, bookmarks, filters,
// macros and parameters, editing, client-only fields, events and master-detail.

#include "datasource.h"
#include "error.h"
#include "field.h"
#include "package.h"
#include "packageregistry.h"
#include "query.h"
#include "routinecall.h"
#include "serveradmin.h"
#include "session.h"
#include "testserver.h"

#include <QtTest/QTest>

using namespace db;

namespace {

// Groups 1..2 and items 1..5; item 5 has no amount and no date.
void createFixture(const kivtest::TestServer &server)
{
    auto owner = server.connectOwner();
    owner->setSchema(server.schema());
    const QStringList ddl = {
        "CREATE TABLE &schema.T_GROUP (ID INTEGER PRIMARY KEY, NAME VARCHAR(20) NOT NULL)",
        "CREATE TABLE &schema.T_ITEM (ID INTEGER PRIMARY KEY, NAME VARCHAR(40) NOT NULL, AMOUNT NUMERIC(12,2),"
        " CREATED TIMESTAMP, GROUP_ID INTEGER NOT NULL REFERENCES T_GROUP (ID))",
        "CREATE TABLE &schema.T_NOTE (ID INTEGER PRIMARY KEY, ITEM_ID INTEGER NOT NULL REFERENCES T_ITEM (ID))",
        "INSERT INTO &schema.T_GROUP VALUES (1, 'first')",
        "INSERT INTO &schema.T_GROUP VALUES (2, 'second')",
        "INSERT INTO &schema.T_ITEM VALUES (1, 'Alpha', 12.5, '2024-01-02 03:04:05', 1)",
        "INSERT INTO &schema.T_ITEM VALUES (2, 'beta', 3, '2024-02-29 00:00:00', 1)",
        "INSERT INTO &schema.T_ITEM VALUES (3, 'Gamma', 7.25, '2023-12-31 23:59:59', 2)",
        "INSERT INTO &schema.T_ITEM VALUES (4, 'O''Hara', 100, '2024-03-01 12:00:00', 2)",
        "INSERT INTO &schema.T_ITEM VALUES (5, 'alphabet', NULL, NULL, 2)",
        "INSERT INTO &schema.T_NOTE VALUES (1, 4)",
    };
    for (const QString &sql : ddl)
        owner->execute(sql);
    owner->commit();
}

std::unique_ptr<Query> itemQuery(Session &s)
{
    auto q = std::make_unique<Query>(&s);
    q->setName("qItems");
    q->setSql(QStringList{"SELECT * FROM &shema.T_ITEM", "&ORDER &FIELD"});
    q->setMacro("ORDER", "ORDER BY");
    q->setMacro("FIELD", "ID");
    q->setKeyFields("ID");
    return q;
}

QList<int> ids(DataSet &q)
{
    QList<int> out;
    q.first();
    while (!q.isEof()) {
        out << q.fieldByName("ID")->asInteger();
        q.next();
    }
    return out;
}

class TestPack : public Package
{
public:
    TestPack() : Package("TST_ITEM_PACK")
    {
        addProcedure("UPD_ITEM", {{"P_ID", FieldType::Integer}, {"P_NAME"}}, [](RoutineCall &c) {
            c.exec("UPDATE &schema.T_ITEM SET NAME = :N WHERE ID = :I", {{"N", c.arg("P_NAME").toString() + " (proc)"}, {"I", c.arg("P_ID")}});
        });
    }
};

} // namespace

class tst_DataSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fields_data() { kivtest::addEngineRows(); }
    void fields();
    void navigation_data() { kivtest::addEngineRows(); }
    void navigation();
    void locate_data();
    void locate();
    void lookupAndBookmarks_data() { kivtest::addEngineRows(); }
    void lookupAndBookmarks();
    void localFilter_data();
    void localFilter();
    void schemaOfTheQuery_data() { kivtest::addEngineRows(); }
    void schemaOfTheQuery();
    void serverFilter_data();
    void serverFilter();
    void rowLimit_data();
    void rowLimit();
    void macrosAndOrder_data() { kivtest::addEngineRows(); }
    void macrosAndOrder();
    void params_data() { kivtest::addEngineRows(); }
    void params();
    void clientOnlyField_data() { kivtest::addEngineRows(); }
    void clientOnlyField();
    void editing_data() { kivtest::addEngineRows(); }
    void editing();
    void postThroughProcedure_data() { kivtest::addEngineRows(); }
    void postThroughProcedure();
    void events_data() { kivtest::addEngineRows(); }
    void events();
    void masterDetail_data() { kivtest::addEngineRows(); }
    void masterDetail();
    void lazyFetch_data() { kivtest::addEngineRows(); }
    void lazyFetch();
    void valueAt_data() { kivtest::addEngineRows(); }
    void valueAt();
};

void tst_DataSet::initTestCase()
{
    if (!PackageRegistry::instance().contains("TST_ITEM_PACK"))
        PackageRegistry::instance().add(std::make_unique<TestPack>());
}

void tst_DataSet::fields()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->open();
    QCOMPARE(q->fieldNames(), (QStringList{"ID", "NAME", "AMOUNT", "CREATED", "GROUP_ID"}));
    QCOMPARE(q->fieldByName("id")->dataType(), FieldType::Integer);
    QCOMPARE(q->fieldByName("NAME")->dataType(), FieldType::String);
    QCOMPARE(q->fieldByName("NAME")->size(), 40);
    QCOMPARE(q->fieldByName("AMOUNT")->dataType(), FieldType::Float);
    QCOMPARE(q->fieldByName("CREATED")->dataType(), FieldType::DateTime);
    Field *name = q->fieldByName("NAME");
    QCOMPARE(name->displayLabel(), QStringLiteral("NAME"));
    name->setDisplayLabel("Наименование");
    name->setTag(0xFFFB);
    name->setVisible(false);
    // Field settings stay with the field when the same statement is opened again.
    q->close();
    q->open();
    QCOMPARE(q->fieldByName("NAME"), name);
    QCOMPARE(name->displayLabel(), QStringLiteral("Наименование"));
    QCOMPARE(name->tag(), quint16(0xFFFB));
    QVERIFY(!name->isVisible());
    // One text form on both engines.
    QCOMPARE(q->fieldByName("AMOUNT")->asString(), QStringLiteral("12.5"));
    QCOMPARE(q->fieldByName("CREATED")->asString(), QStringLiteral("2024-01-02 03:04:05"));
    QCOMPARE(q->fieldByName("ID")->value().toInt(), 1);
    QCOMPARE(kivtest::errorCodeOf([&] { q->fieldByName("NO_SUCH"); }), ErrorCode::InvalidIdentifier);
    QVERIFY(!q->findField("NO_SUCH"));
}

void tst_DataSet::navigation()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->open();
    QVERIFY(q->isBof());
    QVERIFY(!q->isEof());
    QCOMPARE(q->recNo(), 1);
    q->prior();
    QVERIFY(q->isBof());
    QCOMPARE(q->recNo(), 1);
    QCOMPARE(q->moveBy(2), 2);
    QCOMPARE(q->fieldByName("ID")->asInteger(), 3);
    q->last();
    QVERIFY(q->isEof());
    QCOMPARE(q->recNo(), 5);
    q->next();
    QCOMPARE(q->recNo(), 5);
    QCOMPARE(q->moveBy(-10), -4);
    QVERIFY(q->isBof());
    q->setRecNo(4);
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("O'Hara"));
    QCOMPARE(q->recordCount(), 5);
    QCOMPARE(ids(*q), (QList<int>{1, 2, 3, 4, 5}));

    Query empty(s.get());
    empty.setSql("SELECT * FROM &schema.T_ITEM WHERE ID < 0");
    empty.open();
    QVERIFY(empty.isEmpty());
    QVERIFY(empty.isBof() && empty.isEof());
    QCOMPARE(empty.recNo(), 0);
    QCOMPARE(empty.recordCount(), 0);
    QVERIFY(empty.fieldByName("ID")->isNull());
}

void tst_DataSet::locate_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("foundId");
    const int ci = int(LocateOption::CaseInsensitive);
    const int partial = int(LocateOption::PartialKey);
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":exact")) << e << "NAME" << QVariant("Gamma") << 0 << 3;
        QTest::newRow(qPrintable(e + ":exact is case-sensitive")) << e << "NAME" << QVariant("gamma") << 0 << -1;
        QTest::newRow(qPrintable(e + ":case-insensitive")) << e << "NAME" << QVariant("gamma") << ci << 3;
        QTest::newRow(qPrintable(e + ":prefix")) << e << "NAME" << QVariant("Alp") << partial << 1;
        QTest::newRow(qPrintable(e + ":prefix case-insensitive")) << e << "NAME" << QVariant("ALPHAB") << (ci | partial) << 5;
        QTest::newRow(qPrintable(e + ":number key")) << e << "ID" << QVariant(4) << 0 << 4;
        QTest::newRow(qPrintable(e + ":number as text")) << e << "AMOUNT" << QVariant("7.25") << 0 << 3;
        QTest::newRow(qPrintable(e + ":several fields")) << e << "GROUP_ID;NAME" << QVariant(QVariantList{2, "alphabet"}) << 0 << 5;
        QTest::newRow(qPrintable(e + ":several fields, no match")) << e << "GROUP_ID;NAME" << QVariant(QVariantList{1, "alphabet"}) << 0 << -1;
        QTest::newRow(qPrintable(e + ":null")) << e << "AMOUNT" << QVariant() << 0 << 5;
    }
}

void tst_DataSet::locate()
{
    QFETCH(QString, engine);
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, foundId);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->open();
    q->setRecNo(2);
    const bool found = q->locate(fields, values, LocateOptions(options));
    QCOMPARE(found, foundId > 0);
    // A failed search leaves the current record where it was.
    QCOMPARE(q->fieldByName("ID")->asInteger(), qint64(found ? foundId : 2));
}

void tst_DataSet::lookupAndBookmarks()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->open();
    QCOMPARE(q->lookup("ID", 3, "NAME").toString(), QStringLiteral("Gamma"));
    QCOMPARE(q->lookup("ID", 3, "NAME;GROUP_ID").toList().at(1).toInt(), 2);
    QVERIFY(q->lookup("ID", 99, "NAME").isNull());
    QCOMPARE(q->recNo(), 1); // lookup does not move

    q->setRecNo(4);
    const Bookmark fourth = q->bookmark();
    q->first();
    const Bookmark first = q->bookmark();
    QCOMPARE(q->compareBookmarks(first, fourth), -1);
    QCOMPARE(q->compareBookmarks(fourth, first), 1);
    QCOMPARE(q->compareBookmarks(fourth, fourth), 0);
    QVERIFY(q->bookmarkValid(fourth));
    q->gotoBookmark(fourth);
    QCOMPARE(q->fieldByName("ID")->asInteger(), qint64(4));

    // After a re-query the key finds the record again, and refresh keeps the position.
    s->execute("UPDATE &schema.T_ITEM SET ID = 40 WHERE ID = 1");
    q->refresh();
    QCOMPARE(q->fieldByName("ID")->asInteger(), qint64(4));
    QVERIFY(q->bookmarkValid(fourth));
    q->first();
    q->gotoBookmark(fourth);
    QCOMPARE(q->fieldByName("ID")->asInteger(), qint64(4));
    QVERIFY(!q->bookmarkValid(first));
    QVERIFY(!q->bookmarkValid(Bookmark()));
}

void tst_DataSet::localFilter_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("expected");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":text")) << e << "NAME='beta'" << QList<int>{2};
        QTest::newRow(qPrintable(e + ":number")) << e << "GROUP_ID= 2" << QList<int>{3, 4, 5};
        QTest::newRow(qPrintable(e + ":and or")) << e << "(GROUP_ID = 1 AND AMOUNT > 5) OR NAME = 'O''Hara'" << QList<int>{1, 4};
        QTest::newRow(qPrintable(e + ":null")) << e << "AMOUNT IS NULL" << QList<int>{5};
        QTest::newRow(qPrintable(e + ":date")) << e << "CREATED >= '2024-02-01'" << QList<int>{2, 4};
        QTest::newRow(qPrintable(e + ":nothing")) << e << "ID > 100" << QList<int>{};
    }
}

void tst_DataSet::localFilter()
{
    QFETCH(QString, engine);
    QFETCH(QString, filter);
    QFETCH(QList<int>, expected);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->open();
    q->setFilter(filter);
    QCOMPARE(q->recordCount(), 5); // set but not switched on
    q->setFiltered(true);
    QCOMPARE(ids(*q), expected);
    QCOMPARE(q->recordCount(), expected.size());
    QCOMPARE(q->locate("ID", 1, {}), expected.contains(1));
    q->setFiltered(false);
    QCOMPARE(q->recordCount(), 5);
    QCOMPARE(kivtest::errorCodeOf([&] { q->setFilter("NO_FIELD = 1"); }), ErrorCode::InvalidIdentifier);
}

// A form hands its queries its own schema through their "shema" macro: the query's texts,
// its posting statements included, use that schema, whatever schema the session is in.
void tst_DataSet::schemaOfTheQuery()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectOwner();
    const QString other = server.schema() + QStringLiteral("_B");
    ServerAdmin::createSchema(*s, other);
    s->commit();
    s->setSchema(other);
    s->execute("CREATE TABLE &schema.T_ITEM (ID INTEGER PRIMARY KEY, NAME VARCHAR(40) NOT NULL, AMOUNT NUMERIC(12,2),"
               " CREATED TIMESTAMP, GROUP_ID INTEGER NOT NULL)");
    s->execute("INSERT INTO &schema.T_ITEM VALUES (9, 'other', NULL, NULL, 1)");

    auto q = itemQuery(*s);
    q->setSqlInsert("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:ID, :NAME, :GROUP_ID)");
    q->setMacro("shema", QString());
    q->open();
    QCOMPARE(ids(*q), QList<int>{9}); // no schema of its own: the session's

    q->close();
    q->setMacro("shema", server.schema().toLower());
    q->open();
    QCOMPARE(ids(*q), (QList<int>{1, 2, 3, 4, 5}));
    q->append();
    q->fieldByName("ID")->setValue(6);
    q->fieldByName("NAME")->setValue("Zeta");
    q->fieldByName("GROUP_ID")->setValue(1);
    q->post();
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 1);
    s->setSchema(server.schema());
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 6);
    s->setSchema(other);

    q->close();
    q->setMacro("shema", QStringLiteral("%1.T_ITEM; DELETE FROM %1").arg(server.schema()));
    QCOMPARE(kivtest::errorCodeOf([&] { q->open(); }), ErrorCode::InvalidIdentifier);
    s->rollback();
    s->setSchema(server.schema());
    ServerAdmin::dropSchema(*s, other);
}

void tst_DataSet::serverFilter_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("code");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":text")) << e << "NAME = 'O''Hara'" << QList<int>{4} << 0;
        QTest::newRow(qPrintable(e + ":condition")) << e << "((1=1)aNd(GROUP_ID = 2 AND AMOUNT < 50))" << QList<int>{3} << 0;
        QTest::newRow(qPrintable(e + ":like")) << e << "NAME LIKE 'alpha%'" << QList<int>{5} << 0;
        QTest::newRow(qPrintable(e + ":unknown field")) << e << "PASSWORD = 'x'" << QList<int>{} << ErrorCode::InvalidIdentifier;
        QTest::newRow(qPrintable(e + ":injection")) << e << "NAME = 'x' OR 1=1; DELETE FROM T_ITEM" << QList<int>{} << ErrorCode::InvalidSql;
        QTest::newRow(qPrintable(e + ":subquery")) << e << "ID IN (SELECT ID FROM T_GROUP)" << QList<int>{} << ErrorCode::InvalidSql;
    }
    // Every operator and function the filter dialog's menus offer, on both engines.
    // Rows: 1 Alpha 12.5 2024-01-02 03:04:05; 2 beta 3 2024-02-29; 3 Gamma 7.25 2023-12-31 23:59:59;
    // 4 O'Hara 100 2024-03-01 12:00; 5 alphabet, no amount, no date.
    const QList<std::pair<const char *, std::pair<const char *, QList<int>>>> offered = {
        {"arithmetic", {"AMOUNT * 2 + 1 > 20", {1, 4}}},
        {"subtraction", {"AMOUNT - 3 = 0", {2}}},
        {"unary minus", {"-AMOUNT < -(ID * 10)", {1, 4}}},
        {"division keeps fractions", {"ID / 2 = 1.5", {3}}},
        {"exponent", {"ID ** 2 = 16", {4}}},
        {"concatenation", {"NAME || '-' || ID = 'beta-2'", {2}}},
        {"between", {"AMOUNT BETWEEN 3 AND 12.5", {1, 2, 3}}},
        {"not between", {"AMOUNT NOT BETWEEN 3 AND 12.5", {4}}},
        {"in", {"NAME IN ('Gamma', 'beta')", {2, 3}}},
        {"not in", {"ID NOT IN (1, 2, 3)", {4, 5}}},
        {"like escape, wildcard", {"NAME LIKE 'alph_bet' ESCAPE '!'", {5}}},
        {"like escape, escaped", {"NAME LIKE 'alph!_bet' ESCAPE '!'", {}}},
        {"logical", {"NOT (ID = 1 OR ID = 2) AND AMOUNT IS NOT NULL", {3, 4}}},
        {"ABS", {"ABS(AMOUNT - 10) < 3", {1, 3}}},
        {"CEIL", {"CEIL(AMOUNT) = 8", {3}}},
        {"FLOOR", {"FLOOR(AMOUNT) = 12", {1}}},
        {"EXP", {"EXP(ID) > 100", {5}}},
        {"LN", {"LN(AMOUNT) > 4", {4}}},
        {"LOG", {"LOG(10, AMOUNT) > 1.9", {4}}},
        {"MOD", {"MOD(ID, 2) = 0", {2, 4}}},
        {"POWER", {"POWER(ID, 3) = 27", {3}}},
        {"ROUND number", {"ROUND(AMOUNT) = 13", {1}}},
        {"ROUND number to places", {"ROUND(AMOUNT, 1) = 7.3", {3}}},
        {"SQRT", {"SQRT(AMOUNT) = 10", {4}}},
        {"TRUNC number", {"TRUNC(AMOUNT) = 7", {3}}},
        {"TRUNC number to places", {"TRUNC(AMOUNT, 1) = 7.2", {3}}},
        {"LOWER", {"LOWER(NAME) = 'gamma'", {3}}},
        {"UPPER", {"UPPER(NAME) = 'BETA'", {2}}},
        {"LTRIM", {"LTRIM('  ' || NAME) = 'beta'", {2}}},
        {"LTRIM set", {"LTRIM(NAME, 'a') = 'lphabet'", {5}}},
        {"RTRIM", {"RTRIM(NAME || '  ') = 'beta'", {2}}},
        {"RTRIM set", {"RTRIM(NAME, 't') = 'alphabe'", {5}}},
        {"REPLACE", {"REPLACE(NAME, 'a', 'o') = 'beto'", {2}}},
        {"REPLACE removing", {"REPLACE(NAME, 'a') = 'lphbet'", {5}}},
        {"SUBSTR", {"SUBSTR(NAME, 2, 3) = 'amm'", {3}}},
        {"SUBSTR to the end", {"SUBSTR(NAME, 6) = 'bet'", {5}}},
        {"LENGTH", {"LENGTH(NAME) = 8", {5}}},
        {"CONCAT", {"CONCAT(NAME, 'x') = 'betax'", {2}}},
        {"NVL", {"NVL(AMOUNT, -1) < 0", {5}}},
        {"TO_NUMBER", {"TO_NUMBER('7.25') = AMOUNT", {3}}},
        {"TO_CHAR", {"TO_CHAR(ID) = '3'", {3}}},
        {"TO_CHAR date", {"TO_CHAR(CREATED, 'DD.MM.YYYY HH24:MI') = '02.01.2024 03:04'", {1}}},
        {"TO_DATE", {"CREATED > TO_DATE('01.03.2024', 'DD.MM.YYYY')", {4}}},
        {"TO_DATE short year and time", {"CREATED = TO_DATE('02.01.24 03.04.05', 'DD.MM.YY HH24.MI.SS')", {1}}},
        {"ADD_MONTHS", {"ADD_MONTHS(CREATED, 1) = TO_DATE('2024-03-29', 'YYYY-MM-DD')", {2}}},
        {"ADD_MONTHS to a shorter month",
         {"ADD_MONTHS(TO_DATE('31.01.2024', 'DD.MM.YYYY'), 1) = TO_DATE('29.02.2024', 'DD.MM.YYYY') AND ID = 1", {1}}},
        {"LAST_DAY", {"LAST_DAY(CREATED) = TO_DATE('2024-02-29', 'YYYY-MM-DD')", {2}}},
        {"MONTHS_BETWEEN", {"MONTHS_BETWEEN(CREATED, TO_DATE('2023-12-29', 'YYYY-MM-DD')) = 2", {2}}},
        {"MONTHS_BETWEEN fraction",
         {"MONTHS_BETWEEN(CREATED, TO_DATE('2024-01-01', 'YYYY-MM-DD')) BETWEEN 0.03 AND 0.04", {1}}},
        {"NEXT_DAY", {"NEXT_DAY(CREATED, 'MONDAY') = TO_DATE('04.03.2024', 'DD.MM.YYYY')", {2}}},
        {"ROUND date", {"ROUND(CREATED) = TO_DATE('2024-03-02', 'YYYY-MM-DD')", {4}}},
        {"SYSDATE", {"CREATED < SYSDATE", {1, 2, 3, 4}}},
        {"TRUNC date", {"TRUNC(CREATED) = TO_DATE('2024-01-02', 'YYYY-MM-DD')", {1}}},
        {"TRUNC date to the month", {"TRUNC(CREATED, 'MM') = TO_DATE('2024-03-01', 'YYYY-MM-DD')", {4}}},
        {"USER", {"LENGTH(USER) > 0 AND ID = 1", {1}}},
        {"USERENV", {"USERENV('TERMINAL') IS NOT NULL AND ID = 2", {2}}},
    };
    const QList<std::pair<const char *, std::pair<const char *, int>>> refused = {
        {"comment", {"ID = 1 -- OR 1 = 1", ErrorCode::InvalidSql}},
        {"unknown function", {"SLEEP(5) = 0", ErrorCode::InvalidSql}},
        {"wrong argument count", {"UPPER(NAME, 1) = 'A'", ErrorCode::InvalidSql}},
        {"field inside a function", {"UPPER(PASSWORD) = 'X'", ErrorCode::InvalidIdentifier}},
        {"number format", {"TO_CHAR(AMOUNT, '999.99') = '3.00'", ErrorCode::InvalidSql}},
        {"format from a field", {"TO_CHAR(CREATED, NAME) = 'x'", ErrorCode::InvalidSql}},
        {"unknown day", {"NEXT_DAY(CREATED, 'SOMEDAY') IS NULL", ErrorCode::InvalidSql}},
        {"unknown option", {"USERENV('SESSIONID') = 1", ErrorCode::InvalidSql}},
        {"date not matching", {"CREATED > TO_DATE('31.02.2024', 'DD.MM.YYYY')", ErrorCode::InvalidSql}},
        {"union", {"ID = 1 UNION SELECT 1", ErrorCode::InvalidSql}},
    };
    for (const QString &e : kivtest::engines()) {
        for (const auto &[tag, row] : offered)
            QTest::newRow(qPrintable(e + ":" + tag)) << e << row.first << row.second << 0;
        for (const auto &[tag, row] : refused)
            QTest::newRow(qPrintable(e + ":refused " + tag)) << e << row.first << QList<int>{} << row.second;
    }
}

void tst_DataSet::serverFilter()
{
    QFETCH(QString, engine);
    QFETCH(QString, condition);
    QFETCH(QList<int>, expected);
    QFETCH(int, code);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    const int got = kivtest::errorCodeOf([&] {
        q->setFilterSql(condition);
        q->open();
    });
    QCOMPARE(got, code);
    if (code == 0) {
        QCOMPARE(ids(*q), expected);
        QVERIFY(q->finalSql().contains("ORDER BY ID")); // the order survives the filter
    }
    // Nothing was deleted.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 5);
}

void tst_DataSet::rowLimit_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QList<int>>("expected");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":first rows in order")) << e << 2 << "" << QList<int>{5, 4};
        QTest::newRow(qPrintable(e + ":after the filter")) << e << 2 << "ID < 4" << QList<int>{3, 2};
        QTest::newRow(qPrintable(e + ":more than there are")) << e << 10 << "" << QList<int>{5, 4, 3, 2, 1};
        QTest::newRow(qPrintable(e + ":none")) << e << 0 << "" << QList<int>{5, 4, 3, 2, 1};
    }
}

void tst_DataSet::rowLimit()
{
    QFETCH(QString, engine);
    QFETCH(int, limit);
    QFETCH(QString, condition);
    QFETCH(QList<int>, expected);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->setMacro("FIELD", "ID DESC");
    q->setRowLimit(limit);
    q->setFilterSql(condition);
    q->open();
    QCOMPARE(ids(*q), expected);
    // A copy keeps the limit; a negative limit is refused and changes nothing.
    Query copy(s.get());
    copy.assign(*q);
    QCOMPARE(copy.rowLimit(), limit);
    QCOMPARE(kivtest::errorCodeOf([&] { q->setRowLimit(-1); }), int(ErrorCode::InvalidSql));
    QCOMPARE(q->rowLimit(), limit);
}

void tst_DataSet::macrosAndOrder()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    QCOMPARE(q->macroCount(), 3);
    QVERIFY(q->findMacro("Shema"));
    q->open();
    QCOMPARE(ids(*q), (QList<int>{1, 2, 3, 4, 5}));
    q->close();
    q->macroByName("FIELD").setValue("GROUP_ID, ID DESC");
    q->open();
    QCOMPARE(ids(*q), (QList<int>{2, 1, 5, 4, 3}));
    q->close();
    q->macroByName("ORDER").setActive(false);
    q->macroByName("FIELD").setActive(false);
    QVERIFY(!q->finalSql().contains("GROUP_ID"));
    q->macroByName("FIELD").setActive(true);
    q->macroByName("ORDER").setActive(true);
    q->macroByName("FIELD").setValue("ID; DELETE FROM T_ITEM");
    QCOMPARE(kivtest::errorCodeOf([&] { q->open(); }), ErrorCode::InvalidIdentifier);
    QVERIFY(!q->isActive());
    QCOMPARE(kivtest::errorCodeOf([&] { q->macroByName("NOPE"); }), ErrorCode::InvalidIdentifier);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 5);
}

void tst_DataSet::params()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    Query q(s.get());
    q.setSql("SELECT ID FROM &schema.T_ITEM WHERE NAME = :NAME OR CREATED > :SINCE ORDER BY ID");
    QCOMPARE(q.paramCount(), 2);
    q.paramByName("name").setValue("O'Hara");
    q.paramByName(":SINCE").setValue(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    q.open();
    QCOMPARE(ids(q), (QList<int>{2, 4}));
    QCOMPARE(kivtest::errorCodeOf([&] { q.paramByName("NOPE"); }), ErrorCode::WrongArguments);
    // A value never becomes SQL text.
    q.close();
    q.setParamValue("NAME", "x' OR '1'='1");
    q.setParamValue("SINCE", QVariant());
    q.open();
    QVERIFY(q.isEmpty());
    // Broken SQL reports its code and the session goes on.
    Query broken(s.get());
    broken.setSql("SELECT FROM WHERE");
    QCOMPARE(kivtest::errorCodeOf([&] { broken.open(); }), ErrorCode::InvalidSql);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 5);
}

void tst_DataSet::clientOnlyField()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s); // no update texts: the data fields are read-only
    Field *mark = q->addClientField("RCHECK", FieldType::String, 1);
    QCOMPARE(mark->kind(), FieldKind::ClientOnly);
    q->open();
    QCOMPARE(q->fieldNames().last(), QStringLiteral("RCHECK"));
    for (int id : {2, 4}) {
        QVERIFY(q->locate("ID", id));
        q->edit();
        mark->setAsString("+");
        q->post();
    }
    QCOMPARE(q->state(), DataSetState::Browse);
    QVERIFY(!s->hasPendingChanges() || s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt() == 5);
    q->setFilter("RCHECK='+'");
    q->setFiltered(true);
    QCOMPARE(ids(*q), (QList<int>{2, 4}));
    q->setFiltered(false);
    // The marks survive a re-query that changes the order.
    q->macroByName("FIELD").setValue("NAME");
    q->refresh();
    q->setFiltered(true);
    QCOMPARE(q->recordCount(), 2);
    q->setFiltered(false);
    // A data field of a read-only query refuses the post and the buffer keeps the old value.
    q->locate("ID", 1);
    q->fieldByName("NAME")->setValue("changed");
    QVERIFY(kivtest::errorCodeOf([&] { q->post(); }) != ErrorCode::None);
    q->cancel();
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("Alpha"));
}

void tst_DataSet::editing()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->setSqlUpdate("UPDATE &schema.T_ITEM SET NAME = :NAME, AMOUNT = :AMOUNT WHERE ID = :OLD_ID");
    q->setSqlInsert("INSERT INTO &schema.T_ITEM (ID, NAME, AMOUNT, GROUP_ID) VALUES (:ID, :NAME, :AMOUNT, :GROUP_ID)");
    q->setSqlDelete("DELETE FROM &schema.T_ITEM WHERE ID = :OLD_ID");
    q->open();
    q->locate("ID", 2);
    q->edit();
    QCOMPARE(q->state(), DataSetState::Edit);
    q->fieldByName("NAME")->setValue("Beta 2");
    q->fieldByName("AMOUNT")->setAsString("4.75");
    QCOMPARE(q->fieldByName("NAME")->oldValue().toString(), QStringLiteral("beta"));
    q->post();
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_ITEM WHERE ID = 2").toString(), QStringLiteral("Beta 2"));
    QCOMPARE(s->singleValue("SELECT AMOUNT FROM &schema.T_ITEM WHERE ID = 2").toDouble(), 4.75);

    q->append();
    QCOMPARE(q->state(), DataSetState::Insert);
    q->fieldByName("ID")->setValue(6);
    q->fieldByName("NAME")->setValue("Zeta");
    q->fieldByName("GROUP_ID")->setValue(1);
    q->post();
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("Zeta"));
    QCOMPARE(q->recordCount(), 6);

    // A record with children cannot go: 2292, and it stays in the buffer.
    q->locate("ID", 4);
    QCOMPARE(kivtest::errorCodeOf([&] { q->deleteRecord(); }), ErrorCode::ChildRecordFound);
    QCOMPARE(q->recordCount(), 6);
    QCOMPARE(q->fieldByName("ID")->asInteger(), qint64(4));

    // A BeforeDelete handler that aborts cancels the deletion silently.
    q->setBeforeDelete([](DataSet &) { throw Abort(); });
    q->locate("ID", 3);
    q->deleteRecord();
    QCOMPARE(q->recordCount(), 6);
    q->setBeforeDelete({});
    q->deleteRecord();
    QCOMPARE(q->recordCount(), 5);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE ID = 3").toInt(), 0);

    // A missing required value: 1400, the record stays in Insert with its values.
    q->insert();
    q->fieldByName("ID")->setValue(7);
    QCOMPARE(kivtest::errorCodeOf([&] { q->post(); }), ErrorCode::CannotInsertNull);
    QCOMPARE(q->state(), DataSetState::Insert);
    q->cancel();
    QCOMPARE(q->recordCount(), 5);
    // Type mismatch of a value.
    q->edit();
    QCOMPARE(kivtest::errorCodeOf([&] { q->fieldByName("AMOUNT")->setAsString("twelve"); }), ErrorCode::InvalidNumber);
    q->cancel();

    // Everything posted so far is still one open transaction.
    s->rollback();
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 5);
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_ITEM WHERE ID = 2").toString(), QStringLiteral("beta"));
}

void tst_DataSet::postThroughProcedure()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->setUpdateProcedure("ANY_SCHEMA.TST_ITEM_PACK.UPD_ITEM");
    q->open();
    q->locate("ID", 3);
    q->fieldByName("NAME")->setValue("Gamma 2");
    q->post();
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_ITEM WHERE ID = 3").toString(), QStringLiteral("Gamma 2 (proc)"));
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("Gamma 2")); // the buffer keeps what was posted
    // With a refresh text the record is read back as the database has it.
    q->setSqlRefresh("WHERE ID = :ID");
    q->fieldByName("NAME")->setValue("Gamma 3");
    q->post();
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("Gamma 3 (proc)"));
}

void tst_DataSet::events()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    QStringList log;
    q->setAfterOpen([&](DataSet &) { log << "open"; });
    q->setAfterScroll([&](DataSet &d) { log << "scroll" + d.fieldByName("ID")->asString(); });
    q->setOnStateChange([&](DataSet &d) { log << QString("state%1").arg(int(d.state())); });
    q->setOnDataChange([&](DataSet &, Field *f) { log << "data" + (f ? f->fieldName() : QString("*")); });
    q->addClientField("RCHECK", FieldType::Integer);
    q->open();
    q->next();
    q->fieldByName("RCHECK")->setValue(1);
    q->post();
    QCOMPARE(log, (QStringList{"state1", "open", "scroll1", "scroll2", "state2", "dataRCHECK", "state1", "data*"}));

    // A replaced handler can chain the old one.
    log.clear();
    const DataSet::Handler old = q->afterScroll();
    q->setAfterScroll([&, old](DataSet &d) { log << "new"; old(d); });
    q->next();
    QCOMPARE(log, (QStringList{"new", "scroll3"}));

    // With controls disabled, links hear nothing until enabled, then once.
    DataSource source(q.get());
    int changes = 0;
    source.addLink({nullptr, [&] { ++changes; }, nullptr, nullptr});
    q->disableControls();
    q->disableControls();
    q->first();
    q->next();
    q->enableControls();
    QCOMPARE(changes, 0);
    q->enableControls();
    QCOMPARE(changes, 1);
    q->next();
    QCOMPARE(changes, 2);
}

void tst_DataSet::masterDetail()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    Query master(s.get());
    master.setSql("SELECT ID AS GROUP_ID, NAME FROM &schema.T_GROUP ORDER BY ID");
    DataSource masterSource(&master);
    Query detail(s.get());
    detail.setSql("SELECT * FROM &schema.T_ITEM WHERE GROUP_ID = :GROUP_ID ORDER BY ID");
    detail.setMasterSource(&masterSource);
    master.open();
    detail.refreshParamsFromMaster();
    detail.open();
    QCOMPARE(ids(detail), (QList<int>{1, 2}));
    master.next();
    QCOMPARE(ids(detail), (QList<int>{3, 4, 5}));
    master.disableControls();
    master.first();
    QCOMPARE(detail.recordCount(), 3); // not refreshed while the master's controls are off
    master.enableControls();
    QCOMPARE(ids(detail), (QList<int>{1, 2}));
    master.close();
    QVERIFY(!detail.isActive());
}

void tst_DataSet::lazyFetch()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    Query q(s.get());
    q.setSql("SELECT * FROM &schema.T_ITEM ORDER BY ID");
    q.open();
    QVERIFY(!q.isAllFetched());
    q.next();
    QVERIFY(!q.isAllFetched());
    // A rollback keeps what an open data set shows.
    s->rollback();
    QCOMPARE(q.recordCount(), 5);
    QVERIFY(q.isAllFetched());
    QCOMPARE(q.fieldByName("ID")->asInteger(), qint64(2));
}

void tst_DataSet::valueAt()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    auto q = itemQuery(*s);
    q->open();
    const int name = q->fieldByName("NAME")->index();
    const int created = q->fieldByName("CREATED")->index();
    QStringList log;
    q->setBeforeScroll([&](DataSet &) { log << "beforeScroll"; });
    q->setAfterScroll([&](DataSet &) { log << "afterScroll"; });
    q->setOnDataChange([&](DataSet &, Field *) { log << "data"; });
    DataSource source(q.get());
    source.addLink({[&] { log << "active"; }, [&] { log << "record"; }, [&](Field *) { log << "linkData"; },
                    [&] { log << "state"; }});

    // The last record is fetched on demand; the current record stays where it is.
    QVERIFY(!q->isAllFetched());
    QCOMPARE(q->valueAt(5, name).toString(), QStringLiteral("alphabet"));
    QCOMPARE(q->recNo(), 1);
    QVERIFY(q->isBof());
    QCOMPARE(q->fieldByName("ID")->asInteger(), qint64(1));
    // Values are the ones a field gives on that record (dates typed, not stored text).
    QCOMPARE(q->valueAt(1, created), q->fieldByName("CREATED")->value());
    QVERIFY(q->valueAt(5, created).isNull());

    // Out of range: null, nothing raised.
    QVERIFY(q->valueAt(0, name).isNull());
    QVERIFY(q->valueAt(6, name).isNull());
    QVERIFY(q->valueAt(1, -1).isNull());
    QVERIFY(q->valueAt(1, q->fieldCount()).isNull());
    QVERIFY(log.isEmpty());

    // Record numbers count within the filtered rows.
    q->setFilter("GROUP_ID = 2");
    q->setFiltered(true);
    log.clear();
    QCOMPARE(q->valueAt(1, name).toString(), QStringLiteral("Gamma"));
    QCOMPARE(q->valueAt(3, name).toString(), QStringLiteral("alphabet"));
    QVERIFY(q->valueAt(4, name).isNull());
    QVERIFY(log.isEmpty());

    // The record being edited answers its buffer; the others their stored values.
    q->setRecNo(2);
    log.clear();
    q->fieldByName("NAME")->setValue("edited");
    log.clear();
    QCOMPARE(q->valueAt(2, name).toString(), QStringLiteral("edited"));
    QCOMPARE(q->valueAt(1, name).toString(), QStringLiteral("Gamma"));
    QCOMPARE(q->state(), DataSetState::Edit);
    QCOMPARE(q->recNo(), 2);
    q->cancel();
    log.clear();
    QCOMPARE(q->valueAt(2, name).toString(), QStringLiteral("O'Hara"));
    QVERIFY(log.isEmpty());

    q->close();
    QVERIFY(q->valueAt(1, name).isNull());
}

QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_dataset.moc"
