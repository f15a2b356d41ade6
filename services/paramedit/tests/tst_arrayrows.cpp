// The rows of an array as the array editor changes them, for a template and for a
// configuration, on both engines: row operations, cell writes, group writes with their
// marks, the savepoint that lets Cancel undo exactly the editor's work, the limits of
// fixed and rubber arrays, and the terminal groups behind the conversion array.

#include "arrayrows.h"

#include "editormodelfixture.h"

#include "error.h"

#include <QtTest/QTest>

using namespace editortest;

namespace {

struct Env : ModelEnv
{
    explicit Env(const QString &engine, bool configMode)
        : ModelEnv(engine, configMode)
    {
    }

    std::unique_ptr<TArrayRows> open(qint64 owner, const QList<qint64> &group = {})
    {
        return openModel<TArrayRows>(ArrayParam, owner, group);
    }

    // The owner's rows as "NAME/COUNT", read afresh.
    QStringList stored(qint64 owner)
    {
        // Opens a second model without a group in the same session, so saved but uncommitted
        // changes of other models count.
        auto rows = open(owner);
        QStringList out;
        // Column 0 is NAME and column 1 is COUNT, so a row with "a" and "1" reads "a/1".
        for (int r = 0; r < rows->RowCount(); ++r)
            out << rows->Cell(r, 0).Value + QLatin1Char('/') + rows->Cell(r, 1).Value;
        return out;
    }

    // Three rows a/1, b/2, c/3, committed.
    void fillThreeRows(qint64 owner)
    {
        // Expects an owner without rows: InsertRow(r) then appends, while existing rows would be
        // pushed down behind the new ones.
        auto rows = open(owner);
        for (int r = 0; r < 3; ++r) {
            rows->InsertRow(r);
            // Counts up from the letter a, so r = 2 gives "c" with the count "3".
            rows->SetValue(r, 0, QString(QChar(u'a' + r)));
            rows->SetValue(r, 1, QString::number(r + 1));
        }
        rows->SavePending();
        // Ends the transaction, so that what a test does next can be told apart from this starting
        // state.
        session->commit();
    }
};

// Runs steps such as "ins 0", "ins 0 7001" (a conversion row's terminal), "del 1",
// "move 2 -1" and "set 0 1 x" (row, column, value).
void runSteps(TArrayRows &rows, const QStringList &steps)
{
    // A step that throws leaves the remaining steps undone. A value cannot hold a space, because
    // the split would cut it in two.
    for (const QString &step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        // value(2) gives an empty string for "ins 0", where w[2] would read past the end; "ins 0
        // 7001" passes the terminal on.
        if (w[0] == QLatin1String("ins"))
            rows.InsertRow(w[1].toInt(), w.value(2));
        else if (w[0] == QLatin1String("del"))
            rows.DeleteRow(w[1].toInt());
        else if (w[0] == QLatin1String("move"))
            rows.MoveRow(w[1].toInt(), w[2].toInt());
        else
            rows.SetValue(w[1].toInt(), w[2].toInt(), w[3]);
    }
}

} // namespace

// The test functions build an environment of their own for each data row, so no row depends on
// what another one left in the database.
class tst_ArrayRows : public QObject
{
    Q_OBJECT
private slots:
    void rowOperations_data();
    void rowOperations();
    void cancelUndoesOnlyTheEditorsWork_data() { addModeRows(); }
    void cancelUndoesOnlyTheEditorsWork();
    void groupEditWritesAndMarks_data() { addModeRows(); }
    void groupEditWritesAndMarks();
    void refusedOperations_data();
    void refusedOperations();
    void limits_data();
    void limits();
    void fixedArrayHasItsRows_data() { addModeRows(); }
    void fixedArrayHasItsRows();
    void conversionArray_data();
    void conversionArray();
    void templateLifeKeepsArrayRows_data() { kivtest::addEngineRows(); }
    void templateLifeKeepsArrayRows();
};

