// The configuration routines, the configuration dialog and its template and release
// pickers, driven on the demo database of both engines with scripted dialogs.
//
// Demo data used: application 100 with versions 110 and 111; templates 50 and 500 of
// 111, 501 of 110; release 170 of 111 with two files; configuration 100 (version 111,
// release 170, load mode 3, terminals 10001 and 10002) and 500 (version 110, none).

#include "uConfigEdit.h"
#include "uSelectBuild.h"
#include "uSelectTemplate.h"
#include "uUtilityExportXML.h"

#include "configfixture.h"

#include "uOraQuery.h"

#include "error.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// Joins one engine's demo server, a session on it and the scripted dialogs for the length of one
// test row. The tests write SQL in two forms: text given to value and exec names the schema as
// &schema., while text given straight to session->execute gets the schema name through arg. Mixing
// the two leaves a placeholder unreplaced.
struct Env : ConfigEnv
{
    using ConfigEnv::ConfigEnv;

    // Shorthand for the package that holds the routines under test, so that call with p_CopyConfig
    // runs PCK_TERMINALCONFIG.p_CopyConfig in the server's schema.
    QVariant call(const QString &routine, const QVariantMap &args) const
    {
        return callIn(QStringLiteral("PCK_TERMINALCONFIG"), routine, args);
    }
    // Builds the three-part name schema.package.routine and passes the arguments by parameter
    // name, so the keys of the map have to match the routine's declaration. Only the routine's
    // result comes back; a routine with an output parameter needs a StoredProc of its own, as in
    // terminalsLoadedElsewhere.
    QVariant callIn(const QString &package, const QString &routine, const QVariantMap &args) const
    {
        return db::StoredProc::call(*session, server.schema() + QLatin1Char('.') + package + QLatin1Char('.') + routine, args);
    }

    // Array rows of demo version 111: array 935 whose element 937 is a nested array of
    // 938. Adds a row to 935 of the owner and a row to 937 under it whose 938 cell holds
    // Value, through the editor's routines of a template (package PCK_TEMPLATE, owner
    // argument ATEMPL) or of a configuration (PCK_TERMINALCONFIG, ACONFIG).
    void addNestedRow(const char *package, const char *ownerArg, int owner, const QString &value) const
    {
        // The owner argument alone decides the table, the key column and the routines used below.
        // The package is not checked against it, so a caller has to pass a matching pair; any name
        // other than ATEMPL selects the configuration side.
        const QString table = QLatin1String(ownerArg) == QLatin1String("ATEMPL") ? QStringLiteral("TEMPLATEARRAYROW")
                                                                                   : QStringLiteral("CONFIGARRAYROW");
        const QString ownerColumn = table == QLatin1String("TEMPLATEARRAYROW") ? QStringLiteral("TEMPLATECONFIGID")
                                                                               : QStringLiteral("TERMINALCONFIGID");
        // Adds a row to the array under the given parent link and returns the link of the new row.
        // The link is read back as the highest ARRRLINKID of this owner and array, which holds as
        // long as links grow and nothing else adds rows to that array in between.
        const auto newRow = [&](int array, const QVariant &parentLink) {
            callIn(QLatin1String(package),
                   table == QLatin1String("TEMPLATEARRAYROW") ? QStringLiteral("p_CreateTemplRowArray")
                                                              : QStringLiteral("p_CreateConfigRowArray"),
                   {{QStringLiteral("APARENT"), array},
                    {QStringLiteral("APARLINK"), parentLink},
                    {QLatin1String(ownerArg), owner},
                    {QStringLiteral("AROWN"), 0}});
            return this->value(QStringLiteral("SELECT MAX(ARRRLINKID) FROM &schema.%1 WHERE %2 = :O AND ARRAYPARAMID = :A")
                                   .arg(table, ownerColumn),
                               {{QStringLiteral("O"), owner}, {QStringLiteral("A"), array}});
        };
        // The inner call runs first: it adds the row of 935 at the top level, marked by parent
        // link -1, and its link becomes the parent of the row of 937. Swapping the two would leave
        // the nested row without an outer row to hang under.
        const QVariant inner = newRow(937, newRow(935, -1));
        // Creating a row also creates its cells, so the value is an update of an existing cell.
        // The cell is found by the new row's link and parameter 938, and the routine then
        // addresses it by ARRAYROWID.
        callIn(QLatin1String(package),
               table == QLatin1String("TEMPLATEARRAYROW") ? QStringLiteral("p_UpdRowVal") : QStringLiteral("p_UpdConfigRowVal"),
               {{QStringLiteral("AVAL"), value},
                {QStringLiteral("AID"), this->value(QStringLiteral("SELECT ARRAYROWID FROM &schema.%1 WHERE ARRRLINKID = :L "
                                                                   "AND PARAMID = 938").arg(table),
                                                    {{QStringLiteral("L"), inner}})},
                {QLatin1String(ownerArg), owner}});
    }

    // The configuration's cell of 938 in the row of 937 under its row of 935, found the
    // way the array editor finds it: by the outer row's link.
    QVariant nestedCell(int config, const char *column) const
    {
        // The first step takes the cell of 937 in the top-level row of 935, whose ARRRLINKID is
        // the parent link of the nested row. It expects a single top-level row of 935 in the
        // configuration; with several, the row it takes would be undefined.
        const QVariant outer = value(QStringLiteral("SELECT ARRRLINKID FROM &schema.V_CONFIGARRAY WHERE TERMINALCONFIGID = :C "
                                                    "AND PARAMID_PARENT = 935 AND ARRRLINKID_PARENT = -1 AND PARAMID = 937"),
                                     {{QStringLiteral("C"), config}});
        // With no outer row the link is null, the comparison matches nothing and the result
        // converts to an empty string, which templateChangeArrayRows relies on. The column name is
        // put into the text because SQL cannot bind an identifier; the values are bound.
        return value(QStringLiteral("SELECT %1 FROM &schema.V_CONFIGARRAY WHERE TERMINALCONFIGID = :C "
                                    "AND PARAMID_PARENT = 937 AND ARRRLINKID_PARENT = :L AND PARAMID = 938")
                         .arg(QLatin1String(column)),
                     {{QStringLiteral("C"), config}, {QStringLiteral("L"), outer}});
    }
    // Cells of the configuration without an id of their own, or sharing an id or a row
    // link with a cell of Other.
    // Cells of the demo versions' terminal-group array 961: a row per terminal of the group.
    int groupArrayCells(int config) const
    {
        // This counts cells, not rows: copyKeepsValuesNotTerminalRows expects three for each
        // terminal, so a group of two terminals gives 6.
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = :C "
                                    "AND ARRAYPARAMID = 961"),
                     {{QStringLiteral("C"), config}})
            .toInt();
    }

    int cellsWithoutOwnIds(int config, int other) const
    {
        // A cell counts when its ARRAYROWID is null, or when its ARRAYROWID or its ARRRLINKID also
        // occurs in the other configuration, so 0 is the passing result. A null ARRRLINKID is not
        // counted by itself, since comparing with null is never true in SQL.
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGARRAYROW d WHERE d.TERMINALCONFIGID = :C "
                                    "AND (d.ARRAYROWID IS NULL OR EXISTS (SELECT 1 FROM &schema.CONFIGARRAYROW o "
                                    "WHERE o.TERMINALCONFIGID = :O AND (o.ARRAYROWID = d.ARRAYROWID "
                                    "OR o.ARRRLINKID = d.ARRRLINKID)))"),
                     {{QStringLiteral("C"), config}, {QStringLiteral("O"), other}})
            .toInt();
    }
};

