// The rows of a template's array as the array editor changes them, on a small model of
// its own on both engines: row operations, cell writes, group writes and the savepoint
// that lets Cancel undo exactly the editor's work.

#include "arrayrows.h"

#include "testserver.h"

#include "error.h"
#include "query.h"
#include "session.h"

#include <QtTest/QTest>

namespace {

constexpr qint64 ArrayParam = 800;
constexpr qint64 Templ = 11;
constexpr qint64 GroupTempl = 12;
constexpr qint64 OtherTempl = 13;

// Version 601 has the array 800 whose rows hold NAME (default "none") and COUNT
// (default "0"); the templates 11, 12 and 13 are of that version.
struct Env
{
    explicit Env(const QString &engine)
        : server(engine, kivtest::TestServer::Install)
    {
        if (!server.isReady())
            return;
        session = server.connectAdmin();
        const QStringList model{
            "INSERT INTO &schema.APPTYPE (APPTYPEID, APPTYPENAME) VALUES (500, 'POS')",
            "INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'a', 500)",
            "INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, DATECREATE) "
            "VALUES (601, 501, '1.0', 'A', '2024-01-01 00:00:00')",
            "INSERT INTO &schema.MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (510, 501, 1, 'M')",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME) VALUES (800, 510, 1, 'A', 'LIST')",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME, INARRAY) VALUES (801, 510, 2, 'P', 'NAME', 1)",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME, INARRAY) VALUES (802, 510, 3, 'P', 'COUNT', 1)",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (900, 800, 'a')",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (901, 801, 'n', 1, 'none')",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (902, 802, 'c', 1, '0')",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (800, 601, 900)",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (801, 601, 901)",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (802, 601, 902)",
            "INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (900, 801, 1, 510)",
            "INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (900, 802, 2, 510)",
        };
        for (const QString &sql : model)
            exec(sql);
        for (qint64 t : {Templ, GroupTempl, OtherTempl})
            exec(QStringLiteral("INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) "
                                "VALUES (%1, 'T%1', 601)").arg(t));
        session->commit();
    }

    void exec(const QString &sql)
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.execSql();
    }

    std::unique_ptr<TArrayRows> open(qint64 templ, const QList<qint64> &group = {})
    {
        auto rows = std::make_unique<TArrayRows>(server.schema(), session.get());
        rows->ParamId = ArrayParam;
        rows->TemplateId = templ;
        rows->GroupIds = group;
        rows->Open();
        return rows;
    }

    // The template's rows as "NAME/COUNT", read afresh.
    QStringList stored(qint64 templ)
    {
        auto rows = open(templ);
        QStringList out;
        for (int r = 0; r < rows->RowCount(); ++r)
            out << rows->Cell(r, 0).Value + QLatin1Char('/') + rows->Cell(r, 1).Value;
        return out;
    }

    // Three rows a/1, b/2, c/3, committed.
    void fillThreeRows(qint64 templ)
    {
        auto rows = open(templ);
        for (int r = 0; r < 3; ++r) {
            rows->InsertRow(r);
            rows->SetValue(r, 0, QString(QChar(u'a' + r)));
            rows->SetValue(r, 1, QString::number(r + 1));
        }
        rows->SavePending();
        session->commit();
    }

    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
};

// Runs steps such as "ins 0", "del 1", "move 2 -1" and "set 0 1 x" (row, column, value).
void runSteps(TArrayRows &rows, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("ins"))
            rows.InsertRow(w[1].toInt());
        else if (w[0] == QLatin1String("del"))
            rows.DeleteRow(w[1].toInt());
        else if (w[0] == QLatin1String("move"))
            rows.MoveRow(w[1].toInt(), w[2].toInt());
        else
            rows.SetValue(w[1].toInt(), w[2].toInt(), w[3]);
    }
}

} // namespace

class tst_ArrayRows : public QObject
{
    Q_OBJECT
private slots:
    void rowOperations_data();
    void rowOperations();
    void cancelUndoesOnlyTheEditorsWork_data() { kivtest::addEngineRows(); }
    void cancelUndoesOnlyTheEditorsWork();
    void groupEditWritesEveryTemplate_data() { kivtest::addEngineRows(); }
    void groupEditWritesEveryTemplate();
    void refusedOperations_data();
    void refusedOperations();
};