// Steps on a committed array a/1, b/2, c/3; what the database then holds.
void tst_ArrayRows::rowOperations_data()
{
    addModeColumns();
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // An inserted row holds the defaults, none/0. In the last case "ins 1" gives a/1, none/0, b/2,
    // c/3, "set 1 0 n" turns the new row into n/0, and "del 0" takes a/1 away. In the case before
    // it the 9 must be saved before the insert shifts the rows: written afterwards to index 2, it
    // would land on b instead of c.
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
    // Eleven cases in two modes make 22 rows per engine.
    for (const QString &engine : kivtest::engines())
        for (bool config : {false, true})
            for (const auto &[tag, steps, expected] : cases)
                addModeRow(engine, config, tag) << steps << expected;
}

void tst_ArrayRows::rowOperations()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    Env env(engine, config);
    // Has to come before the first use of the session, which is null when the server is not ready.
    KIV_REQUIRE_SERVER(env.server);
    env.fillThreeRows(env.owners.first);

    auto rows = env.open(env.owners.first);
    runSteps(*rows, steps);
    // Writes out a cell that may still be pending, so that the fresh model in stored() can see it.
    rows->SavePending();
    QVERIFY(rows->Saved());
    QCOMPARE(env.stored(env.owners.first), expected);
    // Asks the database for its own count of the rows, which checks the result without going
    // through the model's reading. The routine and the name of its owner argument depend on the
    // mode.
    const QVariant count = env.call(config ? QStringLiteral("PCK_TERMINALCONFIG.f_QntArrayRow")
                                           : QStringLiteral("PCK_TEMPLATE.f_QntArrayRow"),
                                    {{"APARENT", ArrayParam}, {"APARLINK", -1}, {config ? "ACONFIG" : "ATEMPL", env.owners.first}});
    QCOMPARE(count.toInt(), expected.size());
}

void tst_ArrayRows::cancelUndoesOnlyTheEditorsWork()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);
    env.fillThreeRows(env.owners.first);
    // An earlier change of the body editor, in the same open transaction.
    auto before = env.open(env.owners.first);
    // Saved but not committed, so this change lies between the commit in fillThreeRows() and the
    // editor's own work.
    before->SetValue(0, 0, QStringLiteral("kept"));
    before->SavePending();

    // Opened only after the earlier change is saved, so the point Cancel returns to already
    // includes "kept".
    auto rows = env.open(env.owners.first);
    // The two inserts give none/0, none/0, kept/1, b/2, c/3. Then row 3 becomes b/7 and moves
    // above kept/1, and row 4, which is c/3, is deleted. Inserts, a cell write, a move and a
    // delete all have to be undone.
    runSteps(*rows, {"ins 0", "ins 0", "set 3 1 7", "move 3 -1", "del 4"});
    // With everything written to the database, Cancel has to roll back real changes and not just
    // drop a pending cell.
    rows->SavePending();
    rows->Cancel();
    // Cancel also takes back the saved state, although SavePending() ran just before.
    QVERIFY(!rows->Saved());
    // The cancelled model itself shows the old rows again, without being reopened.
    QCOMPARE(rows->RowCount(), 3);
    // A rollback of the whole transaction would give a/1 in the first row, and one that did too
    // little would leave the inserted rows.
    QCOMPARE(env.stored(env.owners.first), QStringList({"kept/1", "b/2", "c/3"}));
}