// The dialog has no parent, so the caller owns it and holds it in a unique_ptr. It works on the
// session of env and thus in the same transaction as the test's own SQL. Tests that need Input,
// HasInput or IsCopy set them between this call and show().
TfmConfigEdit *openDialog(Env &env)
{
    return CreateForm<TfmConfigEdit>(nullptr, env.server.schema(), env.session.get());
}

// The input the list gives for configuration 100.
TConfigEditInput inputOf100(Env &env)
{
    // The description is read from the database, while the other fields are fixed here and have to
    // stay in step with the demo data listed at the top. Tests that need another starting state
    // change single fields of the returned copy.
    TConfigEditInput in;
    in.TerminalConfigID = 100;
    in.AppID = 100;
    in.AppName = QStringLiteral("Касса Меридиан");
    in.AppVer = QStringLiteral("1.01");
    in.TemplateConfigID = 50;
    in.TemplateConfigName = QStringLiteral("Меридиан стандарт");
    in.TerminalConfigDesc = env.value(QStringLiteral("SELECT TERMINALCONFIGDESC FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 100"));
    in.LoadMode = 3;
    in.IsFullLoadParam = 0;
    in.ApplicationVersionID = 111;
    in.AppBuildID = 170;
    in.AppBuildName = QStringLiteral("Меридиан 1.01 сборка 17");
    return in;
}

// Runs the template picker shown by the dialog and accepts the given template.
std::function<int(QDialog *)> pickTemplate(int templ, QList<int> *listed = nullptr)
{
    // The function stands in for the user once the dialog under test opens its picker. A dialog of
    // another type is answered with Rejected, so the test fails on its later checks instead of on
    // a null pointer. The pointer listed is captured as it is, so the caller's list has to live
    // until the picker has run.
    return [templ, listed](QDialog *dialog) {
        auto *picker = qobject_cast<TfmSelectTemplate *>(dialog);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        if (listed) {
            picker->qList->fetchAll();
            for (picker->qList->first(); !picker->qList->isEof(); picker->qList->next())
                listed->append(picker->qList->value(QStringLiteral("TEMPLATECONFIGID")).toInt());
        }
        // The search comes after the walk above because the walk leaves the list at its end, and
        // OK takes the current row. A template that is not offered ends in Rejected without OK
        // being pressed, so the calling dialog keeps its old template.
        if (!picker->qList->locate(QStringLiteral("TEMPLATECONFIGID"), templ))
            return int(QDialog::Rejected);
        picker->OkBtnClick();
        // No exec() loop runs here, so the outcome of OkBtnClick is read from the dialog's result
        // code.
        return picker->result();
    };
}

} // namespace

// Qt Test pairs each test with the slot of the same name ending in _data and runs it once per row.
// Tests that vary by engine alone use addEngineRows; the others add the engine column first, then
// their own columns, and tag the rows as engine:case. The first group calls the stored routines
// directly, the second drives the two pickers, and the last drives the configuration dialog with
// its pickers and messages scripted.
class tst_ConfigEdit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each data row and cleanup after it, so the program folder is set
    // up anew for every row and nothing is carried over between them.
    void init() { m_programDir.init(); }
    void cleanup() { m_programDir.cleanup(); }

    void bodyFromTemplateVersion_data() { kivtest::addEngineRows(); }
    void bodyFromTemplateVersion();
    void refusedCalls_data();
    void refusedCalls();
    void copyKeepsValuesNotTerminalRows_data() { kivtest::addEngineRows(); }
    void copyKeepsValuesNotTerminalRows();
    void arrayRowsTakeOwnIds_data();
    void arrayRowsTakeOwnIds();
    void releaseLinkSetsFiles_data() { kivtest::addEngineRows(); }
    void releaseLinkSetsFiles();
    void terminalsLoadedElsewhere_data() { kivtest::addEngineRows(); }
    void terminalsLoadedElsewhere();
    void deleteDropsEverything_data() { kivtest::addEngineRows(); }
    void deleteDropsEverything();
    void templateChangeKeepsValues_data() { kivtest::addEngineRows(); }
    void templateChangeKeepsValues();
    void templateChangeArrayRows_data();
    void templateChangeArrayRows();

    void templatePickerLists_data();
    void templatePickerLists();
    void releasePickerFitsTerminals_data() { kivtest::addEngineRows(); }
    void releasePickerFitsTerminals();

    void createNeedsTemplate_data() { kivtest::addEngineRows(); }
    void createNeedsTemplate();
    void createFromPickedTemplate_data() { kivtest::addEngineRows(); }
    void createFromPickedTemplate();
    void copyOffersSourceVersionAndKeepsRelease_data() { kivtest::addEngineRows(); }
    void copyOffersSourceVersionAndKeepsRelease();
    void otherVersionClearsReleaseAndMode_data() { kivtest::addEngineRows(); }
    void otherVersionClearsReleaseAndMode();
    void refusedLoadModes_data();
    void refusedLoadModes();
    void changeCaptionAndClearedRelease_data() { kivtest::addEngineRows(); }
    void changeCaptionAndClearedRelease();
    void failedOkTakesBackItsWrites_data() { kivtest::addEngineRows(); }
    void failedOkTakesBackItsWrites();

private:
    ProgramFolder m_programDir;
};

