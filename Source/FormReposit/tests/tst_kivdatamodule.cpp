/*
 * Checks the data module's helpers and its stored-routine wrappers against a test database in
 * which the routines are replaced by C++ bodies. A test puts the reply into the shared Answers
 * object, calls a wrapper, then checks the returned value and the arguments that the fake recorded
 * on the way. initTestCase creates the database, registers the fakes and fills one table, so the
 * tests that follow share a session and its rows. Other tests cover widget styling, message boxes
 * and the life cycle of a module built through CreateDataModule.
 */
#include "uKivDataModule.h"

#include "support/testdatabase.h"
#include "scripteddialogs.h"

#include "error.h"
#include "uComExceptions.h"
#include "uOraStoredProc.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// Stand-ins for the three database routines the data module wraps: each answers what
// the test put in Answers and records the arguments it got.
struct Answers
{
    QVariant rubber;
    QByteArray fileData;
    int fileSize = 0;
    QVariantMap lastArgs;

    // One object serves the fakes and the tests. Its fields keep their values from one test to the
    // next, so a test must set the reply it depends on before it calls a wrapper.
    static Answers &instance()
    {
        static Answers answers;
        return answers;
    }
};

// Leaves the direction to ParamSpec's default, which the recording loop in FakePackage has to see
// as In for the argument to reach lastArgs.
db::ParamSpec inArg(const char *name)
{
    return {QString::fromLatin1(name), db::FieldType::Integer};
}

class FakePackage : public db::Package
{
public:
    // Builds a package with a single function. The given body is wrapped so that the arguments are
    // recorded before it produces the result.
    FakePackage(const char *package, const char *routine, db::FieldType type, const QList<db::ParamSpec> &params,
                db::RoutineBody body)
        : Package(QString::fromLatin1(package))
    {
        // The lambda copies params and body because it runs when the routine is called, long after
        // this constructor has returned.
        addFunction(QString::fromLatin1(routine), type, params, [params, body](db::RoutineCall &call) {
            // Without the clear, arguments left by an earlier call could satisfy a later test's
            // check.
            Answers::instance().lastArgs.clear();
            // Out parameters such as ASIZEOUT carry nothing in, so they are skipped here.
            for (const db::ParamSpec &p : params)
                if (p.direction == db::ParamDirection::In)
                    Answers::instance().lastArgs.insert(p.name, call.arg(p.name));
            body(call);
        });
    }
};

// The fakes are registered in upper case and without a schema, while the module calls them by
// names such as KIVT.pck_Config.f_RubberArray. The tests rely on the registry lookup to bridge
// both differences.
void registerFakeRoutines()
{
    db::PackageRegistry &registry = db::PackageRegistry::instance();
    // The body reads Answers when it is called, not when it is registered, so one registration
    // serves every data row.
    registry.add(std::make_unique<FakePackage>("PCK_CONFIG", "F_RUBBERARRAY", db::FieldType::Integer,
                                               QList<db::ParamSpec>{inArg("APARAM"), inArg("AVER")},
                                               [](db::RoutineCall &c) { c.setResult(Answers::instance().rubber); }));
    db::ParamSpec sizeOut{QStringLiteral("ASIZEOUT"), db::FieldType::Integer, db::ParamDirection::Out};
    registry.add(std::make_unique<FakePackage>("PCK_EXPORTXML", "F_GETFILEDATA", db::FieldType::Blob,
                                               QList<db::ParamSpec>{inArg("AFILEID"), sizeOut},
                                               [](db::RoutineCall &c) {
                                                   // Size and content are answered independently, so a
                                                   // test can report size 0 or -1 while the blob still
                                                   // holds bytes.
                                                   c.setOut(QStringLiteral("ASIZEOUT"), Answers::instance().fileSize);
                                                   c.setResult(Answers::instance().fileData);
                                               }));
    registry.add(std::make_unique<FakePackage>("PCK_TERMINAL", "F_DEFINETT", db::FieldType::Integer,
                                               QList<db::ParamSpec>{inArg("APLATFORM"), inArg("AMODEL")},
                                               [](db::RoutineCall &c) {
                                                   // The result is computed from the arguments so that
                                                   // their order shows: 3 and 7 give 307, swapped they
                                                   // would give 703.
                                                   c.setResult(c.argInt(QStringLiteral("APLATFORM")) * 100
                                                               + c.argInt(QStringLiteral("AMODEL")));
                                               }));
}

} // namespace

