// Routine calls of C++ database packages on both engines, and SQL functions inside SQL text.

#include "error.h"
#include "field.h"
#include "package.h"
#include "packageregistry.h"
#include "query.h"
#include "routinecall.h"
#include "schemainstaller.h"
#include "session.h"
#include "sqlfunction.h"
#include "storedproc.h"
#include "testserver.h"
#include "wholerun.h"

#include <QtTest/QTest>

using namespace db;

namespace {

class ItemPack : public Package
{
public:
    ItemPack() : Package("tst_pack")
    {
        addProcedure("ADD_ITEM", {{"P_NAME"}, {"P_GROUP", FieldType::Integer, ParamDirection::In, 1, true},
                                  {"P_NEW_ID", FieldType::Integer, ParamDirection::Out}},
                     [](RoutineCall &c) {
                         const qint64 id = c.nextId("S_ITEM");
                         c.exec("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:I, :N, :G)",
                                {{"I", id}, {"N", c.arg("P_NAME")}, {"G", c.arg("P_GROUP")}});
                         c.setOut("P_NEW_ID", id);
                     });
        addFunction("COUNT_ITEMS", FieldType::Integer, {{"P_PREFIX", FieldType::String, ParamDirection::In, QString(), true}},
                    [](RoutineCall &c) {
                        c.setResult(c.value("SELECT COUNT(*) FROM &schema.T_ITEM WHERE NAME LIKE :P",
                                            {{"P", c.argString("P_PREFIX") + "%"}}));
                    });
        addProcedure("DOUBLE_IT", {{"P_VALUE", FieldType::Float, ParamDirection::InOut}},
                     [](RoutineCall &c) { c.setOut("P_VALUE", c.arg("P_VALUE").toDouble() * 2); });
        addFunction("GET_ITEMS", FieldType::Cursor, {{"P_GROUP", FieldType::Integer}}, [](RoutineCall &c) {
            c.setCursor("RESULT", "SELECT ID, NAME FROM &schema.T_ITEM WHERE GROUP_ID = :G ORDER BY ID", {{"G", c.arg("P_GROUP")}});
        });
        // Writes, then fails: the call must take back its own row only.
        addProcedure("ADD_TWICE", {{"P_ID", FieldType::Integer}}, [](RoutineCall &c) {
            c.exec("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:I, 'once', 1)", {{"I", c.arg("P_ID")}});
            c.exec("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:I, 'twice', 1)", {{"I", c.arg("P_ID")}});
        });
        // Writes whose outcome the call does not wait for.
        addProcedure("SEND_ITEMS", {{"P_COUNT", FieldType::Integer}, {"P_NAME"}}, [](RoutineCall &c) {
            for (qint64 i = 0; i < c.argInt("P_COUNT"); ++i)
                c.send("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:I, :N, 3)",
                       {{"I", c.nextId("S_ITEM")}, {"N", c.arg("P_NAME")}});
        });
        addProcedure("SEND_TWICE", {{"P_ID", FieldType::Integer}}, [](RoutineCall &c) {
            c.send("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:I, 'once', 3)", {{"I", c.arg("P_ID")}});
            c.send("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (:I, 'twice', 3)", {{"I", c.arg("P_ID")}});
        });
        addProcedure("STORE_BLOB", {{"P_ID", FieldType::Integer}, {"P_DATA", FieldType::Blob}}, [](RoutineCall &c) {
            c.exec("UPDATE &schema.T_ITEM SET DATA = :D WHERE ID = :I", {{"D", c.arg("P_DATA")}, {"I", c.arg("P_ID")}});
        });
    }
};

void createFixture(const kivtest::TestServer &server)
{
    auto owner = server.connectOwner();
    owner->setSchema(server.schema());
    for (const char *sql : {"CREATE TABLE &schema.T_ITEM (ID INTEGER PRIMARY KEY, NAME VARCHAR(40) NOT NULL, GROUP_ID INTEGER NOT NULL,"
                            " DATA BLOB)",
                            "CREATE SEQUENCE &schema.S_ITEM START WITH 100",
                            "INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (1, 'Alpha', 1)",
                            "INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (2, 'Beta', 2)"})
        owner->execute(QString::fromLatin1(sql));
    owner->commit();
}

// An administrator's session on the fixture, with a row of its own pending when asked.
std::unique_ptr<Session> fixtureSession(const kivtest::TestServer &server, bool pendingBefore)
{
    createFixture(server);
    auto s = server.connectAdmin();
    if (pendingBefore)
        s->execute("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (3, 'before the run', 1)");
    return s;
}

} // namespace