// Creates configurations from two templates and reads the tables back, checking that version,
// module, pool and parameters all follow from the template given.
void tst_ConfigEdit::bodyFromTemplateVersion()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int id = env.create(501);
    // New ids are expected from 1000 up, which keeps them clear of the demo configurations 100 and
    // 500.
    QVERIFY(id >= 1000);
    // No version is passed to create, so 110 can only have come from template 501.
    QCOMPARE(env.value(QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :C"),
                       {{QStringLiteral("C"), id}})
                 .toInt(),
             110);
    QCOMPARE(env.count(QStringLiteral("CONFIGMODULE"), id), 1);
    QCOMPARE(env.count(QStringLiteral("CONFIGPOOL"), id), 1);
    // The version's three parameters and its terminal-group array.
    QCOMPARE(env.count(QStringLiteral("CONFIGPARAM"), id), 4);
    // Template 501 keeps the version's defaults; an enumeration goes as its base type, a
    // parameter's pool is the model's pool of its pool number.
    const auto param = [&](int paramId, const char *column) {
        // Reads one column of one parameter of the new configuration. The column name goes into
        // the text, the ids are bound.
        return env.value(QStringLiteral("SELECT %1 FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C AND PARAMID = :P")
                             .arg(QLatin1String(column)),
                         {{QStringLiteral("C"), id}, {QStringLiteral("P"), paramId}});
    };
    QCOMPARE(param(162, "PARAMVALUE").toString(), QStringLiteral("19200"));
    QCOMPARE(param(162, "POOLID_REAL").toInt(), 141);
    // A parameter can have no real pool behind it; the column then holds -1, not null.
    QCOMPARE(param(164, "POOLID_REAL").toInt(), -1);
    QCOMPARE(param(160, "BASETYPE").toString(), QStringLiteral("UINT8"));
    QCOMPARE(param(164, "LENGTHVALUE").toInt(), 15);
    // PARAMID_CONFIG is separate from PARAMID: parameter 160 carries 100 here, whereas array
    // element 938 in arrayRowsTakeOwnIds carries its own number.
    QCOMPARE(param(160, "PARAMID_CONFIG").toInt(), 100);
    // The template's own value wins over the version's default.
    const int modem = env.create(500);
    // Template 500 belongs to version 111, yet the query still asks for parameter 160, because the
    // two demo versions share that parameter id.
    QCOMPARE(env.value(QStringLiteral("SELECT PARAMVALUE FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C AND PARAMID = 160"),
                       {{QStringLiteral("C"), modem}})
                 .toString(),
             QStringLiteral("0"));
}

// Each row is one call that has to be refused, with the error code it must give. The arguments
// travel as a map, so one test body can serve routines with different parameters.
void tst_ConfigEdit::refusedCalls_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QVariantMap>("args");
    QTest::addColumn<int>("code");
    // The values are streamed in the order the columns were added: engine, routine, args, code.
    // Changing one order without the other makes QFETCH fail.
    const auto row = [](const QString &engine, const char *tag, const char *routine, const QVariantMap &args, int code) {
        QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)))
            << engine << QString::fromLatin1(routine) << args << code;
    };
    for (const QString &engine : kivtest::engines()) {
        row(engine, "unknown template", "f_InsConfig",
            {{QStringLiteral("ATEMPL"), 999}, {QStringLiteral("ADESC"), QStringLiteral("x")}}, db::ErrorCode::NoDataFound);
        // Configuration 100 belongs to version 111, so a body of version 110 does not fit it.
        row(engine, "body of another version", "p_InsConfigBody",
            {{QStringLiteral("AVERSION"), 110}, {QStringLiteral("ACONFIG"), 100}}, db::ErrorCode::CheckViolated);
        // The other tests use load modes 0 to 3; 4 is the first value above them. The
        // configuration exists and the remaining arguments are acceptable, so the mode is what the
        // call is refused for.
        row(engine, "load mode 4", "p_UpdConfig",
            {{QStringLiteral("ACONFIG"), 100}, {QStringLiteral("ATERM"), QVariant()}, {QStringLiteral("ADESC"), QString()},
             {QStringLiteral("ALOADMODE"), 4}, {QStringLiteral("AFULLLOAD"), 0}},
            db::ErrorCode::CheckViolated);
        // Load mode 1 is a valid one here, so the missing configuration is the sole cause of the
        // refusal and the code is NoDataFound.
        row(engine, "change of an unknown configuration", "p_UpdConfig",
            {{QStringLiteral("ACONFIG"), 999}, {QStringLiteral("ATERM"), QVariant()}, {QStringLiteral("ADESC"), QString()},
             {QStringLiteral("ALOADMODE"), 1}, {QStringLiteral("AFULLLOAD"), 0}},
            db::ErrorCode::NoDataFound);
        // Configuration 500 and the version passed agree on 110. Release 170 belongs to 111, so it
        // is the release that does not fit.
        row(engine, "release of another version", "p_InsConfigBuildLink",
            {{QStringLiteral("ACONFIG"), 500}, {QStringLiteral("ABUILD"), 170}, {QStringLiteral("AVER"), 110}},
            db::ErrorCode::CheckViolated);
        // Both configurations exist, but the source is of version 111 and the destination of 110.
        row(engine, "copy across versions", "p_CopyConfig", {{QStringLiteral("P_SRC"), 100}, {QStringLiteral("P_DEST"), 500}},
            db::ErrorCode::CheckViolated);
        row(engine, "delete unknown", "P_DELCONFIG", {{QStringLiteral("ACONFIG"), 999}}, db::ErrorCode::NoDataFound);
        row(engine, "template change to a template of another application", "P_TEMPLATECHANGE",
            {{QStringLiteral("TERMCONFID"), 100}, {QStringLiteral("NEW_TEMPLID"), 999}, {QStringLiteral("ABUILDID"), QVariant()}},
            db::ErrorCode::CheckViolated);
    }
}

// Each refusal leaves the configurations as they were.
void tst_ConfigEdit::refusedCalls()
{
    QFETCH(QString, engine);
    QFETCH(QString, routine);
    QFETCH(QVariantMap, args);
    QFETCH(int, code);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The counts are taken before the call and compared after it. They are read through the same
    // session, so a refused call also has to leave the session usable. The parameter count of 100
    // covers the rows that act on that configuration, such as the body of another version.
    const int configs = env.configCount();
    const int params = env.count(QStringLiteral("CONFIGPARAM"), 100);
    QCOMPARE(kivtest::errorCodeOf([&] { env.call(routine, args); }), code);
    QCOMPARE(env.configCount(), configs);
    QCOMPARE(env.count(QStringLiteral("CONFIGPARAM"), 100), params);
}