class tst_KivDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valueBySql_data();
    void valueBySql();
    void valueBySqlErrorReachesCaller();
    void readOnlyStyle();
    void closeButton();
    void messageBoxes();
    void baseDataModule();
    void rubberArray_data();
    void rubberArray();
    void fileData_data();
    void fileData();
    void fileDataUnwritable();
    void defineTT();
    void routinesRefuseBadCallers();

private:
    // Created in initTestCase and kept until the test object is destroyed, so the session pointer
    // handed to the module stays valid across tests.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_KivDataModule::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    registerFakeRoutines();
    m_db->session.execute(QStringLiteral("CREATE TABLE KIVT.T_V (ID INTEGER, NAME VARCHAR(20), FLAG INTEGER)"));
    m_db->session.execute(QStringLiteral("INSERT INTO KIVT.T_V VALUES (1, 'one', 1)"));
    // ID 2 has NULL columns, which separates "row found but value null" from "no row" in the
    // lookups below.
    m_db->session.execute(QStringLiteral("INSERT INTO KIVT.T_V VALUES (2, NULL, NULL)"));
}

void tst_KivDataModule::valueBySql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QStringList>("macros");
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QVariant>("expected");
    // The table holds IDs 1 and 2, so 9 finds no row. The resultType then picks the fallback: 8
    // gives an empty string, 3 and 12 give 0, and 11 gives false. Type 256 gets the empty string
    // for the NULL in row 2.
    const QString byId = QStringLiteral("SELECT NAME FROM KIVT.T_V WHERE ID = :ID");
    QTest::newRow("value of the row") << byId << QVariantList{1} << QStringList{} << 8 << QVariant("one");
    QTest::newRow("no row, text type") << byId << QVariantList{9} << QStringList{} << 8 << QVariant(QString());
    QTest::newRow("null value, text type") << byId << QVariantList{2} << QStringList{} << 256 << QVariant(QString());
    QTest::newRow("no row, number type") << byId << QVariantList{9} << QStringList{} << 3 << QVariant(0);
    QTest::newRow("no row, Boolean type") << byId << QVariantList{9} << QStringList{} << 11 << QVariant(false);
    QTest::newRow("no row, other type") << byId << QVariantList{9} << QStringList{} << 12 << QVariant(0);
    QTest::newRow("text parameter") << QStringLiteral("SELECT ID FROM KIVT.T_V WHERE NAME = :N")
                                    << QVariantList{QStringLiteral("one")} << QStringList{} << 3 << QVariant(1);
    // Shows that values are bound in order of appearance: with LO=2 and HI=5 the count is 1 (ID
    // 2), while swapped values would ask for IDs from 5 to 2 and count 0.
    QTest::newRow("parameters by position")
        << QStringLiteral("SELECT COUNT(*) FROM KIVT.T_V WHERE ID >= :LO AND ID <= :HI")
        << QVariantList{2, 5} << QStringList{} << 3 << QVariant(1);
    // The macro &SCH is replaced by the first list entry, giving KIVT.T_V, whose largest ID is 2.
    QTest::newRow("macro by position") << QStringLiteral("SELECT MAX(ID) FROM &SCH.T_V")
                                       << QVariantList{} << QStringList{QStringLiteral("KIVT")} << 3 << QVariant(2);
}

void tst_KivDataModule::valueBySql()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QStringList, macros);
    QFETCH(int, resultType);
    QFETCH(QVariant, expected);
    const QVariant got = GetValueBySQL(&m_db->session, sql, params, macros, resultType);
    // Integers are compared by value through toLongLong, because the variant may hold another
    // integer type than the int in the data row.
    if (expected.typeId() == QMetaType::Int)
        QCOMPARE(got.toLongLong(), expected.toLongLong());
    else
        QCOMPARE(got, expected);
    // The fallback has to be a real value: a null variant is not accepted even when the row is
    // missing or its column is NULL.
    QVERIFY(!got.isNull());
}

// A missing row yields a default value, but a failing statement must not: the db::Error has to
// pass through GetValueBySQL to the caller.
void tst_KivDataModule::valueBySqlErrorReachesCaller()
{
    QVERIFY_THROWS_EXCEPTION(db::Error, GetValueBySQL(&m_db->session, QStringLiteral("SELECT X FROM KIVT.NO_TABLE"),
                                                     {}, {}, 3));
}