class tst_StoredProc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void byNameAndPosition_data() { kivtest::addEngineRows(); }
    void byNameAndPosition();
    void functionAndInOut_data() { kivtest::addEngineRows(); }
    void functionAndInOut();
    void cursor_data() { kivtest::addEngineRows(); }
    void cursor();
    void badCalls_data();
    void badCalls();
    void failingCallUndoesOnlyItself_data() { kivtest::addEngineRows(); }
    void failingCallUndoesOnlyItself();
    void wholeRunUndoneWhole_data();
    void wholeRunUndoneWhole();
    void largeObject_data() { kivtest::addEngineRows(); }
    void sentWritesInAWholeRun_data() { wholeRunUndoneWhole_data(); }
    void sentWritesInAWholeRun();
    void largeObject();
    void sqlFunction_data() { kivtest::addEngineRows(); }
    void sqlFunction();
};

void tst_StoredProc::initTestCase()
{
    kivdb::registerDatabaseObjects();
    PackageRegistry &registry = PackageRegistry::instance();
    if (!registry.contains("TST_PACK"))
        registry.add(std::make_unique<ItemPack>());
    SqlFunction f;
    f.name = "tst_shout";
    f.argumentCount = 1;
    f.evaluate = [](const QVariantList &args) { return QVariant(args.value(0).toString().toUpper() + "!"); };
    f.postgresDefinition = "CREATE OR REPLACE FUNCTION &schema.TST_SHOUT(p text) RETURNS text LANGUAGE sql IMMUTABLE"
                           " AS $$ SELECT upper(p) || '!' $$";
    registry.addFunction(f);
    QCOMPARE(registry.functions().size() > 0, true);
    QVERIFY(registry.find("tst_pack", "add_item"));
    QCOMPARE(kivtest::errorCodeOf([&] { registry.add(std::make_unique<ItemPack>()); }), ErrorCode::NameInUse);
}

void tst_StoredProc::byNameAndPosition()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    StoredProc proc(s.get());
    // The schema prefix always means the session's schema.
    proc.setStoredProcName("OTHER_SCHEMA.Tst_Pack.Add_Item");
    proc.prepare();
    QCOMPARE(proc.paramCount(), 3);
    proc.paramByName("P_NAME").setValue("Gamma");
    proc.execProc();
    QCOMPARE(proc.paramByName("P_NEW_ID").value().toInt(), 100);
    QCOMPARE(s->singleValue("SELECT GROUP_ID FROM &schema.T_ITEM WHERE ID = 100").toInt(), 1); // the default

    StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"Delta", 2});
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_ITEM WHERE ID = 101").toString(), QStringLiteral("Delta"));
    QCOMPARE(s->singleValue("SELECT GROUP_ID FROM &schema.T_ITEM WHERE ID = 101").toInt(), 2);
    StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantMap{{"p_group", 2}, {"P_NAME", "Epsilon"}});
    QCOMPARE(s->singleValue("SELECT NAME FROM &schema.T_ITEM WHERE ID = 102").toString(), QStringLiteral("Epsilon"));
}

void tst_StoredProc::functionAndInOut()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    QCOMPARE(StoredProc::call(*s, "TST_PACK.COUNT_ITEMS").toInt(), 2);
    QCOMPARE(StoredProc::call(*s, "TST_PACK.COUNT_ITEMS", QVariantList{"Al"}).toInt(), 1);
    StoredProc proc(s.get());
    proc.setStoredProcName("TST_PACK.COUNT_ITEMS");
    QCOMPARE(proc.param(0).name(), QStringLiteral("RESULT"));
    QCOMPARE(proc.param(0).direction(), ParamDirection::Result);
    proc.paramByName("P_PREFIX").setValue("B");
    proc.execProc();
    QCOMPARE(proc.paramByName("RESULT").value().toInt(), 1);

    StoredProc twice(s.get());
    twice.setStoredProcName("TST_PACK.DOUBLE_IT");
    twice.setArguments({2.25});
    twice.execProc();
    QCOMPARE(twice.paramByName("P_VALUE").value().toDouble(), 4.5);
}