// Changes a parameter and adds array rows in configuration 100, copies it and checks which of
// these reach the copy: settings of the whole configuration do, those belonging to single
// terminals do not.
void tst_ConfigEdit::copyKeepsValuesNotTerminalRows()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.session->execute(QStringLiteral("UPDATE %1.CONFIGPARAM SET PARAMVALUE = '9600' WHERE TERMINALCONFIGID = 100 "
                                        "AND PARAMID = 162").arg(env.server.schema()));
    // The two rows differ in TERMINALID alone. The one with NULL belongs to the whole
    // configuration and has to be copied; the one of terminal 10001 has to stay behind and is the
    // 1 subtracted in the count below.
    for (const char *terminal : {"NULL", "10001"})
        env.session->execute(QStringLiteral("INSERT INTO %1.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, TERMINALID, "
                                            "ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, CELLVALUE) "
                                            "VALUES (100, 164, %2, 1, 1, 'PARAM', 164, 102, 'x')")
                                 .arg(env.server.schema(), QLatin1String(terminal)));
    // p_CopyConfig fills a configuration that already exists, so one is created first, from a
    // template of the source's version; a destination of another version is refused, as
    // refusedCalls shows. The value 9600 was written to configuration 100 alone, so finding it in
    // the copy shows that the copying overrode what the template gave.
    const int copy = env.create(50);
    env.call(QStringLiteral("p_CopyConfig"), {{QStringLiteral("P_SRC"), 100}, {QStringLiteral("P_DEST"), copy}});
    QCOMPARE(env.value(QStringLiteral("SELECT PARAMVALUE FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C AND PARAMID = 162"),
                       {{QStringLiteral("C"), copy}})
                 .toString(),
             QStringLiteral("9600"));
    QCOMPARE(env.count(QStringLiteral("CONFIGPARAM"), copy), env.count(QStringLiteral("CONFIGPARAM"), 100));
    // Every row but the one of terminal 10001's own value and the terminal-group array's
    // rows, one for each of the source's terminals: the copy holds none of them.
    const int groupCells = env.groupArrayCells(100);
    // Configuration 100 has terminals 10001 and 10002, so this is 3 * 2 = 6.
    QCOMPARE(groupCells, 3 * env.count(QStringLiteral("TERMINALGROUP"), 100));
    // The lower bound keeps the check above from passing as 0 == 0 if the demo group were empty.
    QVERIFY(groupCells >= 6);
    // For example, a source with 8 cells, 6 of them of the group array and 1 of terminal 10001,
    // gives a copy with 8 - 1 - 6 = 1.
    QCOMPARE(env.count(QStringLiteral("CONFIGARRAYROW"), copy), env.count(QStringLiteral("CONFIGARRAYROW"), 100) - 1 - groupCells);
    QCOMPARE(env.groupArrayCells(copy), 0);
    QCOMPARE(env.count(QStringLiteral("TERMINALGROUP"), copy), 0);
    // Copying must not take the group's rows away from the source either.
    QCOMPARE(env.groupArrayCells(100), groupCells);
    // The count above could balance out with a wrong row copied, so this looks for terminal rows
    // in the copy directly.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = :C "
                                      "AND TERMINALID IS NOT NULL"),
                       {{QStringLiteral("C"), copy}})
                 .toInt(),
             0);
}

void tst_ConfigEdit::arrayRowsTakeOwnIds_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("fromTemplate");
    for (const QString &engine : kivtest::engines()) {
        // In the copy case the rows go from configuration 100 through p_CopyConfig; in the other
        // they go from template 50 when the configuration is created.
        QTest::newRow(qPrintable(engine + QStringLiteral(":copy"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":new from template"))) << engine << true;
    }
}

// A copy takes its source's array rows and a new configuration its template's, nested
// rows included, in the shape the export reads, with cell ids and row links of their
// own and nested rows under their new outer row; the array editor's write of such a
// cell changes that configuration alone.
void tst_ConfigEdit::arrayRowsTakeOwnIds()
{
    QFETCH(QString, engine);
    QFETCH(bool, fromTemplate);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The source row has to exist before create runs, because a new configuration takes its
    // template's rows at that moment. The pool change matters only to the export at the end.
    if (fromTemplate) {
        env.addNestedRow("PCK_TEMPLATE", "ATEMPL", 50, QStringLiteral("7"));
        // The array belongs to the module's pool 7, as its parameters do, so the export writes it.
        env.exec(QStringLiteral("UPDATE &schema.TYPEIF SET POOLID = 7 WHERE TYPEIFID IN "
                                "(SELECT TYPEIFID FROM &schema.PARAM_VER WHERE PARAMID = 935)"));
    } else
        env.addNestedRow("PCK_TERMINALCONFIG", "ACONFIG", 100, QStringLiteral("7"));
    // In the copy case template 50 has no rows of its own, so what the configuration holds after
    // the copy came from configuration 100.
    const int config = env.create(50);
    if (!fromTemplate)
        env.call(QStringLiteral("p_CopyConfig"), {{QStringLiteral("P_SRC"), 100}, {QStringLiteral("P_DEST"), config}});
    // A function and not a stored value, because the source is read again after the
    // configuration's cell has been edited.
    const auto sourceValue = [&] {
        return fromTemplate ? env.value(QStringLiteral("SELECT CELLVALUE FROM &schema.TEMPLATEARRAYROW "
                                                       "WHERE TEMPLATECONFIGID = 50 AND PARAMID = 938"))
                            : env.nestedCell(100, "CELLVALUE");
    };
    // A new configuration has as many cells as its template. A copy has the source's cells less
    // those of the group array; no terminal's own row was added in this test, so nothing more is
    // subtracted.
    QCOMPARE(env.count(QStringLiteral("CONFIGARRAYROW"), config),
             fromTemplate ? env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = 50"))
                                .toInt()
                          : env.count(QStringLiteral("CONFIGARRAYROW"), 100) - env.groupArrayCells(100));
    QCOMPARE(env.cellsWithoutOwnIds(config, 100), 0);
    // nestedCell goes through the configuration's own outer row, so an inner row that still
    // pointed at the source's outer link would not be found and this would give an empty string.
    QCOMPARE(env.nestedCell(config, "CELLVALUE").toString(), QStringLiteral("7"));
    // The parameter id alone identifies the cell here, since one nested row was added.
    const auto cell = [&](int param, const char *column) {
        return env.value(QStringLiteral("SELECT %1 FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = :C AND PARAMID = :P")
                             .arg(QLatin1String(column)),
                         {{QStringLiteral("C"), config}, {QStringLiteral("P"), param}});
    };
    // The type data has to come along with the value: 937 stays marked as an array and its element
    // 938 keeps its base type and its configuration number.
    QCOMPARE(cell(938, "BASETYPE").toString(), QStringLiteral("UINT8"));
    QCOMPARE(cell(938, "PARAMID_CONFIG").toInt(), 938);
    QCOMPARE(cell(937, "TYPIFICATIONCLASS").toString(), QStringLiteral("ARRAY"));
    // Rows equal to the template's are no change; the copied rows are, template 50 has none.
    QCOMPARE(env.call(QStringLiteral("F_EXISTUPDPARAM"), {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("APARAM"), 935}})
                 .toInt(),
             fromTemplate ? 0 : 1);
    // The edit addresses the cell by ARRAYROWID. If source and configuration shared that id, the
    // write of 20 would show up in the source too, where the check below still expects 7.
    env.call(QStringLiteral("p_UpdConfigRowVal"), {{QStringLiteral("AVAL"), QStringLiteral("20")},
                                                   {QStringLiteral("AID"), env.nestedCell(config, "ARRAYROWID")},
                                                   {QStringLiteral("ACONFIG"), config}});
    QCOMPARE(env.nestedCell(config, "CELLVALUE").toString(), QStringLiteral("20"));
    QCOMPARE(sourceValue().toString(), QStringLiteral("7"));

    // The terminals get a new configuration's array: its rows are in the parameter
    // document (a copy exports what its source exports).
    if (!fromTemplate)
        return;
    // The export is asked for terminal 10001, so the new configuration needs it in its group.
    env.exec(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (%1, 10001)").arg(config));
    // Declared before the QFile below and therefore destroyed after it, so the document is closed
    // by the time the folder is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    QString failure;
    // Errors are reported through the text failure; an empty one means the document was written.
    pExportConfiguration(*env.session, env.server.schema(), config, QString(), ExportMode::Interactive, file,
                         QStringLiteral("10001"), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QFile doc(file);
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray text = doc.readAll();
    // Looks for the edited 20 and not the template's 7, which shows that the export reads the
    // configuration's own cells. The whole document is printed on failure.
    QVERIFY2(text.contains("<array>") && text.contains("<array_element_data") && text.contains("<value>20</value>"),
             text.constData());
}

// Sets, copies from and clears a release on a new configuration, following its file rows and the
// CHANGEBUILD flag at each step.
void tst_ConfigEdit::releaseLinkSetsFiles()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int id = env.create(50);
    // A null build clears the release. The version is fixed at 111 because the configuration comes
    // from template 50, and a release of another version is refused.
    const auto link = [&](const QVariant &build) {
        env.call(QStringLiteral("p_InsConfigBuildLink"),
                 {{QStringLiteral("ACONFIG"), id}, {QStringLiteral("ABUILD"), build}, {QStringLiteral("AVER"), 111}});
    };
    const auto changeBuild = [&] {
        return env.value(QStringLiteral("SELECT CHANGEBUILD FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :C"),
                         {{QStringLiteral("C"), id}})
            .toInt();
    };
    // Clearing a release that was never set is no change, so the flag has to stay 0.
    link(QVariant());
    QCOMPARE(changeBuild(), 0);
    link(170);
    // Linking brings in a row for each file of the release, and release 170 has two.
    QCOMPARE(env.count(QStringLiteral("CONFIGFILE"), id), 2);
    QCOMPARE(changeBuild(), 1);
    // The copy of the export flags takes the source's choice for the same files.
    env.session->execute(QStringLiteral("UPDATE %1.CONFIGFILE SET FILEEXPORT = 0 WHERE TERMINALCONFIGID = 100 AND FILEID = 174")
                             .arg(env.server.schema()));
    env.call(QStringLiteral("p_CopyConfigBuildFile"), {{QStringLiteral("P_SRC"), 100}, {QStringLiteral("P_DEST"), id}});
    QCOMPARE(env.value(QStringLiteral("SELECT FILEEXPORT FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = :C AND FILEID = 174"),
                       {{QStringLiteral("C"), id}})
                 .toInt(),
             0);
    // Clearing after a link removes the file rows as well as the release itself, including the row
    // whose export flag was just copied.
    link(QVariant());
    QCOMPARE(env.count(QStringLiteral("CONFIGFILE"), id), 0);
    QVERIFY(env.value(QStringLiteral("SELECT APPBUILDID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :C"),
                      {{QStringLiteral("C"), id}})
                .isNull());
}

