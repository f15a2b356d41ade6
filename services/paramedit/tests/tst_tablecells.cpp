// The cells of a table as the table editor shows and writes them, for a template and for
// a configuration, on both engines: head, captions and kinds, writes of changed cells
// only, group writes with their marks, a configuration that takes its template's values
// until it keeps the table itself, nested tables, and the writes the database refuses;
// and the demo's arrays and tables as both editors read them.

#include "tablecells.h"

#include "arrayrows.h"

#include "editormodelfixture.h"

#include "error.h"

#include <QtTest/QTest>

using namespace editortest;

namespace {

constexpr qint64 TableParam = 850;
constexpr qint64 NestedTable = 856;

// Table 850 of version 601, columns A, B (an enumeration: 1 red, 2 green) and C:
//   row 1: 851 "a1", 852 "1", 853 "c1"
//   row 2: 854 "a2", 855 "2", 856 a nested table of one cell, 857 "n1"
// Every template holds the defaults, template 11 has "T11" in 851, and the
// configurations keep no table rows of their own.
struct Env : ModelEnv
{
    Env(const QString &engine, bool configMode)
        : ModelEnv(engine, configMode)
    {
        // A constructor cannot skip a test, so with no server it returns before any SQL runs and
        // leaves the decision to KIV_REQUIRE_SERVER, which each test runs right after building its
        // Env.
        if (!server.isReady())
            return;
        // Rows come after the ones they name: type 940 before its items 941 and 942, parameter 850
        // before its TYPEIF 960, and 856 with its own head before the TABLECELL row that places it
        // in row 2, column 3 of table 850. Keep that order when adding rows.
        const QStringList model{
            "INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) VALUES (940, 'COLOR', 500, 'ENUM', 2)",
            "INSERT INTO &schema.PARAMTYPE_VER (TYPEID, APPLICATIONVERSIONID) VALUES (940, 601)",
            "INSERT INTO &schema.ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME, ITEMVALUE) VALUES (941, 940, 1, 'red', '1')",
            "INSERT INTO &schema.ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME, ITEMVALUE) VALUES (942, 940, 2, 'green', '2')",
            "INSERT INTO &schema.ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (941, 601)",
            "INSERT INTO &schema.ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (942, 601)",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME) VALUES (850, 510, 50, 'T', 'GRID')",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (960, 850, 't')",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (850, 601, 960)",
            "INSERT INTO &schema.TABLEHEAD (TYPEIFID, COLNO, PARAMID, HEADNAME, HEADDESC) VALUES (960, 1, 850, 'A', 'first')",
            "INSERT INTO &schema.TABLEHEAD (TYPEIFID, COLNO, PARAMID, HEADNAME, HEADDESC) VALUES (960, 2, 850, 'B', 'second')",
            "INSERT INTO &schema.TABLEHEAD (TYPEIFID, COLNO, PARAMID, HEADNAME, HEADDESC) VALUES (960, 3, 850, 'C', 'third')",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME, PARENTID, INARRAY) "
            "VALUES (856, 510, 56, 'T', 'INNER', 850, 1)",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (966, 856, 'i')",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (856, 601, 966)",
            "INSERT INTO &schema.TABLEHEAD (TYPEIFID, COLNO, PARAMID, HEADNAME) VALUES (966, 1, 856, 'N')",
            "INSERT INTO &schema.TABLECELL (TYPEIFID, COLNO, STRNO, PARENTID, CHILDID) VALUES (960, 3, 2, 850, 856)",
        };
        for (const QString &sql : model)
            exec(sql);
        // The third number tells which table a cell belongs to: 960 is the outer one and 966 the
        // nested one. So 857 is row 1, column 1 of the nested table, not a further cell of the
        // outer row 2.
        const QList<std::tuple<int, int, int, int, int, const char *>> cells{
            // param, typeif, table typeif, row, column, default
            {851, 961, 960, 1, 1, "a1"}, {852, 962, 960, 1, 2, "1"}, {853, 963, 960, 1, 3, "c1"},
            {854, 964, 960, 2, 1, "a2"}, {855, 965, 960, 2, 2, "2"}, {857, 967, 966, 1, 1, "n1"},
        };
        for (const auto &[param, typif, table, row, col, def] : cells) {
            const int parent = table == 960 ? TableParam : NestedTable;
            // Column 2 of the outer table takes the enumeration, so 852 and 855 store "1" and "2"
            // and are shown as red and green. The other four cells, 857 among them, take type 7.
            const int type = col == 2 && table == 960 ? 940 : 7;
            // arg() replaces every occurrence of the lowest marker left, so the parameter id fills
            // both PARAMID and CONFIGID, and the second arg() fills in the parent.
            exec(QStringLiteral("INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARENTID, INARRAY) "
                                "VALUES (%1, 510, %1, 'P', %2, 1)")
                     .arg(param)
                     .arg(parent));
            // The default is pasted between the quotes as it stands, so a value added to the list
            // above must hold no single quote.
            exec(QStringLiteral("INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL, LENVAL) "
                                "VALUES (%1, %2, 's', %3, '%4', 10)")
                     .arg(typif)
                     .arg(param)
                     .arg(type)
                     .arg(QLatin1String(def)));
            exec(QStringLiteral("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (%1, 601, %2)")
                     .arg(param)
                     .arg(typif));
            // The link is keyed by the typeif of the table, not by the cell's own: 854 is stored
            // under 960 with column 1 and row 2, while its own 964 does not appear here.
            exec(QStringLiteral("INSERT INTO &schema.TABLECELL (TYPEIFID, COLNO, STRNO, PARENTID, CHILDID) "
                                "VALUES (%1, %2, %3, %4, %5)")
                     .arg(table)
                     .arg(col)
                     .arg(row)
                     .arg(parent)
                     .arg(param));
        }
        // The template bodies are filled once the parameters exist, and before the UPDATE below,
        // which can only change a TEMPLATEPARAM row that is already there.
        for (qint64 t : {Templates.first, Templates.second, Templates.other})
            call(QStringLiteral("PCK_TEMPLATE.p_InsTemplateBody"), {{"AVERSION", Version}, {"ATEMPLATE", t}});
        // Only template 11 departs from the defaults, so 851 tells the owners apart: the first one
        // shows "T11" where the others show "a1".
        exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = 'T11' WHERE TEMPLATECONFIGID = 11 AND PARAMID = 851"));
        session->commit();
    }

    // An empty group opens the owner alone. The tests name a parameter only when they want the
    // nested table.
    std::unique_ptr<TTableCells> open(qint64 owner, const QList<qint64> &group = {}, qint64 param = TableParam)
    {
        return openModel<TTableCells>(param, owner, group);
    }

    // The stored values of the plain cells, row by row, read afresh.
    QStringList stored(qint64 owner)
    {
        // For a configuration that keeps no rows this returns its template's values, so the list
        // tells what the owner shows, not where the value is kept. The outer table gives five
        // values, three from the first row and two from the second, as cell (1, 2) is nested and
        // left out.
        auto cells = open(owner);
        QStringList out;
        for (int r = 0; r < cells->RowCount(); ++r)
            for (int c = 0; c < cells->ColumnCount(); ++c)
                if (!cells->Cell(r, c).IsNested)
                    out << cells->Cell(r, c).Value;
        return out;
    }
};

} // namespace