void tst_StoredProc::cursor()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    StoredProc proc(s.get());
    proc.setStoredProcName("TST_PACK.GET_ITEMS");
    proc.paramByName("P_GROUP").setValue(2);
    proc.open();
    QCOMPARE(proc.fieldNames(), (QStringList{"ID", "NAME"}));
    QCOMPARE(proc.recordCount(), 1);
    QCOMPARE(proc.fieldByName("NAME")->asString(), QStringLiteral("Beta"));
    auto again = proc.cursor("RESULT");
    QCOMPARE(again->fieldByName("ID")->asInteger(), qint64(2));
}

void tst_StoredProc::badCalls_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("code");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":unknown package")) << e << "NO_PACK.ADD_ITEM" << "" << QVariant() << ErrorCode::UnknownRoutine;
        QTest::newRow(qPrintable(e + ":unknown routine")) << e << "TST_PACK.NO_SUCH" << "" << QVariant() << ErrorCode::UnknownRoutine;
        QTest::newRow(qPrintable(e + ":not a name")) << e << "TST_PACK.ADD_ITEM; DROP" << "" << QVariant() << ErrorCode::UnknownRoutine;
        QTest::newRow(qPrintable(e + ":wrong parameter")) << e << "TST_PACK.ADD_ITEM" << "P_NOPE" << QVariant(1) << ErrorCode::WrongArguments;
        QTest::newRow(qPrintable(e + ":type mismatch")) << e << "TST_PACK.ADD_ITEM" << "P_GROUP" << QVariant("abc") << ErrorCode::InvalidNumber;
        QTest::newRow(qPrintable(e + ":missing value")) << e << "TST_PACK.ADD_ITEM" << "P_GROUP" << QVariant(1) << ErrorCode::CannotInsertNull;
    }
}

void tst_StoredProc::badCalls()
{
    QFETCH(QString, engine);
    QFETCH(QString, routine);
    QFETCH(QString, param);
    QFETCH(QVariant, value);
    QFETCH(int, code);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (3, 'pending', 1)");
    StoredProc proc(s.get());
    QCOMPARE(kivtest::errorCodeOf([&] {
        proc.setStoredProcName(routine);
        if (!param.isEmpty())
            proc.paramByName(param).setValue(value);
        proc.execProc();
    }), code);
    // The session stays usable and keeps its uncommitted row.
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 3);
}

void tst_StoredProc::failingCallUndoesOnlyItself()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    s->execute("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (3, 'before the call', 1)");
    QCOMPARE(kivtest::errorCodeOf([&] { StoredProc::call(*s, "TST_PACK.ADD_TWICE", QVariantList{9}); }), ErrorCode::UniqueViolated);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE ID = 9").toInt(), 0);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE ID = 3").toInt(), 1);
    // With nothing pending before it, a failing call leaves nothing either.
    s->commit();
    QCOMPARE(kivtest::errorCodeOf([&] { StoredProc::call(*s, "TST_PACK.ADD_TWICE", QVariantList{10}); }), ErrorCode::UniqueViolated);
    s->execute("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (11, 'after the call', 1)");
    s->commit();
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), 4);
}

void tst_StoredProc::wholeRunUndoneWhole_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("pendingBefore");
    for (const QString &e : kivtest::engines()) {
        QTest::newRow(qPrintable(e + ":work pending before the run")) << e << true;
        QTest::newRow(qPrintable(e + ":nothing pending before the run")) << e << false;
    }
}

void tst_StoredProc::wholeRunUndoneWhole()
{
    QFETCH(QString, engine);
    QFETCH(bool, pendingBefore);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    auto s = fixtureSession(server, pendingBefore);
    const auto count = [&](const char *where) {
        return s->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.T_ITEM WHERE ") + QLatin1String(where)).toInt();
    };
    {
        const WholeRun run(*s);
        StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"first of the run"});
        StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"second of the run"});
        QCOMPARE(count("NAME LIKE '% of the run'"), 2);
        // The failing call takes every call of the run with it, and nothing before the run.
        QCOMPARE(kivtest::errorCodeOf([&] { StoredProc::call(*s, "TST_PACK.ADD_TWICE", QVariantList{9}); }),
                 ErrorCode::UniqueViolated);
        QCOMPARE(count("NAME LIKE '% of the run' OR ID = 9"), 0);
        QCOMPARE(count("ID = 3"), pendingBefore ? 1 : 0);
        // What is left of the run is refused: it would build on rows that are gone.
        QCOMPARE(kivtest::errorCodeOf([&] { StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"after the failure"}); }),
                 ErrorCode::Unmapped);
        QCOMPARE(count("NAME = 'after the failure'"), 0);
    }
    // After the run a failing call undoes only itself again.
    StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"after the run"});
    QCOMPARE(kivtest::errorCodeOf([&] { StoredProc::call(*s, "TST_PACK.ADD_TWICE", QVariantList{10}); }),
             ErrorCode::UniqueViolated);
    {
        const WholeRun run(*s);
        StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"kept run"});
    }
    s->commit();
    auto other = server.connectAdmin();
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(), pendingBefore ? 5 : 4);
    QCOMPARE(other->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE NAME IN ('after the run', 'kept run')").toInt(), 2);
}

