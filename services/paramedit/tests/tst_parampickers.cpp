// The application, version and enumeration-value pickers, on a small parameter model
// of their own on both engines, driven offscreen with scripted dialogs.

#include "uSelectApp.h"
#include "uSelectAppVer.h"
#include "uSelectItemVal.h"
#include "uSelectTerminal.h"

#include "formsenv.h"
#include "testserver.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// The insert statements below mostly repeat these identifiers as literal text, so a constant and
// its literals have to change together. If Version10 alone changed, the items would be tied to a
// version other than the 601 that is inserted.
constexpr int AppWithVersions = 501;
constexpr int AppWithoutVersions = 502;
constexpr int Version10 = 601;
constexpr int Version11 = 602;
constexpr int EnumType = 700;
constexpr int EditedConfig = 950;
constexpr int ActiveConfig = 951;
constexpr int Build = 900;

// A server with the schema installed, the translation module on its session, and,
// unless asked for an empty model, two applications (one with two versions), an
// enumeration with the indexes 1 to 6 in version 601 and 7 only in version 602, and
// terminals (see fillTerminals).
struct Env : FormsEnv
{
    // A server that is not ready ends the constructor before the session is used, leaving no rows
    // behind. That is why each test puts KIV_REQUIRE_SERVER directly after building its Env and
    // before it creates a picker.
    explicit Env(const QString &engine, bool withModel = true) : FormsEnv(engine)
    {
        if (!server.isReady())
            return;
        if (withModel) {
            // The order matters: the terminal rows refer to application 501 and version 601, which
            // fillModel inserts.
            fillModel();
            fillTerminals();
        }
        session->commit();
    }

    // Runs one statement on the shared session, with &schema replaced by the schema of the test
    // server. Values are already pasted into the text by the callers through arg(), which suits
    // the fixed numbers used here but does no quoting.
    void exec(const QString &sql)
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.execSql();
    }
    void fillModel()
    {
        exec(QStringLiteral("INSERT INTO &schema.APPTYPE (APPTYPEID, APPTYPENAME) VALUES (500, 'POS')"));
        exec(QStringLiteral("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'a', 500)"));
        exec(QStringLiteral("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (502, 'Beta', 'b', 500)"));
        exec(QStringLiteral("INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, "
                            "DATECREATE) VALUES (601, 501, '1.0', 'A', '2024-01-01 00:00:00')"));
        exec(QStringLiteral("INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, "
                            "DATECREATE) VALUES (602, 501, '1.1', 'B', '2024-02-01 00:00:00')"));
        exec(QStringLiteral("INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) "
                            "VALUES (700, 'MODE', 500, 'ENUM', 2)"));
        // Index 1 becomes item 701 and index 7 becomes item 707. The index also fills the name,
        // description and value, so index 4 gives 'I4', 'item 4' and '4', the pair I4 and 4 that
        // itemCurrentValue expects back.
        for (int index = 1; index <= 7; ++index) {
            const int id = 700 + index;
            exec(QStringLiteral("INSERT INTO &schema.ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME, ITEMDESC, ITEMVALUE) "
                                "VALUES (%1, 700, %2, 'I%2', 'item %2', '%2')")
                     .arg(id)
                     .arg(index));
            // The link to a version is what decides where an item is offered: 701 to 706 go to
            // version 601 and 707 to 602. A picker on version 601 that listed index 7 would
            // therefore be ignoring the version.
            exec(QStringLiteral("INSERT INTO &schema.ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (%1, %2)")
                     .arg(id)
                     .arg(index == 7 ? Version11 : Version10));
        }
    }

    // Models 801 and 802 run version 601, the build 900 only on 801, model 803 not at
    // all. Terminals: 1001 (801), 1002 (802), 1003 (801, inactive), 1004 (803), 1005
    // (801, in the configuration 950 being edited), 1006 (802, in the configuration 951
    // whose load mode is 1).
    void fillTerminals()
    {
        exec(QStringLiteral("INSERT INTO &schema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (800, 'P')"));
        // One number serves as the identifier, the TTID and the name, so model 801 is called
        // 'M801', the text expected in the result of the terminal picker.
        for (int model = 801; model <= 803; ++model)
            exec(QStringLiteral("INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) "
                                "VALUES (%1, 'M%1', 800, %1)").arg(model));
        exec(QStringLiteral("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (601, 801)"));
        exec(QStringLiteral("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (601, 802)"));
        exec(QStringLiteral("INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME) VALUES (900, 501, 1, 'B')"));
        exec(QStringLiteral("INSERT INTO &schema.APPBUILD_TT (APPBUILDID, APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (900, 601, 801)"));
        exec(QStringLiteral("INSERT INTO &schema.LEGALENTITY (LEGALENTITYID, LEGALENTITYNAME) VALUES (1, 'Firm')"));
        exec(QStringLiteral("INSERT INTO &schema.POS (POSID, TRADEMARKNAME, LEGALENTITYID, LOCATION) VALUES (1, 'Shop', 1, 'Street 1')"));
        const QList<QList<int>> terminals{{1001, 801, 1}, {1002, 802, 1}, {1003, 801, 0}, {1004, 803, 1}, {1005, 801, 1}, {1006, 802, 1}};
        // Each inner list holds the terminal, its model and its active flag. The model fills both
        // TTID and TERMINALTYPEID, and the terminal number also makes the serial number, so 1001
        // gets 'S1001'.
        for (const QList<int> &t : terminals)
            exec(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TTID, TERMINALTYPEID, POSID, SERIALNUMBER, "
                                "ISACTIVE) VALUES (%1, 800, %2, %2, 1, 'S%1', %3)")
                     .arg(t[0]).arg(t[1]).arg(t[2]));
        // Configuration 950 gets load mode 0 and 951 gets 1. This difference is what the refusal
        // test relies on.
        for (int config : {EditedConfig, ActiveConfig})
            exec(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                                "LOADMODE) VALUES (%1, 0, 601, %2)").arg(config).arg(config == ActiveConfig ? 1 : 0));
        // These two memberships have different effects when 950 is edited: 1005 is left out of the
        // list, while 1006 stays in it but cannot be taken. The other terminals belong to no
        // configuration.
        exec(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (950, 1005)"));
        exec(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (951, 1006)"));
    }

    // Builds a picker on the schema and session of this Env and hands its ownership to the caller.
    // Tests declare the Env first, so the picker is destroyed before the session it works on.
    template<typename Picker, typename... Args>
    std::unique_ptr<Picker> create(Args &&...args)
    {
        return std::unique_ptr<Picker>(
            CreateForm<Picker>(nullptr, server.schema(), session.get(), std::forward<Args>(args)...));
    }

    // Answers have to be queued here before the call that opens a dialog or message. Tests then
    // check remaining() for 0 to prove that each queued answer was used.
    win::ScriptedDialogs dialogs;
};

