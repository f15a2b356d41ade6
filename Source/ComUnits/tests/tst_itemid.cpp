#include "datasource.h"
#include "field.h"
#include "moduleloader.h"
#include "query.h"
#include "session.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "testserver.h"
#include "uComFunctions.h"
#include "uItemID.h"

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// Record identities: captions, list texts for SQL parameters, and the loaders, which
// open the shared forms library's progress window (a stand-in library here).
class tst_ItemID : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captions();
    void captionStr_data();
    void captionStr();
    void fromText_data();
    void fromText();
    void badIdText();
    void addRefusesEqualKeys_data();
    void addRefusesEqualKeys();
    void idList();
    void paramLists();
    void paramListErrors_data();
    void paramListErrors();
    void getIdErrors_data();
    void getIdErrors();
    void assignIds();
    void nonArrayKeysAreReported();
    void indexOfName();
    void loadFromDataSet_data();
    void loadFromDataSet();
    void cancelledLoad_data() { kivtest::addEngineRows(); }
    void cancelledLoad();
    void loadWithoutLibrary();
    void loadGroup_data() { kivtest::addEngineRows(); }
    void loadGroup();

private:
    QStringList *fakeLog() const;
    std::unique_ptr<db::Query> numbers(db::Session &session, const QString &values) const;
};

static std::unique_ptr<TDBItem> idAndName(const db::DataSet &fields)
{
    return std::make_unique<TDBItem>(QVariant(QVariantList{fields.value(QStringLiteral("A")),
                                                           fields.value(QStringLiteral("N"))}),
                                     fields.value(QStringLiteral("N")).toString());
}

void tst_ItemID::initTestCase()
{
    win::setProgramFolder(QStringLiteral(FAKE_GRIDDIALOGS_DIR));
}

QStringList *tst_ItemID::fakeLog() const
{
    auto &loader = win::ModuleLoader::instance();
    const auto module = loader.load(QStringLiteral("GridDialogs.dll"));
    auto log = reinterpret_cast<QStringList *(*)()>(loader.resolve(module, "FakeGridDialogs_log"));
    return log ? log() : nullptr;
}

std::unique_ptr<db::Query> tst_ItemID::numbers(db::Session &session, const QString &values) const
{
    // Rows of A and N from a list of "a:n" pairs, in that order.
    QStringList selects;
    int order = 0;
    for (const QString &pair : values.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        selects << QStringLiteral("SELECT %1 AS O, %2 AS A, '%3' AS N FROM DUAL").arg(order++).arg(parts.at(0), parts.at(1));
    }
    if (selects.isEmpty())
        selects << QStringLiteral("SELECT 0 AS O, 0 AS A, 'x' AS N FROM DUAL WHERE 1 = 0");
    auto query = std::make_unique<db::Query>(&session);
    query->setSql(QStringLiteral("SELECT A, N FROM (") + selects.join(QStringLiteral(" UNION ALL "))
                  + QStringLiteral(") T ORDER BY O"));
    query->open();
    return query;
}

void tst_ItemID::captions()
{
    TDBItem shop(5, QStringLiteral("Shop"));
    QCOMPARE(shop.GetCaption(), QStringLiteral("[5] Shop"));
    TDBItem copy(&shop);
    QCOMPARE(copy.GetCaption(), QStringLiteral("Shop"));
    copy.Assign(&shop);
    QCOMPARE(copy.GetCaption(), QStringLiteral("[5] Shop"));
    TDBItem none;
    QVERIFY(none.isEmpty());
    QCOMPARE(none.GetID(), -1.0);
    TDBItem explicitCaption(QVariant(QVariantList{1}), QStringLiteral("n"), QStringLiteral("Своя"));
    QCOMPARE(explicitCaption.GetCaption(), QStringLiteral("Своя"));
}

void tst_ItemID::captionStr_data()
{
    QTest::addColumn<QVariant>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two keys") << QVariant(QVariantList{5, QStringLiteral("A")}) << "[5 A ] Shop";
    QTest::newRow("one key") << QVariant(QVariantList{7}) << "[7 ] Shop";
    QTest::newRow("no keys") << QVariant(QVariantList{}) << "[] Shop";
}

