// The configuration body: which modules and sections have parameters to show (all, or
// those whose value differs from the template's), writing a value, the terminal-group
// snapshot and its comparison, and marking cached documents stale after an edit, on
// the demo database of both engines.
//
// Demo data used: version 111 with module 140, section 150 and parameters 160, 162 and
// 164; template 500 of that version; configuration 100 with terminals 10001 and 10002.

#include "uConfigCache.h"
#include "uTerminalGroupDescr.h"

#include "configfixture.h"

#include "error.h"

namespace {

// The demo module and section that hold parameters 160, 162 and 164. Tests that write 162 expect
// the change to show up at exactly these two ids.
constexpr int s_module = 140;
constexpr int s_section = 150;

// Adds the body's package routines to the shared environment. Each data row of an engine test
// builds its own Env, and the tests write to its tables without putting anything back.
struct Env : ConfigEnv
{
    using ConfigEnv::ConfigEnv;

    // Runs one routine of the configuration package and reads its result as a number. A result
    // that is null or no number comes out as 0, so a routine that returns nothing can be called
    // this way too.
    int call(const char *routine, const QVariantMap &args) const
    {
        // The arguments travel in a map keyed by parameter name, so the order in which a test
        // lists them carries no meaning.
        return db::StoredProc::call(*session, server.schema() + QStringLiteral(".PCK_TERMINALCONFIG.") + QLatin1String(routine),
                                    args)
            .toInt();
    }
    // Writes one value the way the editor's save path names it: parameter, configuration, value.
    // The result is dropped; a refusal reaches the caller as an exception, which
    // writeRefusesUnknownParameter relies on.
    void write(int config, int param, const QVariant &value) const
    {
        call("p_UpdConfigBody", {{QStringLiteral("APARAM"), param}, {QStringLiteral("ACONFIG"), config},
                                 {QStringLiteral("AVALUE"), value}});
    }
    // A terminal outside the configuration gives no row and so 0, a state that no row of markStale
    // expects.
    int cacheState(int config, int terminal) const
    {
        return value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C AND TERMINALID = :T"),
                     {{QStringLiteral("C"), config}, {QStringLiteral("T"), terminal}})
            .toInt();
    }
    // Version 111's terminal-group array 900 in configuration 100: one common row of
    // two cells, and terminal 10002's own second cell.
    void addTerminalGroupArray() const
    {
        // The array is linked to the version, not to the configuration. The number 900 has to
        // match ARRAYPARAMID in the inserts below.
        exec(QStringLiteral("UPDATE &schema.APPLICATIONVERSION SET CONVARRAYID = 900 WHERE APPLICATIONVERSIONID = 111"));
        // The placeholder %2 stands twice, for the cell's sequence number and for PARAMID_CONFIG.
        // The first insert thus becomes (100, 900, -1, NULL, 1, 1, 'ARRAY', 901, 1, '866').
        const QString cell = QStringLiteral(
            "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, PARENTLINKID, TERMINALID, ROWNUMBER, CELLSEQ, "
            "TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, CELLVALUE) VALUES (100, 900, -1, %1, 1, %2, 'ARRAY', %3, %2, '%4')");
        // A NULL terminal marks the cell as common to the whole configuration. It is passed as
        // text because %1 stands unquoted in the statement.
        exec(cell.arg(QStringLiteral("NULL")).arg(1).arg(901).arg(QStringLiteral("866")));
        exec(cell.arg(QStringLiteral("NULL")).arg(2).arg(902).arg(QStringLiteral("RU")));
        // Same row and cell as the common "RU", so for terminal 10002 it takes that cell's place.
        // The trailing blank is deliberate: the snapshot is expected to give "EN" without it.
        exec(cell.arg(10002).arg(2).arg(902).arg(QStringLiteral("EN ")));
    }
};

// Builds a snapshot entry by hand, so that the comparison can be tested without a database. The
// fields keep the order in which they are given.
TTerminalGroupDescr descr(qint32 terminal, qint32 group, QList<QPair<QString, QString>> fields)
{
    TTerminalGroupDescr d;
    d.TerminalId = terminal;
    d.TerminalGroupId = group;
    d.Fields = std::move(fields);
    return d;
}

} // namespace