// QtTest runs each slot once for every row of its _data slot. Tests whose rows come from
// addModeRows() get an engine and a mode; those with engine rows alone fix the mode themselves
// when they build Env.
class tst_TableCells : public QObject
{
    Q_OBJECT
private slots:
    void shape_data() { addModeRows(); }
    void shape();
    void writes_data();
    void writes();
    void configurationKeepsTheWholeTable_data() { kivtest::addEngineRows(); }
    void configurationKeepsTheWholeTable();
    void groupWritesAndMarks_data() { addModeRows(); }
    void groupWritesAndMarks();
    void nestedTableWritesOnItsOwn_data() { addModeRows(); }
    void nestedTableWritesOnItsOwn();
    void refusedCalls_data();
    void refusedCalls();
    void markKeptOnce_data() { kivtest::addEngineRows(); }
    void markKeptOnce();
    void demoData_data() { addModeRows(); }
    void demoData();
};

void tst_TableCells::shape()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);

    auto cells = env.open(env.owners.first);
    QCOMPARE(cells->ColumnCount(), 3);
    QCOMPARE(cells->RowCount(), 2);
    QStringList captions;
    for (const TEditColumn &c : cells->Columns())
        captions << c.Name + QLatin1Char('/') + c.Desc;
    QCOMPARE(captions, QStringList({"A/first", "B/second", "C/third"}));
    QVERIFY(!cells->Columns().at(0).IsEnum && !cells->Columns().at(0).IsNested);
    QVERIFY(cells->Columns().at(1).IsEnum);
    // The column counts as nested although only its second row holds a table: cell (0, 2) is the
    // plain "c1". That is why stored() asks the cell and not the column.
    QVERIFY(cells->Columns().at(2).IsNested);
    // A configuration without rows of its own shows its template's values.
    QCOMPARE(cells->Cell(0, 0).Text, QStringLiteral("T11"));
    QCOMPARE(cells->Cell(0, 1).Text, QStringLiteral("red"));
    QCOMPARE(cells->Cell(1, 1).Text, QStringLiteral("green"));
    // Text is the item's name and Value what is stored, so for an enumeration the two differ:
    // "green" against "2".
    QCOMPARE(cells->Cell(1, 1).Value, QStringLiteral("2"));
    // Rows and columns count from 0 here but from 1 in TABLECELL, so cell (1, 0) is STRNO 2, COLNO
    // 1, which is parameter 854.
    QCOMPARE(cells->Cell(1, 0).CellId, qint64(854));
    QCOMPARE(cells->Cell(1, 2).CellId, NestedTable);
    QVERIFY(cells->Cell(1, 2).IsNested);
}