// Collects one field from all records in query order, so comparing the result also checks the
// sorting. The walk leaves the query at its end, and a caller that needs a current record must
// locate it again. A closed query gives an empty list, the same as an open one without records.
QList<int> listed(TOraQuery *query, const QString &field)
{
    QList<int> values;
    if (!query->isActive())
        return values;
    for (query->first(); !query->isEof(); query->next())
        values << query->value(field).toInt();
    return values;
}

// Wraps plain integers as variants, the form in which the limits take their excepted and accepted
// values.
QVariantList numbers(const QList<int> &values)
{
    QVariantList list;
    for (int v : values)
        list << v;
    return list;
}

} // namespace

// Qt Test runs each private slot once per row of the slot with the same name plus _data. Every
// test builds its own Env, so none depends on rows or dialogs left by another.
class tst_ParamPickers : public QObject
{
    Q_OBJECT
private slots:
    void itemLimits_data();
    void itemLimits();
    void itemCurrentValue_data();
    void itemCurrentValue();
    // This test varies nothing but the engine, so the shared helper supplies its rows, and the
    // body fetches just that one column.
    void itemLimitThatIsNoNumber_data() { kivtest::addEngineRows(); }
    void itemLimitThatIsNoNumber();
    void versionChoice_data();
    void versionChoice();
    void appWithVersionChoice_data();
    void appWithVersionChoice();
    void emptyAppList_data() { kivtest::addEngineRows(); }
    void emptyAppList();
    void terminalList_data();
    void terminalList();
    void terminalOfActiveConfigRefused_data() { kivtest::addEngineRows(); }
    void terminalOfActiveConfigRefused();
};