// The effect depends on the widget's type. Text editors become read-only, the combo box and check
// box are disabled, the list stays enabled but turns grey, and a push button is left as it was.
void tst_KivDataModule::readOnlyStyle()
{
    QLineEdit edit;
    SetReadOnlyStyle(&edit);
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.palette().color(QPalette::Base), QColor(227, 227, 227));

    QPlainTextEdit memo;
    SetReadOnlyStyle(&memo);
    QVERIFY(memo.isReadOnly());

    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("shown")});
    // The second entry is made current before styling, so the tool tip check proves that the
    // current text is used and not the first entry.
    combo.setCurrentIndex(1);
    SetReadOnlyStyle(&combo);
    QVERIFY(!combo.isEnabled());
    QCOMPARE(combo.toolTip(), QStringLiteral("shown"));

    QCheckBox check;
    SetReadOnlyStyle(&check);
    QVERIFY(!check.isEnabled());

    QListWidget list;
    // Sets a hint beforehand so that its removal by the styling can be seen.
    list.setToolTip(QStringLiteral("hint"));
    SetReadOnlyStyle(&list);
    QVERIFY(list.isEnabled());
    QCOMPARE(list.toolTip(), QString());
    QCOMPARE(list.palette().color(QPalette::Base), QColor(227, 227, 227));

    QPushButton button(QStringLiteral("b"));
    const QPalette before = button.palette();
    SetReadOnlyStyle(&button);
    QVERIFY(button.isEnabled());
    QCOMPARE(button.palette(), before);
}

void tst_KivDataModule::closeButton()
{
    QPushButton button(QStringLiteral("Cancel"));
    SetCloseButton(&button);
    QCOMPARE(button.text(), QStringLiteral("Закрыть"));
    // Without the resource module the designed glyph stays.
    QVERIFY(button.icon().isNull());
}

// Answers are queued before the boxes are opened and are used up in order: ShowNotAllowed takes
// Ok, AskDeleteRecord takes No.
void tst_KivDataModule::messageBoxes()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("not allowed"));
    dialogs.answerMessage(win::DialogAnswer::No, QStringLiteral("delete?"));
    ShowNotAllowed(nullptr, QStringLiteral("not allowed"), QString());
    const int answer = AskDeleteRecord(nullptr, QStringLiteral("delete?"), QStringLiteral("Удаление"),
                                       win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion);
    QCOMPARE(answer, int(win::DialogAnswer::No));
    // Zero remaining and zero unexpected together mean that exactly the two scripted boxes were
    // shown.
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    const QList<win::MessageRequest> shown = dialogs.messages();
    QCOMPARE(shown.at(0).caption, QString());
    QCOMPARE(shown.at(0).buttons, QList<win::DialogAnswer>{win::DialogAnswer::Ok});
    QCOMPARE(shown.at(1).caption, QStringLiteral("Удаление"));
    QCOMPARE(shown.at(1).icon, win::MessageIcon::Question);
}

namespace {

// Records how often the AfterCreate hook ran and how many child objects existed at that moment.
class CountingDM : public TZavBaseDM
{
public:
    int afterCreateCalls = 0;
    // Starts at -1 so that a hook that did not run differs from one that found no children.
    int componentsAtAfterCreate = -1;

protected:
    void AfterCreate() override
    {
        ++afterCreateCalls;
        componentsAtAfterCreate = int(children().size());
    }
};

class BuiltDM : public CountingDM
{
public:
    // The component is made in the most derived constructor with the module as parent. The child
    // count is therefore 1 in the hook only if the hook runs after this body.
    BuiltDM() { new TOraStoredProc(this, QStringLiteral("ospOne")); }
};

} // namespace