// Edits, then Save (or not); the stored values of the five plain cells afterwards.
void tst_TableCells::writes_data()
{
    addModeColumns();
    QTest::addColumn<QStringList>("steps"); // "set r c text value", "undo r c"
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("expected");
    const QStringList untouched{"T11", "1", "c1", "a2", "2"};
    // The first flag says whether Save() is called, the second what Saved() must return
    // afterwards. They differ for "nothing changed" and "an undone edit", where Save() runs but
    // finds no changed cell to write.
    const QList<std::tuple<const char *, QStringList, bool, bool, QStringList>> cases{
        {"a typed value", {"set 1 0 x x"}, true, true, {"T11", "1", "c1", "x", "2"}},
        {"a picked value", {"set 0 1 green 2"}, true, true, {"T11", "2", "c1", "a2", "2"}},
        {"nothing changed", {}, true, false, untouched},
        {"an undone edit", {"set 0 0 x x", "undo 0 0"}, true, false, untouched},
        {"edits without save", {"set 0 0 x x", "set 0 2 y y"}, false, false, untouched},
    };
    // Five cases in two modes give ten rows for each engine. Both modes share one expected list,
    // because a configuration without rows of its own starts from the same values as its template.
    for (const QString &engine : kivtest::engines())
        for (bool config : {false, true})
            for (const auto &[tag, steps, save, saved, expected] : cases)
                addModeRow(engine, config, tag) << steps << save << saved << expected;
}

void tst_TableCells::writes()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    QFETCH(QStringList, steps);
    QFETCH(bool, save);
    QFETCH(bool, saved);
    QFETCH(QStringList, expected);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);

    auto cells = env.open(env.owners.first);
    for (const QString &step : steps) {
        // Words are cut at single spaces, so neither the text nor the value of a step may contain
        // one. "set 0 1 green 2" gives row 0, column 1, text "green" and value "2"; a step that
        // does not begin with "set" is taken as an undo.
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("set"))
            cells->SetCell(w[1].toInt(), w[2].toInt(), w[3], w[4]);
        else
            cells->Undo(w[1].toInt(), w[2].toInt());
    }
    if (save)
        cells->Save();
    QCOMPARE(cells->Saved(), saved);
    // The values are read through a second model, so an edit that only the first one holds, as in
    // "edits without save", does not show up here.
    QCOMPARE(env.stored(env.owners.first), expected);
}

// The first write makes the configuration keep every cell of the table, at the values it
// showed, so that a later change of the template no longer reaches it.
void tst_TableCells::configurationKeepsTheWholeTable()
{
    QFETCH(QString, engine);
    Env env(engine, true);
    KIV_REQUIRE_SERVER(env.server);
    auto cells = env.open(Configs.first);
    cells->SetValue(1, 0, QStringLiteral("y"));
    cells->Save();
    // No template is named, so 853 changes in all of them, those of both configurations included.
    // Only a configuration that still reads its template can then show "later".
    env.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = 'later' WHERE PARAMID = 853"));

    QCOMPARE(env.stored(Configs.first), QStringList({"T11", "1", "c1", "y", "2"}));
    // Only 854 was edited, yet five rows are expected, one for each plain cell from 851 to 855:
    // the save has to write the unchanged ones too.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = 21 "
                                      "AND TYPIFICATIONCLASS = 'TABLE'"))
                 .toInt(),
             5);
    // The second configuration was never saved, so it follows its template. Without this check the
    // list above would also pass if the UPDATE had changed nothing.
    QCOMPARE(env.stored(Configs.second), QStringList({"a1", "1", "later", "a2", "2"}));
}