// Each row gives the limits and the item indexes that should remain. All rows run on version 601,
// whose items have the indexes 1 to 6.
void tst_ParamPickers::itemLimits_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QList<int>>("excepted");
    QTest::addColumn<QList<int>>("accepted");
    QTest::addColumn<QList<int>>("indexes");
    for (const QString &engine : kivtest::engines()) {
        // The engine is part of the row name so that the same case keeps a distinct name on each
        // engine.
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        // An invalid variant means that side has no bound, and an empty list sets no condition.
        // Index 7 is missing because it belongs to version 602.
        row("no limits, only the version's items") << engine << QVariant() << QVariant() << QList<int>() << QList<int>()
                                                   << QList<int>{1, 2, 3, 4, 5, 6};
        // Both bounds are inclusive: 2 to 5 gives 2, 3, 4, 5, and taking out 3 leaves 2, 4, 5.
        row("range without an excepted item") << engine << QVariant(2) << QVariant(5) << QList<int>{3} << QList<int>()
                                              << QList<int>{2, 4, 5};
        // The conditions apply together. The range without 3 leaves 2, 4, 5, and the accepted list
        // narrows that to 4.
        row("range, excepted and accepted") << engine << QVariant(2) << QVariant(5) << QList<int>{3} << QList<int>{4}
                                            << QList<int>{4};
        row("minimum only") << engine << QVariant(5) << QVariant() << QList<int>() << QList<int>() << QList<int>{5, 6};
        row("accepted only") << engine << QVariant() << QVariant() << QList<int>() << QList<int>{1, 6}
                             << QList<int>{1, 6};
        // Numbers held as text count as numbers, in contrast to the text used in
        // itemLimitThatIsNoNumber.
        row("limits given as texts") << engine << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("4"))
                                     << QList<int>() << QList<int>() << QList<int>{3, 4};
    }
}

void tst_ParamPickers::itemLimits()
{
    QFETCH(QString, engine);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QList<int>, excepted);
    QFETCH(QList<int>, accepted);
    QFETCH(QList<int>, indexes);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto picker = env.create<TfmSelectItemVal>();
    // The type, version and limits are set before show(), because the list is compared right after
    // it and nothing in between would load it again.
    picker->ParamTypeID = EnumType;
    picker->ApplicationVersionID = Version10;
    picker->Limits = TRecMinMaxVar{min, max, numbers(excepted), numbers(accepted)};
    picker->show();
    QCOMPARE(listed(picker->qList, QStringLiteral("ITEMINDEX")), indexes);
    picker->hide();
    QVERIFY2(!picker->qList->isActive(), "hiding closes the list");
}

// A current value is matched by item name: 'I4' opens on the fourth item, while 'zz' matches none
// and falls back to the first item, I1 with index 1.
void tst_ParamPickers::itemCurrentValue_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("index");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":current item"))) << engine << QStringLiteral("I4")
                                                                            << QStringLiteral("I4") << QStringLiteral("4");
        QTest::newRow(qPrintable(engine + QStringLiteral(":no such item"))) << engine << QStringLiteral("zz")
                                                                            << QStringLiteral("I1") << QStringLiteral("1");
    }
}

// The picker opens on the current value (or the first item) and gives back the name
// shown and the index stored.
void tst_ParamPickers::itemCurrentValue()
{
    QFETCH(QString, engine);
    QFETCH(QString, current);
    QFETCH(QString, name);
    QFETCH(QString, index);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    QString shownCaption;
    // The script has to be queued before Choose, which does not return until its dialog is
    // finished. It shows the dialog so that the picker loads and positions its list, then presses
    // OK without moving, so the answer is the record the picker opened on.
    env.dialogs.runDialog([&](QDialog *dialog) {
        dialog->show();
        shownCaption = dialog->windowTitle();
        static_cast<TfmSelectItemVal *>(dialog)->OkBtn->click();
        return dialog->result();
    });
    QString chosenName;
    QString chosenIndex;
    // A default TRecMinMaxVar sets no limits, so all six items of version 601 can be chosen. The
    // name and the index come back through the last two arguments.
    QVERIFY(TfmSelectItemVal::Choose(nullptr, env.server.schema(), env.session.get(), EnumType, Version10,
                                     QStringLiteral("Режим"), current, TRecMinMaxVar(), chosenName, chosenIndex));
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shownCaption, QStringLiteral("Режим"));
    QCOMPARE(chosenName, name);
    QCOMPARE(chosenIndex, index);
}