void tst_KivDataModule::baseDataModule()
{
    auto dm = CreateDataModule<BuiltDM>();
    // AfterCreate runs once, after the derived constructor built the components.
    QCOMPARE(dm->afterCreateCalls, 1);
    QCOMPARE(dm->componentsAtAfterCreate, 1);
    QVERIFY(dm->Option());
    QVERIFY(dm->ComponentGroups());

    QStringList fired;
    dm->SetNotifyEvents([&](QObject *) { fired << QStringLiteral("first"); },
                        [&](QObject *) { fired << QStringLiteral("second"); });
    dm->FirstNotify()(nullptr);
    dm->SecondNotify()(nullptr);
    QCOMPARE(fired, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    auto held = std::make_shared<QObject>();
    std::weak_ptr<QObject> watch = held;
    // The move leaves the module with the sole strong reference, so the weak pointer must live
    // until dm.reset() and expire with it.
    dm->SetHeldInterface(std::move(held));
    QVERIFY(!watch.expired());
    dm.reset();
    QVERIFY(watch.expired());
}

void tst_KivDataModule::rubberArray_data()
{
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    // Only 1 counts as true: neither another non-zero number nor null does.
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("null") << QVariant() << false;
}

void tst_KivDataModule::rubberArray()
{
    QFETCH(QVariant, answer);
    QFETCH(bool, expected);
    Answers::instance().rubber = answer;
    QCOMPARE(dmKivDataModule()->IsRubberArray(&m_db->session, QStringLiteral("KIVT"), 17, 4), expected);
    // 17 and 4 differ, so swapped arguments would be noticed.
    QCOMPARE(Answers::instance().lastArgs.value(QStringLiteral("APARAM")).toInt(), 17);
    QCOMPARE(Answers::instance().lastArgs.value(QStringLiteral("AVER")).toInt(), 4);
    QCOMPARE(dmKivDataModule()->ospRubberArray->storedProcName(), QStringLiteral("KIVT.pck_Config.f_RubberArray"));
}

void tst_KivDataModule::fileData_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expectedFile");
    // The length is passed explicitly because of the zero byte in the middle: without it the array
    // would end after two bytes.
    QTest::newRow("data written") << 5 << QByteArray("\x01\x02\x00\x03\x04", 5);
    QTest::newRow("size 0 keeps the old file") << 0 << QByteArray("old");
    QTest::newRow("negative size keeps the old file") << -1 << QByteArray("old");
}

void tst_KivDataModule::fileData()
{
    QFETCH(int, size);
    QFETCH(QByteArray, expectedFile);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("file.bin"));
    QFile old(name);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Known content to start from, so an untouched file can be told from a rewritten or emptied
    // one.
    old.write("old");
    old.close();
    Answers::instance().fileSize = size;
    // The blob holds five bytes in all three rows, so it is the reported size, not the blob, that
    // decides whether the file is written.
    Answers::instance().fileData = QByteArray("\x01\x02\x00\x03\x04", 5);
    QCOMPARE(dmKivDataModule()->GetFileData(&m_db->session, QStringLiteral("KIVT"), 33, name), size);
    QCOMPARE(Answers::instance().lastArgs.value(QStringLiteral("AFILEID")).toInt(), 33);
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expectedFile);
}

void tst_KivDataModule::fileDataUnwritable()
{
    QTemporaryDir dir;
    // A positive size makes the module go on to write, and the missing folder then makes the file
    // impossible to create, which must surface as an Exception.
    Answers::instance().fileSize = 3;
    Answers::instance().fileData = QByteArray("abc");
    const QString name = dir.filePath(QStringLiteral("no-such-folder/file.bin"));
    QVERIFY_THROWS_EXCEPTION(Exception,
                             dmKivDataModule()->GetFileData(&m_db->session, QStringLiteral("KIVT"), 1, name));
}

void tst_KivDataModule::defineTT()
{
    QCOMPARE(dmKivDataModule()->DefineTT(&m_db->session, QStringLiteral("KIVT"), 3, 7), 307);
    QCOMPARE(dmKivDataModule()->ospDefineTT->storedProcName(), QStringLiteral("KIVT.pck_Terminal.f_DefineTT"));
}

void tst_KivDataModule::routinesRefuseBadCallers()
{
    TdmKivDataModule *dm = dmKivDataModule();
    // A null session raises as well, rather than being answered with false.
    QVERIFY_THROWS_EXCEPTION(Exception, dm->IsRubberArray(nullptr, QStringLiteral("KIVT"), 1, 1));
    // The schema becomes part of the routine's name: only an identifier passes.
    QVERIFY_THROWS_EXCEPTION(Exception, dm->DefineTT(&m_db->session, QStringLiteral("KIVT.X; --"), 1, 1));
    QVERIFY_THROWS_EXCEPTION(Exception, dm->DefineTT(&m_db->session, QString(), 1, 1));
}

// QTEST_MAIN supplies the application object that the widget tests need. The .moc include after it
// is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_KivDataModule)
#include "tst_kivdatamodule.moc"
