#include "support/testdatabase.h"

#include "uComExceptions.h"
#include "uTDBGridInterface_IMPL.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"

#include "datasource.h"
#include "field.h"
#include "query.h"

#include <QtWidgets/QLabel>
#include <QtTest/QTest>

class tst_DBGridIntObj : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyDataGrids();
    void gridWithoutDataSource();
    void closedDataSetFindsFieldsByName();
    void checkValueRoundTrip();
    void changeEvents_data();
    void changeEvents();
    void childControlsHiddenWhileScrolling();
    void stretchColumn_data();
    void stretchColumn();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<db::DataSource> m_source;
    std::unique_ptr<TPlusDBGrid> m_grid;
};

void tst_DBGridIntObj::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->session.execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    m_db->session.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (1, 'A')"));
    m_query = std::make_unique<db::Query>(&m_db->session);
    m_query->setSql(QStringLiteral("SELECT ID, NAME FROM KIVT.T_ITEM"));
    m_query->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(m_query.get());
    m_grid = std::make_unique<TPlusDBGrid>();
}

void tst_DBGridIntObj::cleanup()
{
    m_grid.reset();
    m_source.reset();
    m_query.reset();
    m_db.reset();
}

void tst_DBGridIntObj::onlyDataGrids()
{
    QWidget plain;
    QVERIFY(!TDBGridIntObj::IsDataGrid(&plain));
    QVERIFY_THROWS_EXCEPTION(Exception, TDBGridIntObj obj(&plain));
    TDBGridIntObj obj(m_grid.get());
    QCOMPARE(obj.GetGrid(), m_grid.get());
    QVERIFY(qobject_cast<IDBGrid *>(&obj));
}

void tst_DBGridIntObj::gridWithoutDataSource()
{
    TDBGridIntObj obj(m_grid.get());
    QCOMPARE(obj.GetDataSource(), nullptr);
    QCOMPARE(obj.GetDataSet(), nullptr);
    obj.SetCheckFieldName(QStringLiteral("RCHECK"));
    QVERIFY(!obj.GetCheckValue());
    obj.SetCheckValue(true);
    QVERIFY(!obj.IsCheckFieldVisible());
    QCOMPARE(obj.GetColumnField(0), nullptr);
}

void tst_DBGridIntObj::closedDataSetFindsFieldsByName()
{
    m_query->open();
    m_grid->setDataSource(m_source.get());
    m_grid->clearColumns();
    m_grid->addColumn(QStringLiteral("NAME"));
    m_grid->addColumn(QStringLiteral("MISSING"));
    TDBGridIntObj obj(m_grid.get());
    m_query->close();
    QVERIFY(obj.GetColumnField(0));
    QCOMPARE(obj.GetColumnField(0)->fieldName(), QStringLiteral("NAME"));
    QCOMPARE(obj.GetColumnField(1), nullptr);
    QCOMPARE(obj.GetColumnCount(), 2);
}

void tst_DBGridIntObj::checkValueRoundTrip()
{
    m_query->open();
    m_grid->setDataSource(m_source.get());
    TDBGridIntObj obj(m_grid.get());
    obj.SetCheckFieldName(QStringLiteral("RCHECK"));
    QVERIFY(obj.IsCheckFieldVisible());
    QVERIFY(!obj.GetCheckValue());
    obj.SetCheckValue(true);
    QVERIFY(obj.GetCheckValue());
    QCOMPARE(m_query->state(), db::DataSetState::Browse);
    obj.SetCheckFieldName(QStringLiteral("NOFIELD"));
    QVERIFY(!obj.IsCheckFieldVisible());
    QVERIFY_THROWS_EXCEPTION(std::exception, obj.GetCheckValue());
}

void tst_DBGridIntObj::changeEvents_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("same data set: no event, still written") << 0 << QStringList{};
    QTest::newRow("another data set") << 1 << QStringList{"dataset"};
    QTest::newRow("no data source") << 2 << QStringList{"source:null", "dataset:null"};
}

void tst_DBGridIntObj::changeEvents()
{
    QFETCH(int, step);
    QFETCH(QStringList, events);
    m_grid->setDataSource(m_source.get());
    TDBGridIntObj obj(m_grid.get());
    QStringList seen;
    obj.SetOnChangeDataSet([&](IDBGrid *, db::DataSet *ds) { seen << (ds ? "dataset" : "dataset:null"); });
    obj.SetOnChangeDataSource([&](IDBGrid *, db::DataSource *s) { seen << (s ? "source" : "source:null"); });
    db::Query other(&m_db->session);
    switch (step) {
    case 0:
        m_source->setDataSet(nullptr);
        obj.SetDataSet(m_query.get());
        QCOMPARE(m_source->dataSet(), m_query.get());
        break;
    case 1:
        obj.SetDataSet(&other);
        QCOMPARE(obj.GetDataSet(), &other);
        m_source->setDataSet(nullptr);
        break;
    default:
        obj.SetDataSource(nullptr);
        QCOMPARE(obj.GetDataSource(), m_source.get()); // remembered from construction
        QCOMPARE(obj.GetDataSet(), nullptr);
        break;
    }
    QCOMPARE(seen, events);
}

void tst_DBGridIntObj::childControlsHiddenWhileScrolling()
{
    TDBGridIntObj obj(m_grid.get());
    m_grid->show();
    auto *indicator = new QLabel(QStringLiteral("F"), m_grid.get());
    indicator->setObjectName(QStringLiteral("indicator"));
    indicator->show();
    auto *hidden = new QLabel(QStringLiteral("H"), m_grid.get());
    hidden->setObjectName(QStringLiteral("hidden"));
    hidden->hide();

    obj.HideChildControls();
    QVERIFY(!indicator->isVisible());
    obj.ShowChildControls();
    QVERIFY(indicator->isVisible());
    QVERIFY(!hidden->isVisible());
    QVERIFY(m_grid->viewport()->isVisible());
}

void tst_DBGridIntObj::stretchColumn_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<bool>("changed");
    QTest::newRow("room left") << 400 << 10 << true;
    QTest::newRow("below the asked minimum") << 400 << 350 << false;
    QTest::newRow("others fill the grid") << 80 << 0 << false;
}

void tst_DBGridIntObj::stretchColumn()
{
    QFETCH(int, gridWidth);
    QFETCH(int, minWidth);
    QFETCH(bool, changed);
    m_query->open();
    m_grid->setDataSource(m_source.get());
    m_grid->clearColumns();
    m_grid->addColumn(QStringLiteral("ID"))->setWidth(50);
    m_grid->addColumn(QStringLiteral("NAME"))->setWidth(60);
    m_grid->resize(gridWidth, 200);
    TDBGridIntObj obj(m_grid.get());
    obj.StretchLastColumn(minWidth);
    if (changed)
        QVERIFY(obj.GetColumnWidth(1) > 60);
    else
        QCOMPARE(obj.GetColumnWidth(1), 60);
    obj.StretchColumn(5, 0); // beyond the columns: ignored
    QCOMPARE(obj.GetColumnCount(), 2);
}

QTEST_MAIN(tst_DBGridIntObj)
#include "tst_dbgridintobj.moc"