// A group write reaches every owner of the group and marks the cell for the session:
// opened again in group mode the cell shows as edited, while cells no group edit wrote
// show the element's default.
void tst_ArrayRows::groupEditWritesAndMarks()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);
    const Owners o = env.owners;
    // All three owners start alike, so the one outside the group shows whether the write reached
    // too far.
    for (qint64 owner : {o.first, o.second, o.other})
        env.fillThreeRows(owner);

    // The group lists the opened owner as well as the second one.
    auto rows = env.open(o.first, {o.first, o.second});
    rows->SetValue(1, 0, QStringLiteral("g"));
    rows->SavePending();
    // Only the NAME cell of row 1 changes; its count and the other rows keep their values in both
    // owners.
    QCOMPARE(env.stored(o.first), QStringList({"a/1", "g/2", "c/3"}));
    QCOMPARE(env.stored(o.second), QStringList({"a/1", "g/2", "c/3"}));
    QCOMPARE(env.stored(o.other), QStringList({"a/1", "b/2", "c/3"}));

    // A new model in the same session has to find the mark, so the mark cannot live in the first
    // model alone.
    auto again = env.open(o.first, {o.first, o.second});
    QVERIFY(again->Cell(1, 0).Edited);
    QCOMPARE(again->Cell(1, 0).Text, QStringLiteral("g"));
    QVERIFY(!again->Cell(0, 0).Edited);
    // The first owner stores "a" here, yet group mode shows the default, because no group edit
    // wrote this cell.
    QCOMPARE(again->Cell(0, 0).Text, QStringLiteral("none"));
    QCOMPARE(again->Cell(0, 1).Text, QStringLiteral("0"));
}

// Operations the rows do not allow fail with the database's error and change nothing.
void tst_ArrayRows::refusedOperations_data()
{
    addModeColumns();
    QTest::addColumn<QStringList>("steps");
    // The rows have the indexes 0 to 2. The first two moves would leave that range. The third
    // would land on the valid index 2 but is refused as well, since a move goes one row up or
    // down.
    const QList<std::pair<const char *, QStringList>> cases{
        {"move the first up", {"move 0 -1"}},
        {"move the last down", {"move 2 1"}},
        {"move by two", {"move 0 2"}},
        {"delete a row that is not there", {"del 5"}},
    };
    for (const QString &engine : kivtest::engines())
        for (bool config : {false, true})
            for (const auto &[tag, steps] : cases)
                addModeRow(engine, config, tag) << steps;
}

void tst_ArrayRows::refusedOperations()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    QFETCH(QStringList, steps);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);
    env.fillThreeRows(env.owners.first);

    auto rows = env.open(env.owners.first);
    // The error has to come from the step itself and not from a later save.
    QVERIFY_THROWS_EXCEPTION(db::Error, runSteps(*rows, steps));
    // Reads through the same session, so the refused step must also leave the session usable.
    QCOMPARE(env.stored(env.owners.first), QStringList({"a/1", "b/2", "c/3"}));
}

// The element count and maximum of the array's definition decide what the rows allow.
void tst_ArrayRows::limits_data()
{
    // Has no mode column, because the limits are checked for a template only.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("qnt"); // ELEMENTQNT and MAXQNT of the definition, as SQL
    QTest::addColumn<QString>("max");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<bool>("rubber");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<bool>("canInsert");
    QTest::addColumn<bool>("canDelete");
    // A count without a maximum makes the array fixed, while no count, or a count with a maximum,
    // makes it rubber. Where no maximum is set, MaxRows is -1. With a maximum of 5, four rows
    // still allow an insert; five rows do not, but may be deleted. An empty rubber array has
    // nothing to delete.
    const QList<std::tuple<const char *, const char *, const char *, int, bool, int, bool, bool>> cases{
        {"fixed length", "3", "NULL", 3, false, -1, false, false},
        {"no count: rubber", "NULL", "NULL", 3, true, -1, true, true},
        {"rubber below its maximum", "2", "5", 4, true, 5, true, true},
        {"rubber at its maximum", "2", "5", 5, true, 5, false, true},
        {"empty rubber", "NULL", "NULL", 0, true, -1, true, false},
    };
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, qnt, max, count, rubber, maxRows, ins, del] : cases)
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)))
                << engine << QString::fromLatin1(qnt) << QString::fromLatin1(max) << count << rubber << maxRows << ins << del;
}

