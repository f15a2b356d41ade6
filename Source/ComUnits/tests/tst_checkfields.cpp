#include "field.h"
#include "query.h"
#include "session.h"
#include "systemfolders.h"
#include "testserver.h"
#include "uComFunctions.h"
#include "uDSFiltrate.h"
#include "uItemID.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Record marks in the check field "RCHECK", their record in TEMP_SELECT_PACK, the
// filters that select marked records, and marking from an identity list.
class tst_CheckFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markString_data();
    void markString();
    void markBoolean_data() { kivtest::addEngineRows(); }
    void markBoolean();
    void checkFilter_data() { kivtest::addEngineRows(); }
    void checkFilter();
    void filtrateRestores_data() { kivtest::addEngineRows(); }
    void filtrateRestores();
    void oldRcheckValue_data() { kivtest::addEngineRows(); }
    void oldRcheckValue();
    void assignFromList_data() { kivtest::addEngineRows(); }
    void assignFromList();

private:
    std::unique_ptr<db::Query> list(db::Session &session, db::FieldType checkType) const;
    int storedLines(db::Session &session) const;
    QTemporaryDir m_folder;
};

void tst_CheckFields::initTestCase()
{
    // The program folder holds Settings.ini and the stand-in forms library.
    QVERIFY(QFile::copy(QStringLiteral(FAKE_GRIDDIALOGS_DIR "/GridDialogs.so"), m_folder.filePath(QStringLiteral("GridDialogs.so"))));
    win::setProgramFolder(m_folder.path());
}

std::unique_ptr<db::Query> tst_CheckFields::list(db::Session &session, db::FieldType checkType) const
{
    auto query = std::make_unique<db::Query>(&session);
    query->setName(QStringLiteral("qList"));
    query->setSql(QStringLiteral("SELECT ID, ROWID_QUERY FROM (SELECT 1 AS ID, 'r1' AS ROWID_QUERY FROM DUAL"
                                 " UNION ALL SELECT 2, 'r2' FROM DUAL UNION ALL SELECT 2, 'r3' FROM DUAL"
                                 " UNION ALL SELECT 3, 'r4' FROM DUAL) T ORDER BY ROWID_QUERY"));
    query->setMacro(QStringLiteral("GUID_SERVICE"), QStringLiteral("SRV1"), false);
    query->addClientField(QStringLiteral("RCHECK"), checkType, checkType == db::FieldType::String ? 1 : 0);
    query->open();
    db::Field *check = query->fieldByName(QStringLiteral("RCHECK"));
    for (query->first(); !query->isEof(); query->next()) {
        query->edit();
        check->setValue(checkType == db::FieldType::String ? QVariant(QStringLiteral("-")) : QVariant(false));
        query->post();
    }
    query->first();
    return query;
}

int tst_CheckFields::storedLines(db::Session &session) const
{
    return session.singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.T_ORDER_LINES_REPORT")).toInt();
}

void tst_CheckFields::markString_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("storeSelect");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + ":recorded")) << engine << true;
        QTest::newRow(qPrintable(engine + ":not recorded")) << engine << false;
    }
}

void tst_CheckFields::markString()
{
    QFETCH(QString, engine);
    QFETCH(bool, storeSelect);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setStoreSelect(storeSelect);
    auto query = list(*session, db::FieldType::String);
    db::Field *check = query->fieldByName(QStringLiteral("RCHECK"));

    QVERIFY(!fGetCheckFldValue(check));
    fSetCheckFldValue(check, true);
    QCOMPARE(check->asString(), QStringLiteral("+"));
    QCOMPARE(query->state(), db::DataSetState::Browse);
    QCOMPARE(storedLines(*session), storeSelect ? 1 : 0);
    // Marking a marked record changes nothing and calls nothing.
    fSetCheckFldValue(check, true);
    QCOMPARE(storedLines(*session), storeSelect ? 1 : 0);
    fSetCheckFldValue(check, false);
    QCOMPARE(check->asString(), QStringLiteral("-"));
    QCOMPARE(storedLines(*session), 0);
    setStoreSelect(true);
}