// A limit that is no number never reaches the query: the picker says so and lists nothing.
void tst_ParamPickers::itemLimitThatIsNoNumber()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Queued before show(), since the message appears while the picker is opening.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("is not a number"));
    auto picker = env.create<TfmSelectItemVal>();
    picker->ParamTypeID = EnumType;
    picker->ApplicationVersionID = Version10;
    // The text begins with a digit but is not a number as a whole, so a check of its first
    // characters would not be enough to stop it.
    picker->Limits.ExceptValues = {QStringLiteral("1) OR (1=1")};
    picker->show();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!picker->qList->isActive());
    // With the list closed there is no record to take, so OK must leave the picker open.
    picker->OkBtn->click();
    QVERIFY(picker->isVisible());
}

void tst_ParamPickers::versionChoice_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("app");
    QTest::addColumn<int>("excluded");
    QTest::addColumn<int>("lastVersion"); // 0: nothing to confirm
    for (const QString &engine : kivtest::engines()) {
        // The excluded value -1 matches no version, so both stay listed and the last one is 602.
        QTest::newRow(qPrintable(engine + QStringLiteral(":with versions"))) << engine << AppWithVersions << -1 << Version11;
        // Leaving out 602 makes 601 the last version, which shows that the exclusion reaches the
        // list.
        QTest::newRow(qPrintable(engine + QStringLiteral(":own version left out"))) << engine << AppWithVersions << Version11
                                                                                   << Version10;
        QTest::newRow(qPrintable(engine + QStringLiteral(":without versions"))) << engine << AppWithoutVersions << -1 << 0;
    }
}

// An application's versions, newest last; without versions OK stays disabled and the
// confirmation keys keep the picker open.
void tst_ParamPickers::versionChoice()
{
    QFETCH(QString, engine);
    QFETCH(int, app);
    QFETCH(int, excluded);
    QFETCH(int, lastVersion);
    const bool confirmable = lastVersion != 0;
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto picker = env.create<TfmSelectAppVer>(app, excluded);
    picker->show();
    QCOMPARE(picker->OkBtn->isEnabled(), confirmable);
    if (confirmable) {
        // The picker is moved to its last record explicitly, because the newest version is sorted
        // to the end and the picker does not open there.
        picker->qList->last();
        picker->ConfirmCurrent();
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(picker->ApplicationVersionID(), lastVersion);
        // The displayed version is the version number followed directly by its letter: '1.1' and
        // 'B' give 1.1B.
        QCOMPARE(picker->AppVer(), lastVersion == Version11 ? QStringLiteral("1.1B") : QStringLiteral("1.0A"));
    } else {
        // Both ways of confirming are tried, since a disabled OK button alone does not stop a
        // direct call or a key action. The identifier 0 afterwards means that no version was
        // chosen.
        picker->ConfirmCurrent();
        picker->actConfirm->trigger();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->ApplicationVersionID(), 0);
    }
}

// The list of flags fixes both how many version pickers must open and how each one ends. The
// helper here already writes the engine, so a row starts with the press column.
void tst_ParamPickers::appWithVersionChoice_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("press"); // what chooses: a double click then OK, OK, or Enter on the list
    QTest::addColumn<QList<bool>>("versionPickers"); // each version picker opened: a version chosen or cancelled
    QTest::addColumn<bool>("accepted");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine; };
        // A single flag is enough although OK follows the double click: the version is already
        // chosen, so OK closes the picker without asking again.
        row("double click, version chosen, OK") << QStringLiteral("double click") << QList<bool>{true} << true;
        // OK then asks for the version once more; cancelled again, the picker stays open.
        row("double click, version picker cancelled, OK") << QStringLiteral("double click") << QList<bool>{false, false} << false;
        row("OK asks for the version") << QStringLiteral("OK") << QList<bool>{true} << true;
        row("Enter asks for the version") << QStringLiteral("Enter") << QList<bool>{true} << true;
        row("Enter, version picker cancelled") << QStringLiteral("Enter") << QList<bool>{false} << false;
    }
}