// Qt Test runs the slot ending in _data first and then calls its partner once per row. The tests
// take their engine from such a row; compareSnapshots alone has no engine column, as it needs no
// server.
class tst_ConfigBody : public QObject
{
    Q_OBJECT
private slots:
    void shownParams_data() { kivtest::addEngineRows(); }
    void shownParams();
    void changedParams_data();
    void changedParams();
    void changedArray_data();
    void changedArray();
    void writeRefusesUnknownParameter_data() { kivtest::addEngineRows(); }
    void writeRefusesUnknownParameter();
    void valueRoutinesRefuseWhatIsNoNumber_data();
    void valueRoutinesRefuseWhatIsNoNumber();
    void terminalGroupSnapshot_data() { kivtest::addEngineRows(); }
    void terminalGroupSnapshot();
    void compareSnapshots_data();
    void compareSnapshots();
    void markStale_data();
    void markStale();
    void poolArrayInBody_data() { kivtest::addEngineRows(); }
    void poolArrayInBody();
};

// Asks the existence routines about a configuration fresh from template 500, first with ids that
// have parameters and then with the unknown id 999. The link back to the template is checked
// first, since the configuration is meant to stand for that template.
void tst_ConfigBody::shownParams()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    QCOMPARE(env.call("f_ConfigToTempl", {{QStringLiteral("ACONFIG"), config}}), 500);
    // The module and section routines differ in the name of their id argument, so that name is
    // passed in along with the id.
    const auto args = [config](const char *arg, int id, int templ) {
        return QVariantMap{{QStringLiteral("ACONFIG"), config}, {QLatin1String(arg), id}, {QStringLiteral("ATEMPL"), templ}};
    };
    QCOMPARE(env.call("f_ExistParamInModule", args("AMODULE", s_module, 0)), 1);
    QCOMPARE(env.call("f_ExistParamInTreeSection", args("ASEC", s_section, 0)), 1);
    // This routine takes no ATEMPL argument, so its map is written out instead of built by args.
    QCOMPARE(env.call("f_ExistTemplParams", {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("ASEC"), s_section}}), 1);
    // A module of another application shows nothing.
    QCOMPARE(env.call("f_ExistParamInModule", args("AMODULE", 999, 1)), 0);
    // An unknown section has to answer 0 like an unknown module; an error here would surface as an
    // exception.
    QCOMPARE(env.call("f_ExistParamInTreeSection", args("ASEC", 999, 1)), 0);
}

void tst_ConfigBody::changedParams_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<int>("changed");
    for (const QString &engine : kivtest::engines()) {
        // Starts a row with its engine already filled in, so the caller streams just the remaining
        // columns, in the order they were added. The engine prefix keeps the tags of the two
        // engines apart.
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // Template 500 gives parameter 162 the version's default, 19200.
        row("other value") << QVariant(QStringLiteral("9600")) << 1;
        // A write happens here as well, but it leaves the value equal to the template's. The
        // routines must compare values and not merely notice that something was written.
        row("template's value again") << QVariant(QStringLiteral("19200")) << 0;
        // An invalid variant clears the parameter. Having no value differs from the template's
        // 19200, so it counts as a change.
        row("no value") << QVariant() << 1;
    }
}

// Only parameters whose value differs from the template's count as changed, and so do
// their module and sections.
void tst_ConfigBody::changedParams()
{
    QFETCH(QString, engine);
    QFETCH(QVariant, written);
    QFETCH(int, changed);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    const auto args = [config](const char *arg, int id) {
        return QVariantMap{{QStringLiteral("ACONFIG"), config}, {QLatin1String(arg), id}, {QStringLiteral("ATEMPL"), 0}};
    };
    // The fresh body must start without differences; otherwise a 1 found after the write could
    // have been there before it.
    QCOMPARE(env.call("f_ExistUPDParamInModule", args("AMODULE", s_module)), 0);
    env.write(config, 162, written);
    // The stored value is checked before the change routines, so that a write that went wrong
    // fails here and not as a puzzling answer further down.
    QCOMPARE(env.value(QStringLiteral("SELECT PARAMVALUE FROM &schema.V_CONFIGSECPARAMS WHERE TERMINALCONFIGID = :C "
                                      "AND PARAMID = 162"),
                       {{QStringLiteral("C"), config}}),
             written);
    QCOMPARE(env.call("F_EXISTUPDPARAM", {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("APARAM"), 162}}), changed);
    // Parameter 160 was not written, so it stays unchanged in each row: the answer belongs to the
    // parameter and not to its section.
    QCOMPARE(env.call("F_EXISTUPDPARAM", {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("APARAM"), 160}}), 0);
    // Module and section follow their one written parameter: 9600 gives 1 for both, 19200 gives 0
    // for both.
    QCOMPARE(env.call("f_ExistUPDParamInModule", args("AMODULE", s_module)), changed);
    QCOMPARE(env.call("F_EXISTUPDPARAMINTREESECTION", args("ASEC", s_section)), changed);
}