void tst_CheckFields::markBoolean()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setStoreSelect(false);
    auto query = list(*session, db::FieldType::Boolean);
    db::Field *check = query->fieldByName(QStringLiteral("RCHECK"));
    fSetCheckFldValue(check, false);
    QCOMPARE(check->value(), QVariant(false));
    fSetCheckFldValue(check, true);
    QVERIFY(fGetCheckFldValue(check));
    query->edit();
    fSetCheckFldValue(check, false);
    // In edit state the value is stored without posting.
    QCOMPARE(query->state(), db::DataSetState::Edit);
    QCOMPARE(check->value(), QVariant(false));
    query->post();
    setStoreSelect(true);
}

void tst_CheckFields::checkFilter()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    auto strings = list(*session, db::FieldType::String);
    QCOMPARE(GetCheckFilter(strings->fieldByName(QStringLiteral("rcheck"))), QStringLiteral("RCHECK='+'"));
    auto booleans = list(*session, db::FieldType::Boolean);
    QCOMPARE(GetCheckFilter(booleans->fieldByName(QStringLiteral("RCHECK"))), QStringLiteral("RCHECK= 1"));
    QCOMPARE(AddLocFilter(QStringLiteral("  "), QStringLiteral("A=1")), QStringLiteral("A=1"));
    QCOMPARE(AddLocFilter(QStringLiteral("B=2"), QStringLiteral("A=1")), QStringLiteral("B=2 AND A=1"));
}

void tst_CheckFields::filtrateRestores()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setStoreSelect(false);
    auto query = list(*session, db::FieldType::String);
    query->setFilter(QStringLiteral("id = 2"));
    fSetCheckFldValue(query->fieldByName(QStringLiteral("RCHECK")), true);
    {
        TRcheckFiltrate marked(query.get());
        QVERIFY(marked.RcheckFiltrate());
        QCOMPARE(query->recordCount(), 1);
        QVERIFY(marked.GetISActiveFilter());
        QVERIFY(marked.GetFilterChange());
    }
    // Freed without taking it back: the data set is unfiltered again, its old text upper-cased.
    QVERIFY(!query->isFiltered());
    QCOMPARE(query->filter(), QStringLiteral("ID = 2"));
    QCOMPARE(query->recordCount(), 4);

    query->setFiltered(true);
    TDSFiltrate added(query.get(), QStringLiteral("ROWID_QUERY = 'r3'"));
    added.Filtrate();
    QCOMPARE(query->recordCount(), 1);
    added.ReturnFilter();
    QVERIFY(query->isFiltered());
    QCOMPARE(query->recordCount(), 2);
    setStoreSelect(true);
}

void tst_CheckFields::oldRcheckValue()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    auto query = list(*session, db::FieldType::String);
    query->setFilter(QStringLiteral("ID > 0 AND RCHECK = '+'"));
    QCOMPARE(TRcheckFiltrate(query.get()).GetOldRcheckFilterValue(), QStringLiteral("+"));
    query->setFilter(QStringLiteral("ID > 0"));
    QCOMPARE(TRcheckFiltrate(query.get()).GetOldRcheckFilterValue(), QString());
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, TDSFiltrate(nullptr));
}

void tst_CheckFields::assignFromList()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setStoreSelect(false);
    auto query = list(*session, db::FieldType::String);
    query->setRecNo(4);
    TDBItemList keys(QStringLiteral("2,2,3"));
    RcheckAssign(query.get(), &keys, QStringLiteral("ID"), false, nullptr);
    QStringList marks;
    for (query->first(); !query->isEof(); query->next())
        marks << query->fieldByName(QStringLiteral("RCHECK"))->asString();
    // The repeated key marks one record, not two; without All only the first match.
    QCOMPARE(marks, (QStringList{"-", "+", "-", "+"}));

    TDBItemList again(QStringLiteral("2"));
    query->setRecNo(1);
    RcheckAssign(query.get(), &again, QStringLiteral("ID"), true, nullptr);
    marks.clear();
    for (query->first(); !query->isEof(); query->next())
        marks << query->fieldByName(QStringLiteral("RCHECK"))->asString();
    QCOMPARE(marks, (QStringList{"-", "+", "+", "+"}));
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, RcheckAssign(query.get(), &again, QStringLiteral("NOPE"), true, nullptr));
    setStoreSelect(true);
}

QTEST_MAIN(tst_CheckFields)
#include "tst_checkfields.moc"
