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
    explicit GridFixture(int rows, const QString &sql = QStringLiteral("SELECT ID, NAME, QTY FROM &schema.ITEMS ORDER BY ID"))
    {
        QVERIFY(m_dir.isValid());
        m_server = m_dir.path() + QStringLiteral("/server");
        db::ServerAdmin::createServer(m_server);
        session.connectOwner(m_server);
        db::ServerAdmin::createSchema(session, QStringLiteral("GT"));
        session.setSchema(QStringLiteral("GT"));
        session.execute(QStringLiteral("CREATE TABLE &schema.ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), "
                                       "QTY INTEGER)"));
        for (int id = 1; id <= rows; ++id) {
            const ItemRow row = itemRow(id);
            session.execute(QStringLiteral("INSERT INTO &schema.ITEMS (ID, NAME, QTY) VALUES (:ID, :NAME, :QTY)"),
                            {{QStringLiteral("ID"), row.id}, {QStringLiteral("NAME"), row.name},
                             {QStringLiteral("QTY"), row.qty}});
        }
        session.commit();
        query = std::make_unique<db::Query>(&session);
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
        session.disconnect();
    }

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

    db::Session session;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::DataSource> source;
    std::unique_ptr<TPlusDBGrid> grid;

private:
    QTemporaryDir m_dir;
    QString m_server;
};

inline void pressKey(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, key, modifiers);
}