void tst_ConfigBody::changedArray_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("templateCell"); // empty: no cell
    QTest::addColumn<QString>("configCell");
    QTest::addColumn<int>("changed");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        row("same cell") << QStringLiteral("x") << QStringLiteral("x") << 0;
        row("other value") << QStringLiteral("x") << QStringLiteral("y") << 1;
        // This row and the next cover a cell missing on either side. A comparison that walked just
        // one side's cells would miss one of them.
        row("template lacks the cell") << QString() << QStringLiteral("x") << 1;
        row("configuration lacks the cell") << QStringLiteral("x") << QString() << 1;
    }
}

// An array counts as changed when a cell of its top rows differs from the template's.
void tst_ConfigBody::changedArray()
{
    QFETCH(QString, engine);
    QFETCH(QString, templateCell);
    QFETCH(QString, configCell);
    QFETCH(int, changed);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Array 180, its type 181 and the link to version 111 are inserted before create, so that the
    // new configuration is made from a version that already has the array.
    env.exec(QStringLiteral("INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, INARRAY, "
                            "PARAMORDER) VALUES (180, 140, 180, 'A', 150, 'Table', 0, 9)"));
    env.exec(QStringLiteral("INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, TYPENAME, TEMPL, HIDE) "
                            "VALUES (181, 180, 'test-181', 7, 'ARRAY', 1, 0)"));
    env.exec(QStringLiteral("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (180, 111, 181)"));
    const int config = env.create(500);
    // An empty text means that no row is inserted at all, which is not the same as a cell with an
    // empty value.
    if (!templateCell.isEmpty())
        env.exec(QStringLiteral("INSERT INTO &schema.TEMPLATEARRAYROW (ARRAYROWID, TEMPLATECONFIGID, ARRAYPARAMID, ROWNUMBER, "
                                "CELLSEQ, TYPIFICATIONCLASS, PARAMID, ARRRLINKID, CELLVALUE) "
                                "VALUES (1, 500, 180, 1, 1, 'PARAM', 182, 1, '%1')")
                     .arg(templateCell));
    // Both cells sit at row 1, cell 1 with parameter 182, so the two sides differ only in the
    // value or in the cell being there. For "x" against "y" the expected answer is 1.
    if (!configCell.isEmpty())
        env.exec(QStringLiteral("INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, "
                                "TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, CELLVALUE) VALUES (%1, 180, 1, 1, 'PARAM', 182, 1, '%2')")
                     .arg(config)
                     .arg(configCell));
    QCOMPARE(env.call("F_EXISTUPDPARAM", {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("APARAM"), 180}}), changed);
    // Nothing else was changed in this fresh configuration, so the section's answer comes from the
    // array alone.
    QCOMPARE(env.call("F_EXISTUPDPARAMINTREESECTION",
                      {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("ASEC"), s_section}, {QStringLiteral("ATEMPL"), 0}}),
             changed);
}

void tst_ConfigBody::writeRefusesUnknownParameter()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Configuration 100 exists and parameter 999 does not, so the refusal is about the parameter.
    // The next line turns this round and asks for an unknown configuration.
    QVERIFY_THROWS_EXCEPTION(std::exception, env.write(100, 999, QStringLiteral("1")));
    QVERIFY_THROWS_EXCEPTION(std::exception, env.call("f_ConfigToTempl", {{QStringLiteral("ACONFIG"), 999}}));
}