void tst_TableCells::groupWritesAndMarks()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);
    const Owners o = env.owners;

    // The group includes the owner that is shown; o.other stays outside it and must keep "c1".
    auto cells = env.open(o.first, {o.first, o.second});
    cells->SetValue(0, 2, QStringLiteral("g"));
    cells->Save();
    QVERIFY(cells->Saved());
    QCOMPARE(env.stored(o.first), QStringList({"T11", "1", "g", "a2", "2"}));
    // Only the changed cell spreads: the second owner takes "g" but keeps its own "a1" and does
    // not receive "T11" from the first.
    QCOMPARE(env.stored(o.second), QStringList({"a1", "1", "g", "a2", "2"}));
    QCOMPARE(env.stored(o.other), QStringList({"a1", "1", "c1", "a2", "2"}));

    // Opened again for the group: the written cell is marked, the others show defaults.
    auto again = env.open(o.first, {o.first, o.second});
    // The mark outlives the model that wrote it, since this is a new model opened for the same
    // group.
    QVERIFY(again->Cell(0, 2).Edited);
    QCOMPARE(again->Cell(0, 2).Text, QStringLiteral("g"));
    QVERIFY(!again->Cell(0, 0).Edited);
    // The first owner stores "T11" here, as checked above, so "a1" can only be the default: an
    // unmarked cell of a group does not show the value of the owner it was opened with.
    QCOMPARE(again->Cell(0, 0).Text, QStringLiteral("a1"));
}

// A nested table's own Save writes at once; the outer table is not saved by it.
void tst_TableCells::nestedTableWritesOnItsOwn()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    Env env(engine, config);
    KIV_REQUIRE_SERVER(env.server);

    // The outer table is opened first and never edited, so that its Saved() can show that a write
    // in the inner one leaves it alone.
    auto outer = env.open(env.owners.first);
    auto inner = env.open(env.owners.first, {}, NestedTable);
    QCOMPARE(inner->RowCount(), 1);
    QCOMPARE(inner->ColumnCount(), 1);
    QCOMPARE(inner->Cell(0, 0).Text, QStringLiteral("n1"));
    inner->SetValue(0, 0, QStringLiteral("z"));
    inner->Save();
    QVERIFY(inner->Saved());
    QVERIFY(!outer->Saved());
    QCOMPARE(env.open(env.owners.first, {}, NestedTable)->Cell(0, 0).Value, QStringLiteral("z"));
}

// Writes to what is not there, and marks or terminals that make no sense, are refused.
void tst_TableCells::refusedCalls_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<int>("code");
    using namespace db::ErrorCode;
    // The two head cases swap the kinds: array 800 is asked for a table head and table 850 for an
    // array head. The last two cases differ in the terminal: "7001; x" must fail as a number,
    // while "1" is a number and must fail because nothing is found.
    const QList<std::tuple<const char *, const char *, QVariantMap, int>> cases{
        {"template value of no table cell", "PCK_TEMPLATE.p_UpdCellVal", {{"AVAL", "x"}, {"AID", 800}, {"ATEMPL", 11}}, NoDataFound},
        {"configuration value of no table cell", "PCK_TERMINALCONFIG.p_UpdConfigCellVal",
         {{"AVAL", "x"}, {"AID", 801}, {"ACONFIG", 21}}, NoDataFound},
        {"array cell that is not there", "PCK_TERMINALCONFIG.p_UpdConfigRowVal",
         {{"AVAL", "x"}, {"AID", 99999}, {"ACONFIG", 21}}, NoDataFound},
        {"table head of an array", "PCK_TEMPLATE.f_QntTableHead", {{"APARAM", 800}, {"AVER", 601}}, NoDataFound},
        {"array head of a table", "PCK_TEMPLATE.f_QntArrayHead", {{"APARAM", 850}, {"AVER", 601}}, NoDataFound},
        {"unknown mark type", "pck_Param.p_TempParamEdit", {{"P_PARAMID", 851}, {"P_IDTYPE", "CELL"}}, CheckViolated},
        {"terminal that is no number", "pck_Config.f_SetTerminalGroup",
         {{"AConfigId", 21}, {"ATerminalId", "7001; x"}, {"ATerninalGroupId", -1}}, InvalidNumber},
        {"group of another terminal that is not there", "pck_Config.f_SetTerminalGroup",
         {{"AConfigId", 21}, {"ATerminalId", "1"}, {"ATerninalGroupId", 5}}, NoDataFound},
    };
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, routine, args, code] : cases)
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)))
                << engine << QString::fromLatin1(routine) << args << code;
}