void tst_ItemID::captionStr()
{
    QFETCH(QVariant, keys);
    QFETCH(QString, expected);
    const TDBItem item(keys, QStringLiteral("Shop"));
    QCOMPARE(item.GetCaptionStr(), expected);
}

void tst_ItemID::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("all in any case") << "вСе" << true << QList<int>();
    QTest::newRow("ids") << "3, 7,12" << false << QList<int>{3, 7, 12};
    QTest::newRow("empty") << "" << false << QList<int>();
}

void tst_ItemID::fromText()
{
    QFETCH(QString, text);
    QFETCH(bool, all);
    QFETCH(QList<int>, ids);
    const TDBItemList list(text);
    QCOMPARE(list.isAll(), all);
    QList<int> read;
    for (int i = 0; i < list.GetCount(); ++i)
        read << int(list.GetItems(i)->GetID());
    QCOMPARE(read, ids);
    QCOMPARE(list.GetAllStr(), QStringLiteral("Все"));
}

void tst_ItemID::badIdText()
{
    QVERIFY_THROWS_EXCEPTION(EConvertError, TDBItemList(QStringLiteral("3,x")));
}

void tst_ItemID::addRefusesEqualKeys_data()
{
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<int>("count");
    QTest::newRow("same keys") << QVariant(QVariantList{1, "A"}) << QVariant(QVariantList{1, "A"}) << 1;
    QTest::newRow("second key differs") << QVariant(QVariantList{1, "A"}) << QVariant(QVariantList{1, "B"}) << 2;
    QTest::newRow("listed empty keys match all") << QVariant(QVariantList{}) << QVariant(QVariantList{2}) << 1;
}

void tst_ItemID::addRefusesEqualKeys()
{
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(int, count);
    TDBItemList list;
    QCOMPARE(list.Add(new TDBItem(first)), 0);
    auto candidate = std::make_unique<TDBItem>(second);
    const int index = list.Add(candidate.get());
    if (index >= 0) {
        QCOMPARE(candidate->list(), &list);
        candidate.release();
    } else {
        QCOMPARE(candidate->list(), nullptr);
    }
    QCOMPARE(list.GetCount(), count);
}

void tst_ItemID::idList()
{
    // Whatever the user's decimal separator, SQL gets a point.
    QLocale::setDefault(QLocale(QLocale::German));
    TDBItemList list;
    for (double id : {1.0, 2.5, 10.0})
        list.Add(new TDBItem(id, QString()));
    QCOMPARE(list.GetsIDList(), QStringLiteral("1,2.5,10"));
    QCOMPARE(list.GetItems(1)->GetCaption(), QStringLiteral("[2,5] "));
    QLocale::setDefault(QLocale::c());
    QCOMPARE(list.GetVarIDList().toList(), (QVariantList{1, 2, 10}));
    QCOMPARE(TDBItemList().GetVarIDList().toList(), QVariantList());
    QCOMPARE(TDBItemList().GetsIDList(), QString());
    QCOMPARE(list.GetItemsStr(), QStringLiteral("[1 ] ; [2.5 ] ; [10 ] ; "));
}

void tst_ItemID::paramLists()
{
    TDBItemList list;
    list.Add(new TDBItem(QVariant(QVariantList{1, QStringLiteral("x")})));
    list.Add(new TDBItem(QVariant(QVariantList{2.5, QStringLiteral("y")})));
    QCOMPARE(list.GetsParamList(TIntArray{0, 1}), QStringLiteral("[1,x],[2.5,y]"));
    QCOMPARE(list.GetsParamList(TIntArray{1}), QStringLiteral("[x],[y]"));
    QCOMPARE(list.GetsParamList(TIntArray{}), QStringLiteral("[],[]"));
    QCOMPARE(list.GetsParamList(1), QStringLiteral("x,y"));
    QCOMPARE(list.GetsParamList(0), QStringLiteral("1,2.5"));
    QCOMPARE(TDBItemList().GetsParamList(0), QString());
}

