#pragma once

// A list query over real rows on a test server: ITEMS (ID, NAME, AMOUNT, DT) ending in
// the macros ORDER and FIELD as every list query of the system does, the mark field
// "RCHECK" as a client field, and LINES as a detail of ITEMS.

#include "datasource.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "testserver.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <memory>

struct ItemRow
{
    int id;
    QString name;
    double amount;
    QDateTime dt;
};

inline QList<ItemRow> itemRows()
{
    return {{1, QStringLiteral("Alpha"), 3.5, QDateTime(QDate(2024, 1, 10), QTime(8, 0))},
            {2, QStringLiteral("Beta"), 12, QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
            {3, QStringLiteral("<b>Gamma</b>"), 7.25, QDateTime(QDate(2024, 3, 5), QTime(12, 30))},
            {4, QStringLiteral("Beta two"), 20, QDateTime(QDate(2024, 4, 1), QTime(0, 0))},
            {5, QString(), 1, QDateTime(QDate(2024, 5, 1), QTime(0, 0))}};
}

class ListFixture
{
public:
    // Install: the schema with its packages, which the translation of texts needs.
    explicit ListFixture(const QString &engine, kivtest::TestServer::Setup setup = kivtest::TestServer::Schema)
        : server(engine, setup)
    {
        if (!server.isReady())
            return;
        session = server.connectOwner();
        session->setSchema(server.schema());
        session->execute(QStringLiteral("CREATE TABLE &schema.ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), "
                                        "AMOUNT DOUBLE PRECISION, DT TIMESTAMP)"));
        session->execute(QStringLiteral("CREATE TABLE &schema.LINES (ID INTEGER PRIMARY KEY, ITEM_ID INTEGER, "
                                        "TXT VARCHAR(40))"));
        for (const ItemRow &r : itemRows()) {
            session->execute(QStringLiteral("INSERT INTO &schema.ITEMS (ID, NAME, AMOUNT, DT) VALUES (:ID, :NAME, :AMOUNT, :DT)"),
                             {{QStringLiteral("ID"), r.id},
                              {QStringLiteral("NAME"), r.name.isEmpty() ? QVariant() : QVariant(r.name)},
                              {QStringLiteral("AMOUNT"), r.amount},
                              {QStringLiteral("DT"), r.dt}});
            for (int line = 1; line <= r.id % 3; ++line)
                session->execute(QStringLiteral("INSERT INTO &schema.LINES (ID, ITEM_ID, TXT) VALUES (:ID, :ITEM, :TXT)"),
                                 {{QStringLiteral("ID"), r.id * 10 + line},
                                  {QStringLiteral("ITEM"), r.id},
                                  {QStringLiteral("TXT"), QStringLiteral("line %1.%2").arg(r.id).arg(line)}});
        }
        session->commit();
        items = std::make_unique<db::Query>(session.get());
        items->setName(QStringLiteral("qItems"));
        items->setSql(QStringLiteral("SELECT ID, NAME, AMOUNT, DT FROM &schema.ITEMS &ORDER &FIELD"));
        items->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"), true);
        items->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"), true);
        items->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
        items->open();
        label(QStringLiteral("ID"), QStringLiteral("Номер"));
        label(QStringLiteral("NAME"), QStringLiteral("Имя"));
        label(QStringLiteral("AMOUNT"), QStringLiteral("Сумма"));
        label(QStringLiteral("DT"), QStringLiteral("Дата"));
        items->fieldByName(QStringLiteral("RCHECK"))->setVisible(true);
    }

    bool ready() const { return server.isReady() && items; }

    // Every field allows filter, sort and find unless told otherwise.
    void tagAll(quint16 tag = 255)
    {
        for (int i = 0; i < items->fieldCount(); ++i)
            if (items->field(i)->fieldName() != QLatin1String("RCHECK"))
                items->field(i)->setTag(tag);
    }

    std::unique_ptr<db::Query> detail()
    {
        auto lines = std::make_unique<db::Query>(session.get());
        lines->setSql(QStringLiteral("SELECT TXT FROM &schema.LINES WHERE ITEM_ID = :ID ORDER BY ID"));
        masterSource = std::make_unique<db::DataSource>(items.get());
        lines->setMasterSource(masterSource.get());
        lines->open();
        lines->fieldByName(QStringLiteral("TXT"))->setDisplayLabel(QStringLiteral("Строка"));
        return lines;
    }

    QStringList column(const QString &field)
    {
        QStringList values;
        for (items->first(); !items->isEof(); items->next())
            values << items->fieldByName(field)->asString();
        return values;
    }

    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<db::Query> items;
    std::unique_ptr<db::DataSource> masterSource;

private:
    void label(const QString &field, const QString &text) { items->fieldByName(field)->setDisplayLabel(text); }
};