void tst_TableCells::refusedCalls()
{
    QFETCH(QString, engine);
    QFETCH(QString, routine);
    QFETCH(QVariantMap, args);
    QFETCH(int, code);
    Env env(engine, false);
    KIV_REQUIRE_SERVER(env.server);
    // The routine runs inside a lambda so that its error becomes a code to compare instead of
    // leaving the test.
    QCOMPARE(kivtest::errorCodeOf([&] { env.call(routine, args); }), code);
}

// Marking a value twice leaves one mark, which only this session sees.
void tst_TableCells::markKeptOnce()
{
    QFETCH(QString, engine);
    Env env(engine, true);
    KIV_REQUIRE_SERVER(env.server);
    for (int i = 0; i < 2; ++i)
        env.call(QStringLiteral("pck_Param.p_TempParamEdit"), {{"P_PARAMID", 162}, {"P_IDTYPE", "PARAM_CONFIG"}});
    const QString count = QStringLiteral("SELECT COUNT(*) FROM &schema.X$TEMPGROUPPARAMEDIT WHERE PARAMID = 162");
    QCOMPARE(env.value(count).toInt(), 1);
    // Without this commit the other session would count 0 simply because the row was not committed
    // yet, and the last check would prove nothing.
    env.session->commit();
    auto other = env.server.connectAdmin();
    db::Query q(other.get());
    q.setSql(count);
    // This query is built by hand on the second connection, so it must be given the schema macro
    // itself.
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    q.open();
    QCOMPARE(q.field(0)->asInteger(), qint64(0));
}

// Version 1.01 of the demo holds a rubber array of at most five rows, a fixed array with a
// nested array and a table with nested tables: the demo template 50 and the demo
// configuration 100 (of template 50) open them all.
void tst_TableCells::demoData()
{
    QFETCH(QString, engine);
    QFETCH(bool, config);
    kivtest::TestServer server(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    // The lambda takes either kind of model and returns it opened. The inputs are set before
    // Open(), and only the id that fits the mode is filled: configuration 100 or template 50.
    const auto open = [&](auto model, qint64 param) {
        model->ParamId = param;
        model->ConfigMode = config;
        (config ? model->ConfigId : model->TemplateId) = config ? 100 : 50;
        model->Open();
        return model;
    };

    auto rubber = open(std::make_unique<TArrayRows>(server.schema(), session.get()), 930);
    QVERIFY(rubber->IsRubber());
    QCOMPARE(rubber->MaxRows(), 5);
    QCOMPARE(rubber->Columns().size(), 3);
    // The new row is not filled in by the test, so its enumeration cell must come with a value
    // already: "1", shown as "Ethernet".
    rubber->InsertRow(0);
    QCOMPARE(rubber->Cell(0, 1).Text, QStringLiteral("Ethernet"));
    QCOMPARE(rubber->Cell(0, 1).Value, QStringLiteral("1"));

    auto fixed = open(std::make_unique<TArrayRows>(server.schema(), session.get()), 935);
    QVERIFY(!fixed->IsRubber());
    QVERIFY(fixed->Columns().at(1).IsNested);

    auto table = open(std::make_unique<TTableCells>(server.schema(), session.get()), 940);
    QCOMPARE(table->RowCount(), 2);
    QCOMPARE(table->ColumnCount(), 3);
    QVERIFY(table->Columns().at(2).IsNested);
    QCOMPARE(table->Cell(1, 1).Value, QStringLiteral("5000"));
    // A nested cell's CellId is the parameter id of the inner table, so it can be passed on to
    // open that table.
    auto inner = open(std::make_unique<TTableCells>(server.schema(), session.get()), table->Cell(1, 2).CellId);
    QCOMPARE(inner->Cell(0, 0).Value, QStringLiteral("2"));
}

// The models need no widgets, so a main without a GUI application is enough. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_TableCells)
#include "tst_tablecells.moc"