void tst_ArrayRows::limits()
{
    QFETCH(QString, engine);
    QFETCH(QString, qnt);
    QFETCH(QString, max);
    QFETCH(int, rowCount);
    QFETCH(bool, rubber);
    QFETCH(int, maxRows);
    QFETCH(bool, canInsert);
    QFETCH(bool, canDelete);
    Env env(engine, false);
    KIV_REQUIRE_SERVER(env.server);
    {
        // The rows are made while the definition still has no count, because a fixed array refuses
        // inserts.
        auto rows = env.open(Templates.first);
        for (int r = 0; r < rowCount; ++r)
            rows->InsertRow(r);
    }
    // The values are put in as SQL text, so that NULL arrives as a real null and not as a string.
    // Type row 900 belongs to the array itself, not to its elements.
    env.exec(QStringLiteral("UPDATE &schema.TYPEIF SET ELEMENTQNT = %1, MAXQNT = %2 WHERE TYPEIFID = 900").arg(qnt, max));

    // Opened after the update, so that the model works from the changed definition.
    auto rows = env.open(Templates.first);
    QCOMPARE(rows->RowCount(), rowCount);
    QCOMPARE(rows->IsRubber(), rubber);
    QCOMPARE(rows->MaxRows(), maxRows);
    QCOMPARE(rows->CanInsert(), canInsert);
    QCOMPARE(rows->CanDelete(), canDelete);
    // Moving row 0 down needs a second row and a rubber array: the fixed case has three rows and
    // still refuses.
    QCOMPARE(rows->CanMove(0, 1), rubber && rowCount >= 2);
    // The database's own routine has to agree with the model on what is rubber.
    QCOMPARE(env.call(QStringLiteral("pck_Config.f_RubberArray"), {{"APARAM", ArrayParam}, {"AVER", Version}}).toInt(),
             rubber ? 1 : 0);
}

// A fixed array of three elements shows three rows, whatever its owner held: the missing
// ones are made with their defaults and go again with Cancel; a group edit makes none.
void tst_ArrayRows::fixedArrayHasItsRows()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);
    {
        // Gives the owner one row before the array becomes fixed, two short of the three it will
        // need.
        auto rows = env.open(env.owners.first);
        rows->InsertRow(0);
        rows->SetValue(0, 0, QStringLiteral("own"));
        rows->SavePending();
    }
    env.exec(QStringLiteral("UPDATE &schema.TYPEIF SET ELEMENTQNT = 3, MAXQNT = NULL WHERE TYPEIFID = 900"));
    // The single row and the new definition are committed, so the Cancel calls below cannot take
    // them away.
    env.session->commit();

    auto group = env.open(env.owners.first, {env.owners.first, env.owners.second});
    group->FillFixedRows();
    // The group stays at the one row its first owner holds.
    QCOMPARE(group->RowCount(), 1);
    // Finishes the group model's work before the next model opens in the same session.
    group->Cancel();

    auto rows = env.open(env.owners.first);
    QVERIFY(!rows->IsRubber());
    // Adds the two missing rows behind the existing one, which keeps its value "own".
    rows->FillFixedRows();
    QCOMPARE(rows->RowCount(), 3);
    QCOMPARE(rows->Cell(0, 0).Value, QStringLiteral("own"));
    rows->Cancel();
    // The second owner had no rows, and neither the group edit nor the single edit may have made
    // any for it.
    QCOMPARE(env.stored(env.owners.second).size(), 0);
    auto again = env.open(env.owners.first);
    // Opening alone makes no rows; the missing ones appear only through FillFixedRows(), so one
    // row is left after Cancel.
    QCOMPARE(again->RowCount(), 1);
}

