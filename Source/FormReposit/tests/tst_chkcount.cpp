#include "support/testdatabase.h"

#include "uChkCount.h"
#include "uComExceptions.h"

#include "datasource.h"
#include "query.h"

#include <QtWidgets/QLabel>
#include <QtTest/QTest>

class tst_ChkCount : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstDataSetIsActive();
    void onlyTheActiveDataSetReports();
    void activateWithoutWatcherKeepsTheActive();
    void statusControl_data();
    void statusControl();
    void callbackRequired();

private:
    std::unique_ptr<db::Query> makeQuery(const QString &sql);
    QWidget *gridOf(db::DataSet *ds) { return m_grids.value(ds); }

    std::unique_ptr<TestDatabase> m_db;
    QHash<db::DataSet *, QWidget *> m_grids;
    QList<db::DataSet *> m_updates;
};

void tst_ChkCount::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->session.execute(QStringLiteral("CREATE TABLE KIVT.T_A (ID INTEGER)"));
    for (int i = 1; i <= 3; ++i)
        m_db->session.execute(QStringLiteral("INSERT INTO KIVT.T_A (ID) VALUES (%1)").arg(i));
    m_updates.clear();
    m_grids.clear();
}

void tst_ChkCount::cleanup()
{
    m_db.reset();
}

std::unique_ptr<db::Query> tst_ChkCount::makeQuery(const QString &sql)
{
    auto query = std::make_unique<db::Query>(&m_db->session);
    query->setSql(sql);
    return query;
}

void tst_ChkCount::firstDataSetIsActive()
{
    auto a = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    auto b = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    TChkStateList list([this](db::DataSet *ds) { return gridOf(ds); });
    list.SetOnUpdate([this](db::DataSet *ds, int count) {
        QCOMPARE(count, 0);
        m_updates << ds;
    });
    list.AddDataSet(a.get());
    QCOMPARE(m_updates, QList<db::DataSet *>{a.get()});
    list.AddDataSet(b.get());
    QCOMPARE(list.ActiveItem()->DataSet(), a.get());
    QCOMPARE(m_updates.size(), 1);
    QCOMPARE(list.IndexOfDataSet(b.get()), 1);
}

void tst_ChkCount::onlyTheActiveDataSetReports()
{
    auto a = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    auto b = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    int previousScrolls = 0;
    b->setAfterScroll([&](db::DataSet &) { ++previousScrolls; });
    TChkStateList list([this](db::DataSet *ds) { return gridOf(ds); });
    list.SetOnUpdate([this](db::DataSet *ds, int) { m_updates << ds; });
    list.AddDataSet(a.get());
    list.AddDataSet(b.get());
    m_updates.clear();

    b->open();
    b->next();
    QVERIFY(previousScrolls > 0);
    QVERIFY(m_updates.isEmpty());

    a->open();
    a->next();
    QVERIFY(!m_updates.isEmpty());
    QVERIFY(!m_updates.contains(b.get()));
}

void tst_ChkCount::activateWithoutWatcherKeepsTheActive()
{
    auto a = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    auto other = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    TChkStateList list([this](db::DataSet *ds) { return gridOf(ds); });
    list.AddDataSet(a.get());
    list.Activate(other.get());
    QCOMPARE(list.ActiveItem()->DataSet(), a.get());
}

void tst_ChkCount::statusControl_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("detailGrid");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("single") << false << false << "3 записей" << "Терминалы";
    QTest::newRow("master and detail") << true << true << "3 (1)" << "Терминалы (Модели)";
    QTest::newRow("detail without grid") << true << false << "3 (1)" << "Терминалы ('')";
}

void tst_ChkCount::statusControl()
{
    QFETCH(bool, detail);
    QFETCH(bool, detailGrid);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    auto master = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A"));
    db::DataSource masterSource(master.get());
    auto child = makeQuery(QStringLiteral("SELECT ID FROM KIVT.T_A WHERE ID = 2"));
    child->setMasterSource(&masterSource);
    QWidget masterGrid;
    masterGrid.setToolTip(QStringLiteral("Терминалы"));
    QWidget childGrid;
    childGrid.setToolTip(QStringLiteral("Модели"));
    m_grids.insert(master.get(), &masterGrid);
    if (detailGrid)
        m_grids.insert(child.get(), &childGrid);
    QLabel status;

    TChkStateList list([this](db::DataSet *ds) { return gridOf(ds); });
    list.StatusControl = &status;
    list.SingleFormat = QStringLiteral("%d записей");
    list.MasterDetailFormat = QStringLiteral("%d (%d)");
    master->open();
    child->open();
    list.AddDataSet(detail ? child.get() : master.get());
    QCOMPARE(status.text(), text);
    QCOMPARE(status.toolTip(), hint);
}

void tst_ChkCount::callbackRequired()
{
    try {
        TChkStateList list(nullptr);
        QFAIL("no error");
    } catch (const EAssertionFailed &e) {
        QCOMPARE(e.message(), QStringLiteral("pEvent=nil"));
    }
}

QTEST_MAIN(tst_ChkCount)
#include "tst_chkcount.moc"