// Steps on a committed array a/1, b/2, c/3; what the database then holds.
void tst_ArrayRows::rowOperations_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    const QList<std::tuple<const char *, QStringList, QStringList>> cases{
        {"insert at the top", {"ins 0"}, {"none/0", "a/1", "b/2", "c/3"}},
        {"insert in the middle", {"ins 2"}, {"a/1", "b/2", "none/0", "c/3"}},
        {"insert after the last", {"ins 3"}, {"a/1", "b/2", "c/3", "none/0"}},
        {"delete the first", {"del 0"}, {"b/2", "c/3"}},
        {"delete the last", {"del 2"}, {"a/1", "b/2"}},
        {"delete all", {"del 0", "del 0", "del 0"}, {}},
        {"move down", {"move 0 1"}, {"b/2", "a/1", "c/3"}},
        {"move up", {"move 2 -1"}, {"a/1", "c/3", "b/2"}},
        {"pending cell saved before a move", {"set 0 0 x", "move 0 1"}, {"b/2", "x/1", "c/3"}},
        {"pending cell saved before an insert", {"set 2 1 9", "ins 0"}, {"none/0", "a/1", "b/2", "c/9"}},
        {"new row edited", {"ins 1", "set 1 0 n", "del 0"}, {"n/0", "b/2", "c/3"}},
    };
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, steps, expected] : cases)
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine << steps << expected;
}

void tst_ArrayRows::rowOperations()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.fillThreeRows(Templ);

    auto rows = env.open(Templ);
    runSteps(*rows, steps);
    rows->SavePending();
    QVERIFY(rows->Saved());
    QCOMPARE(env.stored(Templ), expected);
}

void tst_ArrayRows::cancelUndoesOnlyTheEditorsWork()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.fillThreeRows(Templ);
    // An earlier change of the body editor, in the same open transaction.
    auto before = env.open(Templ);
    before->SetValue(0, 0, QStringLiteral("kept"));
    before->SavePending();

    auto rows = env.open(Templ);
    runSteps(*rows, {"ins 0", "ins 0", "set 3 1 7", "move 3 -1", "del 4"});
    rows->SavePending();
    rows->Cancel();
    QVERIFY(!rows->Saved());
    QCOMPARE(rows->RowCount(), 3);
    QCOMPARE(env.stored(Templ), QStringList({"kept/1", "b/2", "c/3"}));
}

void tst_ArrayRows::groupEditWritesEveryTemplate()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    for (qint64 t : {Templ, GroupTempl, OtherTempl})
        env.fillThreeRows(t);

    auto rows = env.open(Templ, {Templ, GroupTempl});
    rows->SetValue(1, 0, QStringLiteral("g"));
    rows->SavePending();
    QVERIFY(rows->Cell(1, 0).Edited);
    QCOMPARE(env.stored(Templ), QStringList({"a/1", "g/2", "c/3"}));
    QCOMPARE(env.stored(GroupTempl), QStringList({"a/1", "g/2", "c/3"}));
    QCOMPARE(env.stored(OtherTempl), QStringList({"a/1", "b/2", "c/3"}));
}

// Operations the rows do not allow fail with the database's error and change nothing.
void tst_ArrayRows::refusedOperations_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QStringList>("steps");
    const QList<std::pair<const char *, QStringList>> cases{
        {"move the first up", {"move 0 -1"}},
        {"move the last down", {"move 2 1"}},
        {"move by two", {"move 0 2"}},
        {"delete a row that is not there", {"del 5"}},
    };
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, steps] : cases)
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine << steps;
}

void tst_ArrayRows::refusedOperations()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, steps);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.fillThreeRows(Templ);

    auto rows = env.open(Templ);
    QVERIFY_THROWS_EXCEPTION(db::Error, runSteps(*rows, steps));
    QCOMPARE(env.stored(Templ), QStringList({"a/1", "b/2", "c/3"}));
}

QTEST_GUILESS_MAIN(tst_ArrayRows)
#include "tst_arrayrows.moc"