// The conversion array of configuration 21: its NAME column holds each row's terminal
// (type TERMLIST), and every row is a terminal group of the configuration. Steps run on
// an empty array; the last one may be refused, and then changes nothing.
void tst_ArrayRows::conversionArray_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("lastRefused");
    QTest::addColumn<QStringList>("terminals"); // the rows' terminals
    QTest::addColumn<QList<qint64>>("groups");  // the configuration's terminals
    QTest::addColumn<QString>("used");
    // Terminals and the used list follow the row order, while the groups are sorted by terminal
    // id. In the case that changes a terminal, row 0 goes from 7001 to 7003 and 7002 follows in
    // row 1, so the rows read 7003, 7002 but the groups 7002, 7003. Without rows the used list is
    // "-1". Terminal 7009 is unknown because the test creates only 7001 to 7003.
    const QList<std::tuple<const char *, QStringList, bool, QStringList, QList<qint64>, QString>> cases{
        {"a row needs a terminal", {"ins 0"}, true, {}, {}, "-1"},
        {"a row per terminal", {"ins 0 7001", "ins 1 7002"}, false, {"7001", "7002"}, {7001, 7002}, "7001,7002"},
        {"a terminal only once", {"ins 0 7001", "ins 1 7001"}, true, {"7001"}, {7001}, "7001"},
        {"changing the terminal moves the group", {"ins 0 7001", "set 0 0 7003", "ins 1 7002"}, false,
         {"7003", "7002"}, {7002, 7003}, "7003,7002"},
        {"deleting the row drops the group", {"ins 0 7001", "ins 1 7002", "del 0"}, false, {"7002"}, {7002}, "7002"},
        {"an unknown terminal", {"ins 0 7009"}, true, {}, {}, "-1"},
    };
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, steps, refused, terminals, groups, used] : cases)
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)))
                << engine << steps << refused << terminals << groups << used;
}

void tst_ArrayRows::conversionArray()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, steps);
    QFETCH(bool, lastRefused);
    QFETCH(QStringList, terminals);
    QFETCH(QList<qint64>, groups);
    QFETCH(QString, used);
    // Runs in configuration mode, since the terminal groups belong to a configuration.
    Env env(engine, true);
    KIV_REQUIRE_SERVER(env.server);
    // Makes array 800 the conversion array of the version and gives its NAME element the TERMLIST
    // type. The type must exist before TYPEIF refers to it. The default goes to NULL, so that a
    // new row does not start with "none" as its terminal.
    for (const char *sql :
         {"UPDATE &schema.APPLICATIONVERSION SET CONVARRAYID = 800 WHERE APPLICATIONVERSIONID = 601",
          "INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) VALUES (950, 'TERMLIST', 500, 'ENUM', 3)",
          "INSERT INTO &schema.PARAMTYPE_VER (TYPEID, APPLICATIONVERSIONID) VALUES (950, 601)",
          "UPDATE &schema.TYPEIF SET TYPEID = 950, DEFVAL = NULL WHERE TYPEIFID = 901"})
        env.exec(QLatin1String(sql));
    for (int t : {7001, 7002, 7003})
        env.exec(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TTID) VALUES (%1, 1, 1)").arg(t));
    env.session->commit();

    auto rows = env.open(Configs.first);
    QVERIFY(rows->IsConversionArray());
    QCOMPARE(rows->TerminalColumn, 0);
    // All steps but the last run unguarded, so an error in one of them fails the test. With a
    // single step this list is empty.
    runSteps(*rows, steps.mid(0, steps.size() - 1));
    if (lastRefused)
        QVERIFY_THROWS_EXCEPTION(db::Error, runSteps(*rows, steps.mid(steps.size() - 1)));
    else
        runSteps(*rows, steps.mid(steps.size() - 1));
    rows->SavePending();
    // Reads the rows again, so that the checks see what the database holds and not what the model
    // remembers, also after a refused step.
    rows->Reload();

    QStringList rowTerminals;
    for (int r = 0; r < rows->RowCount(); ++r)
        rowTerminals << rows->RowTerminal(r);
    QCOMPARE(rowTerminals, terminals);
    QCOMPARE(rows->UsedTerminals(), used);
    QList<qint64> members;
    // Reads the group table directly, since the model could show the right terminals without
    // having kept the groups in step. The 21 is the first configuration's id.
    db::Query q(env.session.get());
    q.setSql(QStringLiteral("SELECT TERMINALID FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 21 ORDER BY TERMINALID"));
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    for (q.open(); !q.isEof(); q.next())
        members << q.field(0)->asInteger();
    QCOMPARE(members, groups);
}

