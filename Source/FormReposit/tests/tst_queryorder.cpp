#include "support/formfixture.h"

#include "uBaseForm.h"
#include "uOraQuery.h"

#include "field.h"

#include <QtCore/QMap>
#include <QtTest/QTest>

namespace {

class MemoryOrderStore : public TQueryOrderStore
{
public:
    bool ValueExists(const QString &key) override { return values.contains(key); }
    QString ReadValue(const QString &key) override { return values.value(key); }
    void WriteValue(const QString &key, const QString &value) override
    {
        values.insert(key, value);
        log << QStringLiteral("write ") + key;
    }
    void DeleteKey(const QString &key) override
    {
        values.remove(key);
        log << QStringLiteral("delete ") + key;
    }
    QMap<QString, QString> values;
    QStringList log;
};

// A form whose query keeps its order in a store the test sees.
class OrderForm : public TBaseForm
{
public:
    OrderForm(const QString &schema, db::Session *session, MemoryOrderStore *store, const QString &sql)
        : TBaseForm(nullptr, schema, session), m_store(store)
    {
        setObjectName(QStringLiteral("OrderForm"));
        qItems = new TOraQuery(this, QStringLiteral("qItems"));
        qItems->setSql(QStringList{sql, QStringLiteral("&ORDER &FIELD")});
        qItems->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
        qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    }
    TOraQuery *qItems;

protected:
    TQueryOrderStore *QueryOrderStore() override { return m_store; }
    void InitForm() override { qItems->open(); }

private:
    MemoryOrderStore *m_store;
};

const QString ItemsSql = QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM");

} // namespace

class tst_QueryOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_fixture.reset(); }

    void keyFollowsTheText();
    void savedOrder_data();
    void savedOrder();
    void changedBackDeletesTheEntry();
    void closedThenDestroyedSavesOnce();

private:
    OrderForm *create(const QString &sql = ItemsSql)
    {
        return CreateForm<OrderForm>(m_fixture->schema(), &m_fixture->session(), &m_store, sql);
    }
    std::unique_ptr<FormFixture> m_fixture;
    MemoryOrderStore m_store;
};

void tst_QueryOrder::init()
{
    m_fixture = std::make_unique<FormFixture>();
    m_store = MemoryOrderStore();
    m_fixture->session().execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (1, 'B')"));
    m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (2, 'A')"));
}

void tst_QueryOrder::keyFollowsTheText()
{
    std::unique_ptr<OrderForm> first(create());
    std::unique_ptr<OrderForm> second(create(QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM WHERE ID > 0")));
    const QString a = first->GetQueryKey(first->qItems);
    const QString b = second->GetQueryKey(second->qItems);
    QVERIFY(a.startsWith(QStringLiteral("OrderForm.qItems.")));
    QVERIFY(b.startsWith(QStringLiteral("OrderForm.qItems.")));
    QVERIFY(a != b);
    QVERIFY(a.section(u'.', 2).size() >= 4);
    QCOMPARE(a.section(u'.', 2), a.section(u'.', 2).toLower());
    QCOMPARE(m_store.values.value(a + QStringLiteral("_def")), QStringLiteral("ID"));
}

void tst_QueryOrder::savedOrder_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("name descending, then id") << "NAME DESC, ID" << true << "B";
    QTest::newRow("name") << "NAME" << true << "A";
    QTest::newRow("empty: no order at all") << "" << true << "";
    QTest::newRow("unknown field") << "NAME, PRICE" << false << "B";
    QTest::newRow("text that is no field list") << "NAME; DROP TABLE T_ITEM" << false << "B";
    QTest::newRow("part of a field name") << "NAM" << false << "B";
}

void tst_QueryOrder::savedOrder()
{
    QFETCH(QString, saved);
    QFETCH(bool, applied);
    QFETCH(QString, firstName);
    // The key does not depend on the store; learn it from a first form.
    QString key;
    {
        std::unique_ptr<OrderForm> probe(create());
        key = probe->GetQueryKey(probe->qItems);
    }
    m_store = MemoryOrderStore();
    m_store.values.insert(key, saved);
    if (!applied)
        m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("TBaseForm.NotFindFieldForOrder: "));
    std::unique_ptr<OrderForm> form(create());
    db::Macro *field = form->qItems->findMacro(QStringLiteral("FIELD"));
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    QCOMPARE(m_store.values.contains(key), applied);
    QCOMPARE(field->value(), applied ? saved : QStringLiteral("ID"));
    QCOMPARE(field->isActive(), !applied || !saved.isEmpty());
    QCOMPARE(form->qItems->findMacro(QStringLiteral("ORDER"))->isActive(), !applied || !saved.isEmpty());
    form->qItems->first();
    if (!firstName.isEmpty())
        QCOMPARE(form->qItems->fieldByName(QStringLiteral("NAME"))->asString(), firstName);
}

void tst_QueryOrder::changedBackDeletesTheEntry()
{
    std::unique_ptr<OrderForm> form(create());
    const QString key = form->GetQueryKey(form->qItems);
    form->qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("NAME"));
    form->SaveOrder(form->qItems);
    QCOMPARE(m_store.values.value(key), QStringLiteral("NAME"));
    QVERIFY(!m_store.values.contains(key + QStringLiteral("_def")));

    std::unique_ptr<OrderForm> again(create());
    again->qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    again->SaveOrder(again->qItems);
    QVERIFY(!m_store.values.contains(key));
}

void tst_QueryOrder::closedThenDestroyedSavesOnce()
{
    OrderForm *form = create();
    const QString defKey = form->GetQueryKey(form->qItems) + QStringLiteral("_def");
    form->show();
    form->close();
    QVERIFY(form->SavingDone());
    delete form;
    QCOMPARE(m_store.log.count(QStringLiteral("delete ") + defKey), 1);

    OrderForm *neverClosed = create();
    delete neverClosed;
    QCOMPARE(m_store.log.count(QStringLiteral("delete ") + defKey), 2);
}

QTEST_MAIN(tst_QueryOrder)
#include "tst_queryorder.moc"