void tst_ConfigEdit::terminalsLoadedElsewhere()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int id = env.create(500);
    // Uses StoredProc directly because the function answers twice: its result says whether
    // terminals are taken and the output parameter ATermList names them. The list is overwritten
    // on each call, so the last check also proves that old names do not linger.
    const auto check = [&](QString &list) {
        db::StoredProc proc(env.session.get());
        proc.setStoredProcName(env.server.schema() + QStringLiteral(".PCK_TERMINALCONFIG.f_CheckTerminalsPresent"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("ATerminalConfigId"), id);
        proc.execProc();
        list = proc.paramByName(QStringLiteral("ATermList")).value().toString();
        return proc.result().toInt();
    };
    QString list;
    // The new configuration has no terminals yet, so nothing can clash.
    QCOMPARE(check(list), 0);
    // Both terminals also belong to configuration 100, which loads them with mode 3. They are
    // inserted as 10002, 10001 while the list is expected as 10001,10002, so the order of the list
    // does not follow the order of insertion.
    for (int terminal : {10002, 10001})
        env.session->execute(QStringLiteral("INSERT INTO %1.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (%2, %3)")
                                 .arg(env.server.schema())
                                 .arg(id)
                                 .arg(terminal));
    QCOMPARE(check(list), 1);
    QCOMPARE(list, QStringLiteral("10001,10002"));
    // Configuration 100 no longer loads anything: the terminals are free.
    env.session->execute(QStringLiteral("UPDATE %1.TERMINALCONFIG SET LOADMODE = 0 WHERE TERMINALCONFIGID = 100")
                             .arg(env.server.schema()));
    // With load mode 0 configuration 100 still has both terminals in its group; what counts is
    // whether it loads them, not membership.
    QCOMPARE(check(list), 0);
    QCOMPARE(list, QString());
}

// Deletes configuration 100 and checks that its row and its dependent rows are gone while
// configuration 500 keeps its own.
void tst_ConfigEdit::deleteDropsEverything()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.call(QStringLiteral("P_DELCONFIG"), {{QStringLiteral("ACONFIG"), 100}});
    for (const char *table : {"TERMINALCONFIG", "TERMINALGROUP", "CONFIGMODULE", "CONFIGPOOL", "CONFIGPARAM", "CONFIGFILE"})
        QCOMPARE(env.count(QLatin1String(table), 100), 0);
    QCOMPARE(env.count(QStringLiteral("TERMINALCONFIG"), 500), 1);
    // Version 110 has three parameters and the terminal-group array, hence 4.
    QCOMPARE(env.count(QStringLiteral("CONFIGPARAM"), 500), 4);
}

