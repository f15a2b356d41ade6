// The data grid over 100,000 rows against a plain QTableView over the same rows:
// open, scroll end to end, mark all, incremental find and re-sort. Prints the times
// and the ratio of each step.

#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSort.h"

#include "datasource.h"
#include "field.h"
#include "query.h"
#include "serveradmin.h"
#include "session.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlQueryModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <cstdio>
#include <functional>

namespace {

constexpr int kRows = 100000;
constexpr int kRepaintEvery = 500;

QString nameOf(int id)
{
    static const char *stems[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"};
    return QString::fromLatin1(stems[id % 7]) + QString::number(id);
}

const char *kColumns = "ID INTEGER PRIMARY KEY, NAME VARCHAR(30), QTY INTEGER, PRICE FLOAT, CODE VARCHAR(10), "
                       "NOTE VARCHAR(40), A INTEGER, B INTEGER, C VARCHAR(10), D VARCHAR(10)";

QVariantList rowValues(int id)
{
    return {id, nameOf(id), (id * 37) % 101, id * 0.25, QStringLiteral("C%1").arg(id % 997),
            QStringLiteral("note %1").arg(id % 313), id % 17, id % 19, QStringLiteral("x%1").arg(id % 23),
            QStringLiteral("y%1").arg(id % 29)};
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

struct Figures
{
    double open = 0, scroll = 0, markAll = 0, find = 0, resort = 0;
};

void fillData(db::Session &session)
{
    session.execute(QStringLiteral("CREATE TABLE &schema.ITEMS (%1)").arg(QLatin1String(kColumns)));
    const QString insert = QStringLiteral("INSERT INTO &schema.ITEMS VALUES (:ID, :NAME, :QTY, :PRICE, :CODE, "
                                          ":NOTE, :A, :B, :C, :D)");
    const QStringList names{"ID", "NAME", "QTY", "PRICE", "CODE", "NOTE", "A", "B", "C", "D"};
    for (int id = 1; id <= kRows; ++id) {
        const QVariantList values = rowValues(id);
        QVariantMap params;
        for (int i = 0; i < names.size(); ++i)
            params.insert(names.at(i), values.at(i));
        session.execute(insert, params);
    }
    session.commit();
}

Figures runGrid(db::Session &session)
{
    Figures figures;
    db::Query query(&session);
    query.setSql(QStringLiteral("SELECT * FROM &schema.ITEMS &ORDER &FIELD"));
    query.setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    query.setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    db::DataSource source(&query);
    TPlusDBGrid grid;
    grid.resize(900, 600);
    grid.Mark()->setPrimaryField(QStringLiteral("ID"));
    grid.Sort()->setEnable(true);
    grid.Sort()->setRecMinWarn(false);
    grid.setDataSource(&source);
    grid.show();

    {
        // The data set alone, for reference: what of the opening is the grid's.
        db::Query alone(&session);
        alone.setSql(query.sql());
        alone.setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
        alone.setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
        const double ms = timed([&] {
            alone.open();
            alone.recordCount();
        });
        const double walk = timed([&] {
            for (alone.first(); !alone.isEof(); alone.next())
                alone.fieldByName(QStringLiteral("ID"))->asString();
        });
        std::printf("data set alone: open and fetch %.1f ms, walk reading a key %.1f ms\n", ms, walk);
    }
    figures.open = timed([&] {
        query.open();
        query.recordCount();
        grid.repaint();
    });
    figures.scroll = timed([&] {
        for (int i = 1; i < kRows; ++i) {
            query.next();
            if (i % kRepaintEvery == 0)
                grid.repaint();
        }
        grid.repaint();
    });
    figures.markAll = timed([&] {
        quint16 key = vk::Add;
        grid.MarkKeyDown(&grid, key, Qt::NoModifier);
        grid.repaint();
    });
    std::printf("grid: %d marks\n", grid.GetCount());
    grid.setSelectedIndex(1);
    figures.find = timed([&] {
        for (const QString &prefix : {QStringLiteral("g"), QStringLiteral("golf9"), QStringLiteral("golf9999")})
            grid.fFindRecord(prefix);
        grid.repaint();
    });
    figures.resort = timed([&] {
        grid.pTitleBtnClick(&grid, 1, query.fieldByName(QStringLiteral("NAME")));
        query.recordCount();
        grid.repaint();
    });
    return figures;
}

Figures runPlain(const QString &file)
{
    Figures figures;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE ITEMS (%1)").arg(QLatin1String(kColumns)));
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO ITEMS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int id = 1; id <= kRows; ++id) {
            for (const QVariant &value : rowValues(id))
                insert.addBindValue(value);
            insert.exec();
        }
        db.commit();

        QSqlQueryModel model;
        QTableView view;
        view.resize(900, 600);
        view.setModel(&model);
        view.show();
        figures.open = timed([&] {
            model.setQuery(QStringLiteral("SELECT * FROM ITEMS ORDER BY ID"), db);
            while (model.canFetchMore())
                model.fetchMore();
            view.repaint();
        });
        figures.scroll = timed([&] {
            for (int row = 1; row < kRows; ++row) {
                view.setCurrentIndex(model.index(row, 0));
                if (row % kRepaintEvery == 0)
                    view.repaint();
            }
            view.repaint();
        });
        // The plain view's nearest equal: remember every row's key and select all rows.
        QSet<QString> marked;
        figures.markAll = timed([&] {
            for (int row = 0; row < model.rowCount(); ++row)
                marked.insert(model.index(row, 0).data().toString());
            view.selectAll();
            view.repaint();
        });
        view.setCurrentIndex(model.index(0, 1));
        figures.find = timed([&] {
            for (const QString &prefix : {QStringLiteral("g"), QStringLiteral("golf9"), QStringLiteral("golf9999")}) {
                const QModelIndexList hits = model.match(model.index(0, 1), Qt::DisplayRole, prefix, 1,
                                                         Qt::MatchStartsWith);
                if (!hits.isEmpty())
                    view.setCurrentIndex(hits.first());
            }
            view.repaint();
        });
        figures.resort = timed([&] {
            model.setQuery(QStringLiteral("SELECT * FROM ITEMS ORDER BY NAME"), db);
            while (model.canFetchMore())
                model.fetchMore();
            view.repaint();
        });
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return figures;
}

void printLine(const char *step, double grid, double plain)
{
    std::printf("%-18s grid %10.1f ms   plain %10.1f ms   ratio %6.2f\n", step, grid, plain,
                plain > 0 ? grid / plain : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString server = dir.path() + QStringLiteral("/server");
    db::ServerAdmin::createServer(server);
    db::Session session;
    session.connectOwner(server);
    db::ServerAdmin::createSchema(session, QStringLiteral("BENCH"));
    session.setSchema(QStringLiteral("BENCH"));
    std::printf("filling %d rows...\n", kRows);
    fillData(session);

    const Figures grid = runGrid(session);
    const Figures plain = runPlain(dir.path() + QStringLiteral("/plain.db"));
    std::printf("%d rows, 10 columns, SQLite\n", kRows);
#ifndef NDEBUG
    // The plain view runs Qt's optimised code; ours is not optimised in a debug build.
    std::printf("debug build: the grid's figures are of unoptimised code, build with "
                "CMAKE_BUILD_TYPE=Release to compare\n");
#endif
    printLine("open", grid.open, plain.open);
    printLine("scroll end to end", grid.scroll, plain.scroll);
    printLine("mark all", grid.markAll, plain.markAll);
    printLine("incremental find", grid.find, plain.find);
    printLine("re-sort", grid.resort, plain.resort);
    session.disconnect();
    return 0;
}