void tst_ConfigBody::valueRoutinesRefuseWhatIsNoNumber_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("routine");
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("stored");
    for (const QString &engine : kivtest::engines()) {
        for (const QString routine : {QStringLiteral("PCK_TERMINALCONFIG.p_UpdConfigBody"), QStringLiteral("PCK_TEMPLATE.p_UpdTemplBody")}) {
            // The tag keeps the part of the routine after the package name, as in
            // "p_UpdConfigBody:unsigned" behind the engine. Engine and routine are streamed here,
            // the four other values by the caller.
            const auto row = [&](const char *tag) -> QTestData & {
                return QTest::newRow(qPrintable(engine + QLatin1Char(':') + routine.section(QLatin1Char('.'), 1) + QLatin1Char(':')
                                                + QLatin1String(tag)))
                    << engine << routine;
            };
            row("unsigned") << 162 << QStringLiteral("57600") << true;
            // A lenient conversion would read this text, or the one with a leading blank, as
            // 57600. Since the text itself is what gets stored, both have to be refused.
            row("unsigned with a line break") << 162 << QStringLiteral("57600\n") << false;
            row("unsigned with a blank") << 162 << QStringLiteral(" 57600") << false;
            row("unsigned with a sign") << 162 << QStringLiteral("-1") << false;
            row("unsigned without a value") << 162 << QString() << true;
            // Digits alone are not enough: a value that its type cannot hold is refused too.
            row("unsigned too big") << 162 << QStringLiteral("99999999999999999999") << false;
            // The counterpart for a text parameter: the line break is legitimate there and must be
            // stored unchanged.
            row("text with a line break") << 164 << QStringLiteral("10.1.1.1\n") << true;
        }
    }
}

// Whatever an editor sends, the body's value routines store a number parameter's value
// only when it is a number of its type: the agents are sent the stored text as it stands.
void tst_ConfigBody::valueRoutinesRefuseWhatIsNoNumber()
{
    QFETCH(QString, engine);
    QFETCH(QString, routine);
    QFETCH(int, param);
    QFETCH(QString, value);
    QFETCH(bool, stored);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The routine decides three things together: the table to read, the name of the id argument
    // and the id itself, configuration 100 or template 500.
    const bool config = routine.startsWith(QLatin1String("PCK_TERMINALCONFIG"));
    const QString read = config ? QStringLiteral("SELECT PARAMVALUE FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = 100 AND PARAMID = :P")
                                : QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = 500 AND PARAMID = :P");
    // Kept so that a refusal can be shown to leave the old value in place.
    const QString before = env.value(read, {{QStringLiteral("P"), param}}).toString();
    QVariantMap args{{QStringLiteral("APARAM"), param}, {QStringLiteral("AVALUE"), value}};
    args.insert(config ? QStringLiteral("ACONFIG") : QStringLiteral("ATEMPL"), config ? 100 : 500);
    bool refused = false;
    try {
        db::StoredProc::call(*env.session, env.server.schema() + QLatin1Char('.') + routine, args);
    } catch (const db::Error &e) {
        // A refusal counts only with the InvalidNumber code. A database error of another kind
        // fails the test instead of passing for a refusal.
        refused = true;
        QCOMPARE(e.code(), db::ErrorCode::InvalidNumber);
    }
    // Holds in both directions: an accepted value must not raise the error, and a refused one must
    // raise it.
    QCOMPARE(refused, !stored);
    // Read as text, a null and an empty value compare equal, which the row without a value needs.
    // For "-1" the expected text is the one read before the call.
    QCOMPARE(env.value(read, {{QStringLiteral("P"), param}}).toString(), stored ? value : before);
}