// Moves configuration 100 from version 111 to template 501 of version 110 and checks what has to
// follow the new template and what has to stay.
void tst_ConfigEdit::templateChangeKeepsValues()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.session->execute(QStringLiteral("UPDATE %1.CONFIGPARAM SET PARAMVALUE = '9600' WHERE TERMINALCONFIGID = 100 "
                                        "AND PARAMID = 162").arg(env.server.schema()));
    // Terminal 10001 starts from state 1, so the 2 expected after the change cannot be a value
    // left over from before.
    env.session->execute(QStringLiteral("UPDATE %1.TERMINALGROUP SET CACHESTATE = 1 WHERE TERMINALCONFIGID = 100 "
                                        "AND TERMINALID = 10001").arg(env.server.schema()));
    // No release is given for the new version. Release 170 belongs to 111, so the configuration
    // has to end up without a release and without file rows.
    env.call(QStringLiteral("P_TEMPLATECHANGE"),
             {{QStringLiteral("TERMCONFID"), 100}, {QStringLiteral("NEW_TEMPLID"), 501}, {QStringLiteral("ABUILDID"), QVariant()}});
    const auto config = [&](const char *column) {
        return env.value(QStringLiteral("SELECT %1 FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 100")
                             .arg(QLatin1String(column)));
    };
    QCOMPARE(config("TEMPLATECONFIGID").toInt(), 501);
    QCOMPARE(config("APPLICATIONVERSIONID").toInt(), 110);
    QVERIFY(config("APPBUILDID").isNull());
    QCOMPARE(env.count(QStringLiteral("CONFIGFILE"), 100), 0);
    // Parameter 162 exists in both versions, so the value set before the move is carried over in
    // place of the new version's default of 19200.
    QCOMPARE(env.value(QStringLiteral("SELECT PARAMVALUE FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = 100 AND PARAMID = 162"))
                 .toString(),
             QStringLiteral("9600"));
    QCOMPARE(env.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 "
                                      "AND TERMINALID = 10001"))
                 .toInt(),
             2);
    // The terminals stay in the group through the change; what changes is the state stored with
    // them.
    QCOMPARE(env.count(QStringLiteral("TERMINALGROUP"), 100), 2);
}

void tst_ConfigEdit::templateChangeArrayRows_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("templ");
    QTest::addColumn<bool>("kept");
    for (const QString &engine : kivtest::engines()) {
        // Template 500 is of version 111 like the configuration, so the rows are kept; template
        // 501 is of version 110, so they are replaced.
        QTest::newRow(qPrintable(engine + QStringLiteral(":template of the same version"))) << engine << 500 << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":template of another version"))) << engine << 501 << false;
    }
}

// The configuration's array rows, a terminal's own included, survive a move to another
// template of its version; another version takes its template's rows (template 501 has
// none).
void tst_ConfigEdit::templateChangeArrayRows()
{
    QFETCH(QString, engine);
    QFETCH(int, templ);
    QFETCH(bool, kept);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Two kinds of rows are set up: a nested row of the whole configuration and, below, a row
    // belonging to terminal 10001.
    env.addNestedRow("PCK_TERMINALCONFIG", "ACONFIG", 100, QStringLiteral("7"));
    env.session->execute(QStringLiteral("INSERT INTO %1.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, TERMINALID, ROWNUMBER, "
                                        "CELLSEQ, TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, CELLVALUE) "
                                        "VALUES (100, 935, 10001, 0, 1, 'PARAM', 936, 936, '5')")
                             .arg(env.server.schema()));
    // Counted after both inserts, so an unchanged count means the terminal's row survived as well.
    const int before = env.count(QStringLiteral("CONFIGARRAYROW"), 100);
    env.call(QStringLiteral("P_TEMPLATECHANGE"),
             {{QStringLiteral("TERMCONFID"), 100}, {QStringLiteral("NEW_TEMPLID"), templ}, {QStringLiteral("ABUILDID"), QVariant()}});
    // In the other-version case 0 covers the whole table for this configuration, the rows of its
    // group array included.
    QCOMPARE(env.count(QStringLiteral("CONFIGARRAYROW"), 100), kept ? before : 0);
    // With the outer row gone nestedCell finds nothing, which reads as an empty string.
    QCOMPARE(env.nestedCell(100, "CELLVALUE").toString(), kept ? QStringLiteral("7") : QString());
}

// An empty version means no version filter and terminal type 0 no model filter. The expected ids
// in listed are in ascending order. The column current is the id of the row the picker starts on,
// 0 for an empty list, or -1 for whichever row comes first.
void tst_ConfigEdit::templatePickerLists_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<int>("terminalType");
    QTest::addColumn<QVariant>("toShow");
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<int>("current");
    for (const QString &engine : kivtest::engines()) {
        // Streams the engine and leaves the remaining columns to the caller. The return type is
        // spelled out because auto would drop the reference, and QTestData cannot be copied.
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        row("every version") << QVariant() << 0 << QVariant(500) << QList<int>{50, 500, 501} << 500;
        row("one version") << QVariant(110) << 0 << QVariant() << QList<int>{501} << 501;
        row("a model of the application type") << QVariant() << 120 << QVariant(501) << QList<int>{50, 500, 501} << 501;
        // No template fits such a model, so this row also leads the test into its check of OK on
        // an empty list.
        row("a model of no application type") << QVariant() << 999 << QVariant() << QList<int>{} << 0;
        // -1: the list's first row.
        row("template to show not listed") << QVariant(111) << 0 << QVariant(501) << QList<int>{50, 500} << -1;
    }
}

void tst_ConfigEdit::templatePickerLists()
{
    QFETCH(QString, engine);
    QFETCH(QVariant, version);
    QFETCH(int, terminalType);
    QFETCH(QVariant, toShow);
    QFETCH(QList<int>, listed);
    QFETCH(int, current);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmSelectTemplate> picker(
        CreateForm<TfmSelectTemplate>(nullptr, env.server.schema(), env.session.get()));
    // The filters and the template to show are set before show(), and the checks start from the
    // list as it stands after it.
    picker->AppVersionFilter = version;
    picker->TerminalTypeId = terminalType;
    picker->TemplateToShow = toShow;
    picker->show();
    QCOMPARE(picker->OkBtn->isEnabled(), !listed.isEmpty());
    // Read before the walk below, which moves the current row to the end of the list.
    const int currentShown = picker->qList->isEmpty() ? 0 : picker->qList->value(QStringLiteral("TEMPLATECONFIGID")).toInt();
    QList<int> ids;
    picker->qList->fetchAll();
    for (picker->qList->first(); !picker->qList->isEof(); picker->qList->next())
        ids << picker->qList->value(QStringLiteral("TEMPLATECONFIGID")).toInt();
    // This has to come before the ids are filtered and sorted: the first row means the first in
    // the picker's own order, and sorting would put the lowest id there. On an empty list value(0)
    // gives 0, the same as the expected value.
    QCOMPARE(currentShown, current < 0 ? ids.value(0) : current);
    // Templates the demo data has for other services' sake are left out.
    ids.removeIf([](int id) { return id != 50 && id != 500 && id != 501; });
    // The order of the list is not under test, so it is sorted to match the expected ids.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, listed);
    if (listed.isEmpty()) {
        // OK on an empty list neither closes nor gives a result.
        picker->OkBtnClick();
        QVERIFY(picker->Result.isEmpty());
        QVERIFY(picker->isVisible());
    }
}