// Choosing an application's version: OK is offered as soon as the list shows an
// application. A double click asks for the current application's version and shows the
// choice in the status bar; OK, or Enter on the list, takes the current application,
// asking for its version unless it was chosen, and closes once a version is chosen.
void tst_ParamPickers::appWithVersionChoice()
{
    QFETCH(QString, engine);
    QFETCH(QString, press);
    QFETCH(QList<bool>, versionPickers);
    QFETCH(bool, accepted);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    QStringList versionCaptions;
    // One script is queued for each expected version picker, in the order they will open. The flag
    // is captured by value because it changes with each pass, while the captions are collected
    // through a reference.
    for (const bool choose : versionPickers)
        env.dialogs.runDialog([&, choose](QDialog *dialog) {
            // Any other kind of dialog is rejected without recording a caption, so the later
            // comparison of captions fails instead of the cast going wrong.
            auto *versions = qobject_cast<TfmSelectAppVer *>(dialog);
            if (!versions)
                return int(QDialog::Rejected);
            versionCaptions << dialog->windowTitle();
            dialog->show();
            if (!choose)
                return int(QDialog::Rejected);
            // OK is pressed without moving, so the first version in the list is taken: 601, shown
            // as 1.0A.
            versions->OkBtn->click();
            return dialog->result();
        });
    auto picker = env.create<TfmSelectApp>();
    picker->show();
    QVERIFY(picker->acSelect->isEnabled());
    QVERIFY(picker->OkBtn->isEnabled());
    // The picker must stand on Alpha, because Beta has no versions and its version picker could
    // not be confirmed.
    QVERIFY(picker->qList->locate(QStringLiteral("APPID"), AppWithVersions));
    if (press == QStringLiteral("double click")) {
        // Called directly in place of the double click. It may choose a version but must not close
        // the picker, and after a cancelled choice the status text stays empty.
        picker->ConfirmCurrent();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->lblStatus->text(), versionPickers.constFirst() ? QStringLiteral("Текущий выбор: Alpha 1.0A") : QString());
        picker->OkBtn->click();
    } else if (press == QStringLiteral("OK")) {
        picker->OkBtn->click();
    } else {
        // The key goes to the list only if its window is active and the list has the focus, so
        // both are arranged first.
        QApplication::setActiveWindow(picker.get());
        picker->grdList->setFocus();
        QTest::keyClick(picker->grdList, Qt::Key_Return);
    }
    QCOMPARE(env.dialogs.remaining(), 0);
    // The expected value is the same caption repeated once per flag, so this checks the number of
    // version pickers as well as their titles.
    QCOMPARE(versionCaptions, QStringList(versionPickers.size(), QStringLiteral("Версии Alpha")));
    QCOMPARE(picker->isVisible(), !accepted);
    // A dialog that has not been closed still reports Rejected, so the cancelled cases are told
    // apart by visibility as well.
    QCOMPARE(picker->result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(picker->ApplicationVersionID(), accepted ? Version10 : 0);
}

void tst_ParamPickers::emptyAppList()
{
    QFETCH(QString, engine);
    Env env(engine, false);
    KIV_REQUIRE_SERVER(env.server);
    auto picker = env.create<TfmSelectApp>();
    picker->show();
    QVERIFY(!picker->acSelect->isEnabled());
    QVERIFY(!picker->OkBtn->isEnabled());
    // Without a current application there is nothing to ask a version for. No script is queued,
    // and the picker has to stay open.
    picker->ConfirmCurrent();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(picker->isVisible());
}

void tst_ParamPickers::terminalList_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("build");
    QTest::addColumn<QList<int>>("excluded"); // empty: the configuration 950's members are left out
    QTest::addColumn<QList<int>>("terminals");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        // Models 801 and 802 run version 601. Of their terminals, 1003 is inactive and 1005 is
        // already in configuration 950, leaving 1001, 1002 and 1006. A build of 0 means no
        // narrowing by build.
        row("every model of the version") << engine << Version10 << 0 << QList<int>() << QList<int>{1001, 1002, 1006};
        // Build 900 covers model 801 alone, which has 1001, 1003 and 1005. The inactive one and
        // the member of 950 drop out, so 1001 remains.
        row("only the build's models") << engine << Version10 << Build << QList<int>() << QList<int>{1001};
        // Here the given numbers replace the configuration filter, so 1005 is listed again
        // although it belongs to 950.
        row("terminal list leaves out the given terminals") << engine << Version10 << 0 << QList<int>{1001, 1006}
                                                            << QList<int>{1002, 1005};
        // Version 602 is tied to no model, so the list is empty and OK has to be disabled.
        row("version without models") << engine << Version11 << 0 << QList<int>() << QList<int>();
    }
}

