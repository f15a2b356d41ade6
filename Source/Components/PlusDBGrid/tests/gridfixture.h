#pragma once

// A grid over a real query on a throw-away SQLite server: a table ITEMS (ID, NAME, QTY)
// with rows made by a rule, so each test can work out what it expects.

#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"

#include "datasource.h"
#include "field.h"
#include "query.h"
#include "serveradmin.h"
#include "session.h"
#include "testserver.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

struct ItemRow
{
    int id;
    QString name;
    int qty;
};

// Names repeat their first letters in mixed case, so prefix searches have several hits.
inline ItemRow itemRow(int id)
{
    static const char *stems[] = {"alpha", "Abacus", "beta", "ABle", "gamma", "delta", "Abyss"};
    const QString stem = QString::fromLatin1(stems[id % 7]);
    return {id, stem + QString::number(id), (id * 37) % 11};
}

class GridFixture
{
public:
    // Without an engine the rows live in a throw-away SQLite folder of the fixture's own;
    // with one ("sqlite", "postgres") on a test server of the shared test support.
    explicit GridFixture(int rows, const QString &sql = QStringLiteral("SELECT ID, NAME, QTY FROM &schema.ITEMS ORDER BY ID"),
                         const QString &engine = QString())
    {
        if (engine.isEmpty()) {
            QVERIFY(m_dir.isValid());
            const QString server = m_dir.path() + QStringLiteral("/server");
            db::ServerAdmin::createServer(server);
            m_session = std::make_unique<db::Session>();
            m_session->connectOwner(server);
            db::ServerAdmin::createSchema(*m_session, QStringLiteral("GT"));
            m_session->setSchema(QStringLiteral("GT"));
        } else {
            m_testServer = std::make_unique<kivtest::TestServer>(engine, kivtest::TestServer::Schema);
            if (!m_testServer->isReady())
                return;
            m_session = m_testServer->connectOwner();
            m_session->setSchema(m_testServer->schema());
        }
        session = m_session.get();
        session->execute(QStringLiteral("CREATE TABLE &schema.ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), "
                                        "QTY INTEGER)"));
        for (int id = 1; id <= rows; ++id) {
            const ItemRow row = itemRow(id);
            session->execute(QStringLiteral("INSERT INTO &schema.ITEMS (ID, NAME, QTY) VALUES (:ID, :NAME, :QTY)"),
                             {{QStringLiteral("ID"), row.id}, {QStringLiteral("NAME"), row.name},
                              {QStringLiteral("QTY"), row.qty}});
        }
        session->commit();
        query = std::make_unique<db::Query>(session);
        query->setSql(sql);
        source = std::make_unique<db::DataSource>(query.get());
        grid = std::make_unique<TPlusDBGrid>();
        grid->resize(400, 300);
        grid->setDataSource(source.get());
    }

    ~GridFixture()
    {
        grid.reset();
        source.reset();
        query.reset();
        if (m_session)
            m_session->disconnect();
    }

    bool isReady() const { return session != nullptr; }
    QString failure() const { return m_testServer ? m_testServer->failure() : QString(); }

    void open()
    {
        query->open();
        grid->show();
    }

    int recNo() const { return query->recNo(); }
    int id() const { return int(query->fieldByName(QStringLiteral("ID"))->asInteger()); }
    // Values of a field from the first record to the last, in the query's order.
    QStringList column(const QString &field) const
    {
        QStringList values;
        const int saved = query->recNo();
        for (query->first(); !query->isEof(); query->next())
            values.append(query->fieldByName(field)->asString());
        query->setRecNo(saved);
        return values;
    }
    int columnOf(const QString &field) const
    {
        for (int i = 0; i < grid->ColumnsCount(); ++i) {
            if (grid->Columns(i)->FieldName() == field)
                return i;
        }
        return -1;
    }

    db::Session *session = nullptr;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::DataSource> source;
    std::unique_ptr<TPlusDBGrid> grid;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<kivtest::TestServer> m_testServer;
    std::unique_ptr<db::Session> m_session;
};

inline void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, key, modifiers);
}