// Writes a call does not wait for are there for every statement after them, and a run's
// end waits for them; one that fails undoes the run, reported by its own call or the next.
void tst_StoredProc::sentWritesInAWholeRun()
{
    QFETCH(QString, engine);
    QFETCH(bool, pendingBefore);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    auto s = fixtureSession(server, pendingBefore);
    const auto count = [&](const char *name) {
        return StoredProc::call(*s, "TST_PACK.COUNT_ITEMS", QVariantList{QLatin1String(name)}).toInt();
    };
    {
        const WholeRun run(*s);
        StoredProc::call(*s, "TST_PACK.SEND_ITEMS", QVariantList{3, "sent"});
        QCOMPARE(count("sent"), 3);
        StoredProc::call(*s, "TST_PACK.SEND_ITEMS", QVariantList{40, "many"});
        StoredProc::call(*s, "TST_PACK.SEND_ITEMS", QVariantList{2, "last"});
    }
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE GROUP_ID = 3").toInt(), 45);
    s->commit();
    QCOMPARE(server.connectAdmin()->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE GROUP_ID = 3").toInt(), 45);

    if (pendingBefore)
        s->execute("INSERT INTO &schema.T_ITEM (ID, NAME, GROUP_ID) VALUES (4, 'before the run', 1)");
    {
        const WholeRun run(*s);
        StoredProc::call(*s, "TST_PACK.SEND_ITEMS", QVariantList{2, "doomed"});
        Error failure;
        for (const char *routine : {"TST_PACK.SEND_TWICE", "TST_PACK.COUNT_ITEMS"}) {
            try {
                StoredProc::call(*s, routine, QVariantList{routine == QLatin1String("TST_PACK.SEND_TWICE") ? QVariant(9) : QVariant("d")});
            } catch (const Error &e) {
                if (failure.code() == 0)
                    failure = e;
            }
        }
        QCOMPARE(failure.code(), int(ErrorCode::UniqueViolated));
        QVERIFY2(failure.statement().contains(QLatin1String("'twice'")), qPrintable(failure.statement()));
    }
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE NAME = 'doomed' OR ID = 9").toInt(), 0);
    QCOMPARE(s->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM WHERE ID = 4").toInt(), pendingBefore ? 1 : 0);
    StoredProc::call(*s, "TST_PACK.ADD_ITEM", QVariantList{"after the run"});
    s->commit();
    QCOMPARE(server.connectAdmin()->singleValue("SELECT COUNT(*) FROM &schema.T_ITEM").toInt(),
             2 + 45 + 1 + (pendingBefore ? 2 : 0));
}

void tst_StoredProc::largeObject()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    QByteArray data(70000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    StoredProc::call(*s, "TST_PACK.STORE_BLOB", QVariantList{1, data});
    Query q(s.get());
    q.setSql("SELECT DATA FROM &schema.T_ITEM WHERE ID = 1");
    q.open();
    QCOMPARE(q.fieldByName("DATA")->dataType(), FieldType::Blob);
    QCOMPARE(q.fieldByName("DATA")->asBytes(), data);
}

void tst_StoredProc::sqlFunction()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    createFixture(server);
    auto s = server.connectAdmin();
    QCOMPARE(s->singleValue("SELECT TST_SHOUT(NAME) FROM &schema.T_ITEM WHERE ID = 1").toString(), QStringLiteral("ALPHA!"));
}

QTEST_GUILESS_MAIN(tst_StoredProc)
#include "tst_storedproc.moc"