// Active terminals of the version's (and build's) models that are not in the
// configuration; OK only while the list has records.
void tst_ParamPickers::terminalList()
{
    QFETCH(QString, engine);
    QFETCH(int, version);
    QFETCH(int, build);
    QFETCH(QList<int>, excluded);
    QFETCH(QList<int>, terminals);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto picker = env.create<TfmSelectTerminal>();
    // An empty exclusion list selects the configuration filter, so one column decides which of the
    // two filter calls a row exercises.
    if (excluded.isEmpty())
        picker->SetConfigFilter(EditedConfig, version, build);
    else
        picker->SetExcludedFilter(excluded, version, build);
    picker->show();
    QCOMPARE(listed(picker->qList, QStringLiteral("TERMINALID")), terminals);
    QCOMPARE(picker->OkBtn->isEnabled(), !terminals.isEmpty());
}

// A terminal of a configuration with a load mode is painted teal and refused with that
// configuration's number; a free one gives its seven values.
void tst_ParamPickers::terminalOfActiveConfigRefused()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Терминал уже добавлен в группу №951"));
    auto picker = env.create<TfmSelectTerminal>();
    picker->SetConfigFilter(EditedConfig, Version10, 0);
    // Set before show() so that the picker opens on 1006, a terminal that is listed but cannot be
    // taken.
    picker->PositionTerminalID = 1006;
    picker->show();
    QCOMPARE(picker->qList->value(QStringLiteral("TERMINALID")).toInt(), 1006);
    // Each row is drawn in its own colour, whichever record is current.
    const QList<int> rows = listed(picker->qList, QStringLiteral("TERMINALID"));
    // Finds the row of a terminal by its place in the list, so 1006 in 1001, 1002, 1006 is row 2.
    // It then samples one pixel near the top right corner of the cell, away from left-aligned
    // text. The cell rectangle and the image share viewport coordinates, which holds at a device
    // pixel ratio of 1.
    const auto drawn = [&](int terminal) {
        const int row = int(rows.indexOf(terminal));
        const QRect cell = picker->grdList->visualRect(picker->grdList->model()->index(row, 1));
        return picker->grdList->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.top() + 2);
    };
    // The current record is put on 1001 while 1006 is sampled, so the selection colour cannot hide
    // the row's own colour.
    QVERIFY(picker->qList->locate(QStringLiteral("TERMINALID"), 1001));
    QCOMPARE(drawn(1006), TfmSelectTerminal::UsedColor());
    // Now the roles are swapped, which would expose a colour taken from the current record. It
    // also leaves 1006 current for the OK click that follows.
    QVERIFY(picker->qList->locate(QStringLiteral("TERMINALID"), 1006));
    QVERIFY(drawn(1001) != TfmSelectTerminal::UsedColor());
    // This click uses up the queued message. The picker has to stay open with an empty result, so
    // that another terminal can still be chosen.
    picker->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().first().caption, QStringLiteral("Выбор терминала"));
    QVERIFY(picker->isVisible());
    QVERIFY(picker->Result().isEmpty());

    // The same open picker then accepts a free terminal, showing that the refusal left nothing
    // behind that blocks it.
    QVERIFY(picker->qList->locate(QStringLiteral("TERMINALID"), 1001));
    picker->ConfirmCurrent();
    QCOMPARE(picker->result(), int(QDialog::Accepted));
    // The order is part of the contract: terminal, model name, trade mark, legal entity, serial
    // number, location and model number.
    const QVariantList expected{1001, QStringLiteral("M801"), QStringLiteral("Shop"), QStringLiteral("Firm"),
                                QStringLiteral("S1001"), QStringLiteral("Street 1"), 801};
    QCOMPARE(picker->Result().size(), expected.size());
    // Values are compared as text, so it does not matter which numeric type an engine returns for
    // the identifiers.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(picker->Result()[i].toString(), expected[i].toString());
}

// The generated main creates the application object that the widgets need. The moc file is
// included below because the test class is declared in this source file and not in a header.
QTEST_MAIN(tst_ParamPickers)
#include "tst_parampickers.moc"