void tst_ItemID::paramListErrors_data()
{
    QTest::addColumn<bool>("several");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("index above") << false << 2 << "TDBItemList.GetsParamList: Incorrect index ind = 2\r\n";
    QTest::newRow("index below") << false << -1 << "TDBItemList.GetsParamList: Incorrect index ind = -1\r\n";
    QTest::newRow("one of several")
        << true << 5 << "TDBItemList.GetsParamList.ConcatParamOfItem: Incorrect index[1] = 5\r\n";
}

void tst_ItemID::paramListErrors()
{
    QFETCH(bool, several);
    QFETCH(int, index);
    QFETCH(QString, message);
    TDBItemList list;
    list.Add(new TDBItem(QVariant(QVariantList{1, QStringLiteral("x")})));
    try {
        if (several)
            list.GetsParamList(TIntArray{0, index});
        else
            list.GetsParamList(index);
        QFAIL("no assertion");
    } catch (const EAssertionFailed &e) {
        QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
    }
}

void tst_ItemID::getIdErrors_data()
{
    QTest::addColumn<QVariant>("keys");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QVariant() << "TDBItem.GetID: \rVarIsEmpty";
    QTest::newRow("no array") << QVariant(5) << "TDBItem.GetID: Param is not array";
    QTest::newRow("no elements") << QVariant(QVariantList{}) << "TDBItem.GetID: no elements in array";
}

void tst_ItemID::getIdErrors()
{
    QFETCH(QVariant, keys);
    QFETCH(QString, message);
    win::ScriptedDialogs dialogs;
    if (keys.typeId() != QMetaType::QVariantList)
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("mas is not an array"));
    const TDBItem item(keys);
    try {
        item.GetID();
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), message);
    }
}

void tst_ItemID::assignIds()
{
    TDBItemList list(QStringLiteral("все"));
    list.names() << QStringLiteral("ID");
    list.Assign(QVariant(QVariantList{4, QVariant(), 4, 9}));
    QCOMPARE(list.GetsIDList(), QStringLiteral("4,9"));
    QVERIFY(!list.isAll());
    QVERIFY(list.names().isEmpty());

    TDBItemList copy;
    list.names() << QStringLiteral("ID") << QStringLiteral("NAME");
    copy.Assign(list);
    QCOMPARE(copy.GetsIDList(), QStringLiteral("4,9"));
    QCOMPARE(copy.names(), list.names());
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, list.Assign(QVariant(5)));
}

void tst_ItemID::nonArrayKeysAreReported()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("TDBItem.Create(const mas: Variant): \r mas is not an array"));
    const TDBItem item(QVariant(QStringLiteral("key")), QStringLiteral("n"));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(item.keys(), QVariant(QStringLiteral("key")));
}

void tst_ItemID::indexOfName()
{
    TDBItem free(1, QString());
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, free.GetIndexOfName(QStringLiteral("ID")));
    TDBItemList list;
    list.names() << QStringLiteral("ID") << QStringLiteral("NAME");
    list.Add(new TDBItem(1, QString()));
    QCOMPARE(list.GetItems(0)->GetIndexOfName(QStringLiteral("name")), 1);
    QCOMPARE(list.GetItems(0)->GetIndexOfName(QStringLiteral("CODE")), -1);
}

void tst_ItemID::loadFromDataSet_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("unique");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("names");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + ":unique A")) << engine << "1:a,1:b,2:c" << "A" << 2
                                                        << QStringList{"a", "c"};
        QTest::newRow(qPrintable(engine + ":every row")) << engine << "1:a,1:b,2:c" << "" << 3
                                                          << QStringList{"a", "b", "c"};
        QTest::newRow(qPrintable(engine + ":empty")) << engine << "" << "A" << 1 << QStringList();
    }
}

