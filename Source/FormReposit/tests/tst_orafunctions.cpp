#include "support/testdatabase.h"

#include "uComExceptions.h"
#include "uComponentTag.h"
#include "uOraFunctions.h"
#include "uOraQuery.h"
#include "uOraStoredProc.h"

#include "scripteddialogs.h"

#include <QtTest/QTest>

class tst_OraFunctions : public QObject
{
    Q_OBJECT

private slots:
    void shemaName_data();
    void shemaName();
    void queriesGetTheSchema();
    void schemaMustBeAnIdentifier_data();
    void schemaMustBeAnIdentifier();
    void emptySchemaChangesNothing();
    void procedureWithoutPointNamesTheComponent();
    void sessionStaysWithinTheOwner();
};

void tst_OraFunctions::shemaName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::newRow("routine") << "OLD.PCK_CONFIG.F_X" << "NEW.PCK_CONFIG.F_X";
    QTest::newRow("package") << "OLD.PCK_CONFIG" << "NEW.PCK_CONFIG";
    QTest::newRow("leading point") << ".PCK_CONFIG" << "NEW.PCK_CONFIG";
    QTest::newRow("no point") << "PCK_CONFIG" << "";
}

void tst_OraFunctions::shemaName()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    try {
        fSetShemaName(name, QStringLiteral("NEW"));
        QCOMPARE(name, result);
    } catch (const Exception &e) {
        QVERIFY(result.isEmpty());
        QCOMPARE(e.message(),
                 QStringLiteral("uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"PCK_CONFIG\""));
    }
}

void tst_OraFunctions::queriesGetTheSchema()
{
    QObject form;
    auto *query = new TOraQuery(&form, QStringLiteral("qTerminals"));
    query->setSql(QStringLiteral("SELECT * FROM &shema.V_TERMINAL"));
    auto *tagged = new TOraQuery(&form, QStringLiteral("qOwn"));
    tagged->setSql(QStringLiteral("SELECT * FROM &shema.V_TERMINAL"));
    tagged->setMacro(QStringLiteral("shema"), QStringLiteral("KEEP"));
    SetComponentTag(tagged, 1);
    auto *proc = new TOraStoredProc(&form, QStringLiteral("spDefine"));
    proc->setStoredProcName(QStringLiteral("NEW.pck_Terminal.f_DefineTT"));

    fSetShema(&form, QStringLiteral("NEW"));
    QCOMPARE(query->findMacro(QStringLiteral("shema"))->value(), QStringLiteral("NEW"));
    QCOMPARE(tagged->findMacro(QStringLiteral("shema"))->value(), QStringLiteral("KEEP"));
    // Already in the schema: not prepared again (an unknown routine would fail here).
    QCOMPARE(proc->storedProcName(), QStringLiteral("NEW.pck_Terminal.f_DefineTT"));
    QVERIFY(!proc->isPrepared());
}

void tst_OraFunctions::schemaMustBeAnIdentifier_data()
{
    QTest::addColumn<QString>("schema");
    QTest::newRow("statement") << "KIV; DROP TABLE T";
    QTest::newRow("comment") << "KIV--";
    QTest::newRow("quote") << "KIV\"X";
    QTest::newRow("blank inside") << "KIV X";
}

void tst_OraFunctions::schemaMustBeAnIdentifier()
{
    QFETCH(QString, schema);
    QObject form;
    auto *query = new TOraQuery(&form, QStringLiteral("qTerminals"));
    query->setSql(QStringLiteral("SELECT * FROM &shema.V_TERMINAL"));
    query->setMacro(QStringLiteral("shema"), QStringLiteral("KIV"));
    QVERIFY_THROWS_EXCEPTION(Exception, fSetShema(&form, schema));
    QVERIFY_THROWS_EXCEPTION(Exception, fSetShemaOfComponent(query, schema));
    QCOMPARE(query->findMacro(QStringLiteral("shema"))->value(), QStringLiteral("KIV"));
}

void tst_OraFunctions::emptySchemaChangesNothing()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Schema is not define"));
    QObject form;
    auto *query = new TOraQuery(&form, QStringLiteral("qTerminals"));
    query->setSql(QStringLiteral("SELECT * FROM &shema.V_TERMINAL"));
    query->setMacro(QStringLiteral("shema"), QStringLiteral("KIV"));
    fSetShema(&form, QString());
    QCOMPARE(query->findMacro(QStringLiteral("shema"))->value(), QStringLiteral("KIV"));
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_OraFunctions::procedureWithoutPointNamesTheComponent()
{
    QObject form;
    auto *proc = new TOraStoredProc(&form, QStringLiteral("spBad"));
    proc->setStoredProcName(QStringLiteral("F_NOPACKAGE"));
    try {
        fSetShema(&form, QStringLiteral("NEW"));
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("spBad: uOraFunctions.fSetShemaName: ")),
                 qPrintable(e.message()));
    }
}

void tst_OraFunctions::sessionStaysWithinTheOwner()
{
    TestDatabase database;
    QObject form;
    auto *own = new TOraQuery(&form, QStringLiteral("qOwn"));
    auto *panel = new QObject(&form);
    auto *nested = new TOraQuery(panel, QStringLiteral("qNested"));
    auto *frame = new QObject(panel);
    SetComponentOwner(frame);
    auto *frameQuery = new TOraQuery(frame, QStringLiteral("qFrame"));

    fSetSession(&form, &database.session);
    QCOMPARE(own->session(), &database.session);
    QCOMPARE(nested->session(), &database.session);
    QCOMPARE(frameQuery->session(), nullptr);
}

QTEST_MAIN(tst_OraFunctions)
#include "tst_orafunctions.moc"
