#include "support/formfixture.h"

#include "uBaseForm.h"
#include "uBaseFormSettings.h"
#include "uOraQuery.h"

#include "uPlusDBGrid.h"

#include "datasource.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

namespace {

// A form with one grid over a plain query, a second query to switch the grid to, and
// the filter command counted instead of run.
class FilterForm : public TBaseForm
{
    Q_OBJECT
public:
    FilterForm(const QString &schema, db::Session *session, const QString &listSql, const QString &orderMacro)
        : TBaseForm(nullptr, schema, session)
    {
        qList = new TOraQuery(this, QStringLiteral("qList"));
        qList->setSql(listSql);
        if (!orderMacro.isEmpty())
            qList->setMacro(QStringLiteral("FIELD"), orderMacro);
        qList->setAfterOpen([this](db::DataSet &) { ++ownAfterOpen; });
        qList->setAfterClose([this](db::DataSet &) { ++ownAfterClose; });
        qOther = new TOraQuery(this, QStringLiteral("qOther"));
        qOther->setSql(QStringLiteral("SELECT ID FROM &shema.T_ITEM"));
        source = new db::DataSource(qList);
        grid = new TPlusDBGrid(this);
        grid->setObjectName(QStringLiteral("grdList"));
        grid->setToolTip(QStringLiteral("Terminals"));
        grid->setDataSource(source);
        resize(400, 300);
        grid->setGeometry(0, 0, 300, 200);
    }
    ~FilterForm() override
    {
        grid->setDataSource(nullptr);
        delete source;
    }

    void Filter() override { ++filterRuns; }
    TDBGridOfQuery *indicator() const { return FilterIndicatorOf(grid); }
    IDBGrid *gridInterface() { return GridInterfaces().GetInterfaceByHandle(grid); }

    TOraQuery *qList = nullptr;
    TOraQuery *qOther = nullptr;
    db::DataSource *source = nullptr;
    TPlusDBGrid *grid = nullptr;
    int ownAfterOpen = 0;
    int ownAfterClose = 0;
    int filterRuns = 0;
};

const QString ListSql = QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM");

} // namespace

class tst_DBGridOfQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonFollowsFilter_data();
    void buttonFollowsFilter();
    void closingHidesButton();
    void switchingDataSetMovesWatch();
    void buttonRunsFilter_data();
    void buttonRunsFilter();
    void onlyPlainQueriesGetIndicator();
    void failedPrepareIsExplained();

private:
    FilterForm *create(const QString &sql = ListSql, const QString &orderMacro = {})
    {
        m_form.reset(CreateForm<FilterForm>(m_fixture->schema(), &m_fixture->session(), sql, orderMacro));
        return m_form.get();
    }

    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<FilterForm> m_form;
};

void tst_DBGridOfQuery::init()
{
    m_fixture = std::make_unique<FormFixture>();
    m_fixture->session().execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (1, 'a')"));
}

void tst_DBGridOfQuery::cleanup()
{
    m_form.reset();
    m_fixture.reset();
}

void tst_DBGridOfQuery::buttonFollowsFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no filter") << QString() << false;
    QTest::newRow("filter") << QStringLiteral("ID > 0") << true;
}

void tst_DBGridOfQuery::buttonFollowsFilter()
{
    QFETCH(QString, filter);
    QFETCH(bool, shown);
    FilterForm *form = create();
    TDBGridOfQuery *indicator = form->indicator();
    QVERIFY(indicator);
    QCOMPARE(indicator->WatchedDataSet(), form->qList);
    QCOMPARE(indicator->Button()->objectName(), QStringLiteral("grdList_SQLFilterButton"));

    form->qList->setFilterSql(filter);
    form->qList->open();
    QCOMPARE(form->ownAfterOpen, 1);
    QCOMPARE(indicator->IsButtonShown(), shown);
    if (!shown)
        return;
    QToolButton *button = indicator->Button();
    QCOMPARE(button->parentWidget(), form->grid);
    QCOMPARE(button->toolTip(), QStringLiteral(" \"Terminals\" ") + form->pFilter->toolTip());
    QVERIFY(!form->pFilter->toolTip().isEmpty());
    const QRect client = form->grid->contentsRect();
    QCOMPARE(button->geometry(), QRect(client.width() - 24, client.height() - 24, 24, 24));

    // A cleared filter takes the button away at the next open.
    form->qList->close();
    form->qList->setFilterSql(QString());
    form->qList->open();
    QVERIFY(!indicator->IsButtonShown());
}

void tst_DBGridOfQuery::closingHidesButton()
{
    FilterForm *form = create();
    form->qList->setFilterSql(QStringLiteral("ID > 0"));
    form->qList->open();
    QVERIFY(form->indicator()->IsButtonShown());
    form->qList->close();
    QVERIFY(!form->indicator()->IsButtonShown());
    QCOMPARE(form->ownAfterClose, 1);
}

void tst_DBGridOfQuery::switchingDataSetMovesWatch()
{
    FilterForm *form = create();
    TDBGridOfQuery *indicator = form->indicator();
    form->gridInterface()->SetDataSet(form->qOther);
    QCOMPARE(indicator->WatchedDataSet(), form->qOther);

    // The old query has its own handler back and no longer moves the button.
    form->qList->setFilterSql(QStringLiteral("ID > 0"));
    form->qList->open();
    QCOMPARE(form->ownAfterOpen, 1);
    QVERIFY(!indicator->IsButtonShown());

    form->qOther->setFilterSql(QStringLiteral("ID > 0"));
    form->qOther->open();
    QVERIFY(indicator->IsButtonShown());
}

void tst_DBGridOfQuery::buttonRunsFilter_data()
{
    QTest::addColumn<bool>("gridEnabled");
    QTest::addColumn<int>("runs");
    QTest::newRow("enabled grid") << true << 1;
    QTest::newRow("disabled grid") << false << 0;
}

void tst_DBGridOfQuery::buttonRunsFilter()
{
    QFETCH(bool, gridEnabled);
    QFETCH(int, runs);
    FilterForm *form = create();
    form->show();
    form->qList->setFilterSql(QStringLiteral("ID > 0"));
    form->qList->open();
    form->grid->setEnabled(gridEnabled);
    form->indicator()->Button()->click();
    QCOMPARE(form->filterRuns, runs);
}

void tst_DBGridOfQuery::onlyPlainQueriesGetIndicator()
{
    FilterForm *form = create(QStringLiteral("UPDATE &shema.T_ITEM SET NAME = NAME"));
    QVERIFY(!form->indicator());
    QVERIFY(!form->qList->isPrepared());
    QVERIFY(m_fixture->dialogs->messages().isEmpty());
}

void tst_DBGridOfQuery::failedPrepareIsExplained()
{
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok,
                                      QStringLiteral("\"QLIST\"\r\n\r\nTBaseForm.SettDBGrid: Ошибка исполнения:"));
    FilterForm *form = create(QStringLiteral("SELECT ID FROM &shema.T_ITEM ORDER BY &FIELD"),
                              QStringLiteral("ID; DELETE FROM T_ITEM"));
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
    QVERIFY(m_fixture->dialogs->messages().first().text.contains(QStringLiteral("Возможные причины ошибки:")));
    QVERIFY(!form->indicator());
}

QTEST_MAIN(tst_DBGridOfQuery)
#include "tst_dbgridofquery.moc"