// Each terminal sees the common cells except where it has its own.
void tst_ConfigBody::terminalGroupSnapshot()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addTerminalGroupArray();
    const QList<TTerminalGroupDescr> snapshot = TTerminalGroupDescr::Read(env.session.get(), env.server.schema(), 100);
    QCOMPARE(snapshot.size(), 2);
    // A field is named after its place in the array: "r1_2" is row 1, cell 2.
    const QList<QPair<QString, QString>> common{{QStringLiteral("r1_1"), QStringLiteral("866")},
                                                {QStringLiteral("r1_2"), QStringLiteral("RU")}};
    QCOMPARE(snapshot.at(0).TerminalId, 10001);
    QCOMPARE(snapshot.at(0).TerminalGroupId, 10001);
    QCOMPARE(snapshot.at(0).Fields, common);
    QCOMPARE(snapshot.at(1).TerminalId, 10002);
    // The terminal's own cell stands at the position of the common one it replaces, and its
    // trailing blank is gone.
    QCOMPARE(snapshot.at(1).Fields.at(1), (QPair<QString, QString>(QStringLiteral("r1_2"), QStringLiteral("EN"))));

    // Editing the common row changes what terminal 10001 gets, not 10002's own cell.
    env.exec(QStringLiteral("UPDATE &schema.CONFIGARRAYROW SET CELLVALUE = 'UA' WHERE TERMINALID IS NULL AND CELLSEQ = 2"));
    const QList<TTerminalGroupDescr> after = TTerminalGroupDescr::Read(env.session.get(), env.server.schema(), 100);
    QStringList log;
    // Terminal 10001 goes from "RU" to "UA" and is listed; 10002 has "EN" in both snapshots and is
    // not. The log stays empty because each group and field is found again.
    QCOMPARE(TTerminalGroupDescr::Changed(snapshot, after, [&log](const QString &line) { log << line; }),
             QList<qint32>{10001});
    QVERIFY(log.isEmpty());
}

void tst_ConfigBody::compareSnapshots_data()
{
    QTest::addColumn<QList<TTerminalGroupDescr>>("before");
    QTest::addColumn<QList<TTerminalGroupDescr>>("after");
    QTest::addColumn<QList<qint32>>("changed");
    QTest::addColumn<QStringList>("log");
    const QPair<QString, QString> a{QStringLiteral("a"), QStringLiteral("1")};
    const QPair<QString, QString> b{QStringLiteral("b"), QStringLiteral("2")};
    // The name differs from b's in case and the value differs too, so a case-insensitive match
    // shows up as a change.
    const QPair<QString, QString> b3{QStringLiteral("B"), QStringLiteral("3")};
    QTest::newRow("unchanged") << QList{descr(7, 1, {a, b})} << QList{descr(7, 1, {a, b})} << QList<qint32>{} << QStringList{};
    // If case mattered, "b" would not be found afterwards: the result would be a log line and not
    // terminal 7.
    QTest::newRow("names compare without case") << QList{descr(7, 1, {a, b})} << QList{descr(7, 1, {a, b3})}
                                                << QList<qint32>{7} << QStringList{};
    // Terminal 8's group now holds terminal 9: the terminal of the group before is listed.
    QTest::newRow("matched by group") << QList{descr(7, 1, {a}), descr(8, 2, {a})}
                                      << QList{descr(9, 2, {{QStringLiteral("a"), QStringLiteral("0")}}), descr(7, 1, {a})}
                                      << QList<qint32>{8} << QStringList{};
    // Both fields change, a from 1 to 0 and b from 2 to 3, so terminal 7 is listed twice. Users of
    // the list have to cope with repeated terminals.
    QTest::newRow("one entry per changed field") << QList{descr(7, 1, {a, b})}
                                                 << QList{descr(7, 1, {{QStringLiteral("a"), QStringLiteral("0")}, b3})}
                                                 << QList<qint32>{7, 7} << QStringList{};
    // The number in the message is the entry's index in the earlier snapshot, here 1 for group 2.
    // A vanished group is logged and does not count as changed.
    QTest::newRow("group gone") << QList{descr(7, 1, {a}), descr(8, 2, {a})} << QList{descr(7, 1, {a})} << QList<qint32>{}
                                << QStringList{QStringLiteral("i: 1 После редактирования не нашел терминал в группе")};
    QTest::newRow("field gone") << QList{descr(7, 1, {a, b})} << QList{descr(7, 1, {a})} << QList<qint32>{}
                                << QStringList{QStringLiteral("i: 0 После редактирования не нашел значение поля b")};
    // Both sides are identical, yet a field with a blank name is reported as not found. The
    // message ends in two blanks: its own separator and the name.
    QTest::newRow("blank name never found") << QList{descr(7, 1, {{QStringLiteral(" "), QString()}})}
                                            << QList{descr(7, 1, {{QStringLiteral(" "), QString()}})} << QList<qint32>{}
                                            << QStringList{QStringLiteral("i: 0 После редактирования не нашел значение поля  ")};
}