// A template's array rows through its life: a new template takes the rows of the version's
// default data, a copy gets rows of its own, and deleting a template takes its rows along.
void tst_ArrayRows::templateLifeKeepsArrayRows()
{
    QFETCH(QString, engine);
    Env env(engine, false);
    KIV_REQUIRE_SERVER(env.server);
    // PARAMCONFIGID 2 and 3 are the CONFIGID values of NAME and COUNT. Row 1 gets no COUNT on
    // purpose, so that its cell has to fall back to the default.
    for (const char *sql : {
             "INSERT INTO &schema.ARRAYROWLINK (LINKID, PARAMID, TYPEIFID, PARENTLINKID, ROWNUM_) VALUES (950, 800, 900, NULL, 1)",
             "INSERT INTO &schema.ARRAYROWLINK (LINKID, PARAMID, TYPEIFID, PARENTLINKID, ROWNUM_) VALUES (951, 800, 900, NULL, 2)",
             "INSERT INTO &schema.ARRAYROW (LINKID, PARAMCONFIGID, PARENTID, MODULEID, ROWNUM_, VAL) VALUES (950, 2, 800, 510, 1, 'x')",
             "INSERT INTO &schema.ARRAYROW (LINKID, PARAMCONFIGID, PARENTID, MODULEID, ROWNUM_, VAL) VALUES (951, 2, 800, 510, 2, 'y')",
             "INSERT INTO &schema.ARRAYROW (LINKID, PARAMCONFIGID, PARENTID, MODULEID, ROWNUM_, VAL) VALUES (951, 3, 800, 510, 2, '5')",
             "INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (14, 'T14', 601)",
             "INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (15, 'T15', 601)"})
        env.exec(QString::fromLatin1(sql));
    env.call(QStringLiteral("PCK_TEMPLATE.p_InsTemplateBody"), {{"AVERSION", Version}, {"ATEMPLATE", 14}});
    // The first row shows x with the default 0, the second both of its stored values.
    QCOMPARE(env.stored(14), QStringList({"x/0", "y/5"}));

    env.fillThreeRows(Templates.first);
    // Template 15 was created above without rows, so all it holds afterwards comes from the copy.
    env.call(QStringLiteral("PCK_TEMPLATE.p_CopyTemplate"), {{"P_SRC", Templates.first}, {"P_DEST", 15}});
    const QStringList original = env.stored(Templates.first);
    QCOMPARE(env.stored(15), original);
    // Counts the stored records of a template, so it can show that nothing is left after a delete.
    const auto cellsOf = [&](qint64 templ) {
        return env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = %1").arg(templ)).toInt();
    };
    // Both templates hold equally many records, so the distinct ids reach twice that number only
    // if the copy shares none with its source.
    QCOMPARE(env.value("SELECT COUNT(DISTINCT ARRAYROWID) FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID IN (11, 15)").toInt(),
             2 * cellsOf(15));
    // Three row links for template 11 and three others for template 15.
    QCOMPARE(env.value("SELECT COUNT(DISTINCT ARRRLINKID) FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID IN (11, 15)").toInt(),
             6);
    {
        auto copy = env.open(15);
        copy->SetValue(1, 0, "changed");
        copy->SavePending();
    }
    // A change in the copy must not show in the template it was made from.
    QCOMPARE(env.stored(Templates.first), original);

    // Template 14 has no configurations, so it may go.
    env.call(QStringLiteral("PCK_TEMPLATE.p_DelTemplate"), {{"AID", 14}});
    QCOMPARE(cellsOf(14), 0);
    // Deleting template 14 leaves the rows of the other template alone, including the edit just
    // made.
    QCOMPARE(env.stored(15).at(1), QStringLiteral("changed/2"));
}

// The tests create no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_ArrayRows)
#include "tst_arrayrows.moc"