// A release is offered only when it runs on every terminal's model of the configuration.
void tst_ConfigEdit::releasePickerFitsTerminals()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Opens a new picker on each call, so the list is read again after the data has changed. The
    // last value of Record is the configuration whose terminals the release has to fit, and 0
    // means none. Returns the current release, or 0 when none is offered.
    const auto listed = [&](int config) {
        std::unique_ptr<TfmSelectBuild> picker(CreateForm<TfmSelectBuild>(nullptr, env.server.schema(), env.session.get()));
        picker->Record = {170, 111, QVariant(), QVariant(), 0, config};
        picker->show();
        return picker->qList->isEmpty() ? 0 : picker->qList->value(QStringLiteral("APPBUILDID")).toInt();
    };
    QCOMPARE(listed(0), 170);
    QCOMPARE(listed(100), 170);
    env.session->execute(QStringLiteral("DELETE FROM %1.APPBUILD_TT WHERE APPBUILDID = 170 AND TERMINALTYPEID = 3")
                             .arg(env.server.schema()));
    // Without model 3 the release no longer fits all terminals of configuration 100, so it is not
    // offered there, but a picker without a configuration still lists it.
    QCOMPARE(listed(100), 0);
    QCOMPARE(listed(0), 170);
}

// No Input is set, which puts the dialog in create mode; OK without a template has to be refused
// without writing anything.
void tst_ConfigEdit::createNeedsTemplate()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Создание конфигурации"));
    QVERIFY(dialog->acSelectTemplate->isEnabled());
    // The release depends on the version, which is unknown until a template is picked;
    // createFromPickedTemplate sees the action enabled after that.
    QVERIFY(!dialog->acSelectBuild->isEnabled());
    // isVisibleTo asks about the group's own state relative to the dialog, so the answer does not
    // depend on whether the dialog itself is on screen.
    QVERIFY(!dialog->gbLoad->isVisibleTo(dialog.get()));
    // The hidden groups leave no blank room: the dialog is lower than when it changes one.
    {
        std::unique_ptr<TfmConfigEdit> change(openDialog(env));
        change->Input = inputOf100(env);
        change->HasInput = true;
        change->show();
        // Both heights are read while both dialogs are shown; the block then destroys the second
        // one, before any message is scripted.
        QVERIFY2(dialog->height() < change->height(), qPrintable(QStringLiteral("%1 >= %2").arg(dialog->height()).arg(change->height())));
    }
    const int configs = env.configCount();
    // The answer has to be queued before the click, because the message comes up while the click
    // is being handled.
    env.dialogs.answerMessage(win::DialogAnswer::Ok,
                              QStringLiteral("Укажите шаблон - конфигурация должна быть создана на основе шаблона конфигурации"));
    dialog->OkBtn->click();
    // Nothing left in the queue proves that the message really appeared; without this check a
    // silent refusal would pass too.
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(env.configCount(), configs);
}

void tst_ConfigEdit::createFromPickedTemplate()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    dialog->show();
    QList<int> offered;
    // The answers are used up in the order they were queued, so the template picker comes first
    // and the release picker second, as the two actions are triggered below.
    env.dialogs.runDialog(pickTemplate(500, &offered)).runDialog([](QDialog *d) {
        auto *picker = qobject_cast<TfmSelectBuild *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        picker->OkBtnClick();
        return picker->result();
    });
    dialog->acSelectTemplate->trigger();
    std::sort(offered.begin(), offered.end());
    // A new configuration is not bound to a version, so templates of both versions are offered;
    // the copy test sees only those of the source's version.
    QCOMPARE(offered, (QList<int>{50, 500, 501}));
    QCOMPARE(dialog->edTemplName->text(), QStringLiteral("Меридиан модем"));
    // Picking template 500 also settles the version, which in turn enables the choice of a
    // release.
    QCOMPARE(dialog->VersionId, 111);
    QVERIFY(dialog->acSelectBuild->isEnabled());
    dialog->acSelectBuild->trigger();
    QCOMPARE(dialog->BuildId.toInt(), 170);
    dialog->reDesc->setText(QStringLiteral("Новая"));
    dialog->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Committed: another session sees it.
    auto other = env.server.connectAdmin();
    // The query runs on a second connection, since the dialog's own session would show its rows
    // even if they had not been committed.
    db::Query q(other.get());
    q.setSql(QStringLiteral("SELECT TEMPLATECONFIGID, APPBUILDID, TERMINALCONFIGDESC, LOADMODE FROM %1.TERMINALCONFIG "
                            "WHERE TERMINALCONFIGID = :C").arg(env.server.schema()));
    q.setParamValue(QStringLiteral("C"), dialog->ConfigId);
    q.open();
    QVERIFY(!q.isEmpty());
    QCOMPARE(q.value(QStringLiteral("TEMPLATECONFIGID")).toInt(), 500);
    QCOMPARE(q.value(QStringLiteral("APPBUILDID")).toInt(), 170);
    QCOMPARE(q.value(QStringLiteral("TERMINALCONFIGDESC")).toString(), QStringLiteral("Новая"));
    // No load mode was chosen, so a new configuration starts with 0 although it has a release.
    QCOMPARE(q.value(QStringLiteral("LOADMODE")).toInt(), 0);
    // The version's three parameters and its three top arrays (the terminal-group array among them).
    QCOMPARE(env.count(QStringLiteral("CONFIGPARAM"), dialog->ConfigId), 6);
}

void tst_ConfigEdit::copyOffersSourceVersionAndKeepsRelease()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Gives file 175 of the source an export flag that can be recognised in the copy, to prove
    // that the flags are copied along with the release.
    env.session->execute(QStringLiteral("UPDATE %1.CONFIGFILE SET FILEEXPORT = 0 WHERE TERMINALCONFIGID = 100 AND FILEID = 175")
                             .arg(env.server.schema()));
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    // The input is that of the source; IsCopy turns what would be a change of configuration 100
    // into a copy of it.
    dialog->Input = inputOf100(env);
    dialog->HasInput = true;
    dialog->IsCopy = true;
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Копирование конфигурации № 100"));
    QVERIFY(dialog->pchUseCurrentBuild->isVisibleTo(dialog.get()));
    // Keeping the source's release is ticked from the start, and the test leaves it so.
    QVERIFY(dialog->pchUseCurrentBuild->isChecked());
    QList<int> offered;
    env.dialogs.runDialog(pickTemplate(500, &offered));
    dialog->acSelectTemplate->trigger();
    std::sort(offered.begin(), offered.end());
    // The source is of version 111, so template 501 of version 110 is not offered.
    QCOMPARE(offered, (QList<int>{50, 500}));
    // Picking a template of the same version leaves the release in place, unlike the change of
    // version in otherVersionClearsReleaseAndMode.
    QCOMPARE(dialog->BuildId.toInt(), 170);
    dialog->OkBtn->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const int copy = dialog->ConfigId;
    // ConfigId has to name the new configuration and not the source the dialog was opened with.
    QVERIFY(copy != 100);
    QCOMPARE(env.value(QStringLiteral("SELECT FILEEXPORT FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = :C AND FILEID = 175"),
                       {{QStringLiteral("C"), copy}})
                 .toInt(),
             0);
    // A plain creation from template 500 gives 6 parameters, as createFromPickedTemplate shows.
    // The 4 here shows that copying settles which parameters the configuration has, not just their
    // values.
    QCOMPARE(env.count(QStringLiteral("CONFIGPARAM"), copy), 4);
}