void tst_ConfigBody::compareSnapshots()
{
    QFETCH(QList<TTerminalGroupDescr>, before);
    QFETCH(QList<TTerminalGroupDescr>, after);
    QFETCH(QList<qint32>, changed);
    QFETCH(QStringList, log);
    QStringList lines;
    // Both lists are compared in order, so the sequence of terminals and of log lines is part of
    // what is tested.
    QCOMPARE(TTerminalGroupDescr::Changed(before, after, [&lines](const QString &line) { lines << line; }), changed);
    QCOMPARE(lines, log);
}

void tst_ConfigBody::markStale_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("onlyArray");
    QTest::addColumn<QList<qint32>>("terminals");
    QTest::addColumn<QList<int>>("states");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // Before: 10001 current, 10002 not prepared.
        row("plain value: current ones") << false << QList<qint32>{} << QList<int>{2, 3};
        // The states run from 1 for current and 3 for not prepared to 2 for stale. A listed
        // terminal becomes stale even from 3, while the unlisted 10001 stays current.
        row("array: listed ones") << true << QList<qint32>{10002} << QList<int>{1, 2};
        row("array: nothing listed") << true << QList<qint32>{} << QList<int>{1, 3};
        // Terminal 10003 is not one of the two checked here; 10001 is listed as well and goes from
        // 1 to 2, while 10002 keeps its 3.
        row("array: terminal of another group") << true << QList<qint32>{10003, 10001} << QList<int>{2, 3};
    }
}

void tst_ConfigBody::markStale()
{
    QFETCH(QString, engine);
    QFETCH(bool, onlyArray);
    QFETCH(QList<qint32>, terminals);
    QFETCH(QList<int>, states);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Sets just 10001 to current; 10002 keeps its demo state, 3.
    env.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 1 WHERE TERMINALCONFIGID = 100 AND TERMINALID = 10001"));
    TConfigCache(env.session.get(), env.server.schema()).MarkStaleAfterBodyEdit({100, 500}, onlyArray, terminals);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{env.cacheState(100, 10001), env.cacheState(100, 10002)}), states);
}

// An array packed into a pool header ("Тарифы", 935, from byte 4 of the pool "Флаги")
// reaches a new configuration's body as the export's pool array, not as a plain array.
void tst_ConfigBody::poolArrayInBody()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The administrator's connection commits the row, so the test's own session sees it when
    // create builds the body.
    env.execAsAdmin(QStringLiteral("INSERT INTO &schema.ARRAYPOOL (TYPEIFID, POOLID, STARTIND, MODULEID) VALUES (935, 7, 4, 140)"));
    const int config = env.create(500);
    // A column name cannot be a bound parameter, so it is put into the text; the configuration's
    // id is bound.
    const auto column = [&](const char *name) {
        return env.value(QStringLiteral("SELECT %1 FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C AND PARAMID = 935")
                             .arg(QLatin1String(name)),
                         {{QStringLiteral("C"), config}})
            .toString();
    };
    // The body shows 141 in both pool columns, not the 7 inserted above, while the header index is
    // the inserted start, 4.
    QCOMPARE(column("TYPIFICATIONCLASS"), QStringLiteral("APOOL"));
    QCOMPARE(column("POOLID_REAL_APOOL"), QStringLiteral("141"));
    QCOMPARE(column("POOLID_REAL"), QStringLiteral("141"));
    QCOMPARE(column("POOLHEADERINDEX"), QStringLiteral("4"));
    // The other arrays stay plain ones.
    QCOMPARE(env.value(QStringLiteral("SELECT TYPIFICATIONCLASS FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C "
                                      "AND PARAMID = 930"),
                       {{QStringLiteral("C"), config}})
                 .toString(),
             QStringLiteral("ARRAY"));
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here after it.
QTEST_MAIN(tst_ConfigBody)
#include "tst_configbody.moc"