void tst_ItemID::loadFromDataSet()
{
    QFETCH(QString, engine);
    QFETCH(QString, rows);
    QFETCH(QString, unique);
    QFETCH(int, start);
    QFETCH(QStringList, names);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    auto query = numbers(*session, rows);
    if (!query->isEmpty())
        query->setRecNo(start);

    TDBItemList list;
    list.Add(new TDBItem(99, QStringLiteral("kept")));
    fakeLog()->clear();
    list.DBItemsOfDataSet(query.get(), idAndName, unique);

    QStringList loaded;
    for (int i = 1; i < list.GetCount(); ++i)
        loaded << list.GetItems(i)->name();
    QCOMPARE(loaded, names);
    QCOMPARE(list.GetItems(0)->name(), QStringLiteral("kept"));
    QCOMPARE(list.GetItems(list.GetCount() - 1)->list(), &list);
    if (!query->isEmpty())
        QCOMPARE(query->recNo(), start);
    QVERIFY(!query->controlsDisabled());
    const QStringList log = *fakeLog();
    QCOMPARE(log.first(), QStringLiteral("open Загрузка|Загрузка данных...|0|5"));
    QCOMPARE(log.at(log.size() - 2), QStringLiteral("reset Подсчет данных %1").arg(list.GetCount()));
    QCOMPARE(log.last(), QStringLiteral("closed"));
}

void tst_ItemID::cancelledLoad()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    QStringList pairs;
    for (int i = 0; i < 250; ++i)
        pairs << QStringLiteral("%1:n%1").arg(i);
    auto query = numbers(*session, pairs.join(QLatin1Char(',')));
    query->setRecNo(7);
    fakeLog()->clear();
    auto &loader = win::ModuleLoader::instance();
    auto cancelAfter = reinterpret_cast<void (*)(int)>(
        loader.resolve(loader.load(QStringLiteral("GridDialogs.dll")), "FakeGridDialogs_cancelAfter"));
    cancelAfter(2);

    TDBItemList list;
    try {
        list.DBItemsOfDataSet(query.get(), idAndName);
        QFAIL("no user break");
    } catch (const std::exception &e) {
        QVERIFY(fIsUserBreak(e));
    }
    cancelAfter(-1);
    // Esc after the second step of 100 records: 200 items, the data set back in place.
    QCOMPARE(list.GetCount(), 200);
    QCOMPARE(query->recNo(), 7);
    QVERIFY(!query->controlsDisabled());
    QCOMPARE(fakeLog()->last(), QStringLiteral("closed"));
}

void tst_ItemID::loadWithoutLibrary()
{
    QTemporaryDir empty;
    win::setProgramFolder(empty.path());
    TDBItemList list;
    try {
        list.DBItemsOfDataSet(nullptr, idAndName);
        QFAIL("no assertion");
    } catch (const EAssertionFailed &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("TDBItem.DBItemOfDataSet: AInDataSet = nil")));
    }
    win::setProgramFolder(QStringLiteral(FAKE_GRIDDIALOGS_DIR));
}

void tst_ItemID::loadGroup()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    auto master = numbers(*session, QStringLiteral("1:m1,2:m2,3:m3"));
    master->setRecNo(2);
    db::DataSource masterSource(master.get());
    db::Query detail(session.get());
    detail.setSql(QStringLiteral("SELECT A, N FROM (SELECT 1 AS A, 'x' AS N FROM DUAL UNION ALL SELECT 1, 'y' FROM DUAL"
                                 " UNION ALL SELECT 2, 'x' FROM DUAL UNION ALL SELECT 3, 'z' FROM DUAL) T"
                                 " WHERE A = :A ORDER BY N"));
    detail.setMasterSource(&masterSource);
    detail.open();
    detail.refreshParamsFromMaster();
    QCOMPARE(detail.value(QStringLiteral("N")).toString(), QStringLiteral("x"));

    TDBItemList list;
    list.DBItemsOfGroup(master.get(), &detail, idAndName, QStringLiteral("N"));
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItems(i)->name();
    // Every detail record of every master record, each name once.
    QCOMPARE(names, (QStringList{"x", "y", "z"}));
    QCOMPARE(master->recNo(), 2);
    QCOMPARE(list.currentItem()->name(), QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, list.DBItemsOfGroup(master.get(), nullptr, idAndName, QString()));
}

QTEST_MAIN(tst_ItemID)
#include "tst_itemid.moc"