void tst_ConfigEdit::otherVersionClearsReleaseAndMode()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    dialog->Input = inputOf100(env);
    dialog->HasInput = true;
    dialog->show();
    // The index in the box equals the stored load mode, so mode 3 is index 3.
    QCOMPARE(dialog->cbLoadMode->currentIndex(), 3);
    // Choosing a template is offered in create and copy mode only; the rule is the same.
    env.dialogs.runDialog(pickTemplate(501));
    // The slot is called directly because the action is hidden when a configuration is changed.
    dialog->acSelectTemplateExecute();
    QCOMPARE(dialog->VersionId, 110);
    QVERIFY(!dialog->HasSoftware);
    QCOMPARE(dialog->BuildId.toInt(), 0);
    QVERIFY(dialog->edBuildName->text().isEmpty());
    // Mode 3 needs a release, which the change of version has just taken away, so the mode goes
    // back to 0.
    QCOMPARE(dialog->cbLoadMode->currentIndex(), 0);
    // LastLoadModeIndex is what a refused mode is reset to. It has to follow the box, or the next
    // refusal would bring back mode 3.
    QCOMPARE(dialog->LastLoadModeIndex, 0);
    QVERIFY(!dialog->acClearBuild->isEnabled());
}

// Two reasons for refusal: modes 2 and 3 need a release, and modes 1 and 3 need terminals that no
// other configuration loads.
void tst_ConfigEdit::refusedLoadModes_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("loadedElsewhere");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    const QString noRelease = QStringLiteral("Невозможно установить данный режим загрузки, т.к. для конфигурации не указан релиз ПО!");
    const QString loaded = QStringLiteral("Для терминала №10002 уже установлен статус загрузки");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        row("software without a release") << false << 2 << noRelease;
        row("both without a release") << false << 3 << noRelease;
        row("parameters, terminal loaded elsewhere") << true << 1 << loaded;
        // This configuration has no release either, so both reasons apply to mode 3. The expected
        // message is the one about the terminal, which fixes the order of the two checks.
        row("both, terminal loaded elsewhere") << true << 3 << loaded;
    }
}

// A refused mode is named and the mode accepted before comes back.
void tst_ConfigEdit::refusedLoadModes()
{
    QFETCH(QString, engine);
    QFETCH(bool, loadedElsewhere);
    QFETCH(int, mode);
    QFETCH(QString, message);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // A configuration of its own, without a release; with terminal 10002, which
    // configuration 100 of the same application already loads, when asked.
    const int id = env.create(50);
    if (loadedElsewhere)
        env.exec(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (%1, 10002)").arg(id));
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    // Starts from the input of configuration 100 and replaces what must differ: the id, the
    // release and the load mode.
    dialog->Input = inputOf100(env);
    dialog->Input.TerminalConfigID = id;
    dialog->Input.AppBuildID = QVariant();
    // The mode to return to is 1 in one case and 0 in the other, so a reset that always went to 0
    // would be noticed.
    dialog->Input.LoadMode = loadedElsewhere ? 0 : 1;
    dialog->HasInput = true;
    dialog->show();
    const int before = dialog->cbLoadMode->currentIndex();
    env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    dialog->cbLoadMode->setCurrentIndex(mode);
    // The handler is called by hand after the index is set; it judges the mode now in the box and
    // puts the previous one back on refusal.
    dialog->cbLoadModeChange();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(dialog->cbLoadMode->currentIndex(), before);
    QCOMPARE(dialog->LastLoadModeIndex, before);
}

void tst_ConfigEdit::changeCaptionAndClearedRelease()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    dialog->Input = inputOf100(env);
    // Mode 1 does not need a release, so the release can be cleared while the mode stays as it is;
    // the saved mode is checked at the end.
    dialog->Input.LoadMode = 1;
    dialog->HasInput = true;
    dialog->show();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Изменение конфигурации № 100"));
    QVERIFY(!dialog->acSelectTemplate->isVisible());
    QVERIFY(dialog->acClearBuild->isEnabled());
    dialog->acClearBuild->trigger();
    // Clearing changes only the dialog; the release and its file rows are expected to be gone from
    // the database after OK.
    dialog->OkBtn->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // A change keeps the id it was opened with, where a copy or a new configuration gets another.
    QCOMPARE(dialog->ConfigId, 100);
    QVERIFY(env.value(QStringLiteral("SELECT APPBUILDID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 100")).isNull());
    QCOMPARE(env.value(QStringLiteral("SELECT LOADMODE FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 100")).toInt(), 1);
    QCOMPARE(env.count(QStringLiteral("CONFIGFILE"), 100), 0);
}

// A write that fails takes back what the same OK wrote before it, keeps the dialog
// open and leaves what others left pending in the shared transaction.
void tst_ConfigEdit::failedOkTakesBackItsWrites()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Leaves an uncommitted write to an unrelated configuration in the session the dialog shares.
    // Undoing the whole transaction after the failure would lose it, so the dialog may go back
    // only to where its own writes began.
    env.session->execute(QStringLiteral("UPDATE %1.TERMINALCONFIG SET TERMINALCONFIGDESC = 'pending' WHERE TERMINALCONFIGID = 500")
                             .arg(env.server.schema()));
    const int configs = env.configCount();
    std::unique_ptr<TfmConfigEdit> dialog(openDialog(env));
    dialog->show();
    env.dialogs.runDialog(pickTemplate(500));
    dialog->acSelectTemplate->trigger();
    // A release the version does not have: the last write of OK is refused.
    dialog->SetBuild(99999);
    // No text is given, because the message carries the database's refusal and this test is only
    // about its appearing.
    env.dialogs.answerMessage(win::DialogAnswer::Ok);
    dialog->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(dialog->isVisible());
    // The configuration created during the failed OK no longer exists, so its id must not remain
    // in the dialog.
    QCOMPARE(dialog->ConfigId, 0);
    QCOMPARE(env.configCount(), configs);
    QCOMPARE(env.value(QStringLiteral("SELECT TERMINALCONFIGDESC FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 500"))
                 .toString(),
             QStringLiteral("pending"));
}

// Generates main with the application object that the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_ConfigEdit)
#include "tst_configedit.moc"
