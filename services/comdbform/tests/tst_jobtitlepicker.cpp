// The job-title picker as the staff module calls it: through the library's export, on
// a demo database of both engines, with the operator's answers scripted.

#include "KivComDBForm.h"

#include "uItemID.h"

#include "operatorserver.h"
#include "scripteddialogs.h"
#include "toolbarpictures.h"

#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QTableView>

#include <map>

namespace {

// One server per engine for the whole run: the library keeps the first session it was
// given for its translations, as it keeps the caller's.
struct PickerServer : OperatorServer
{
    // The setup is handed on so that the shared servers can hold the demo data while
    // noTitlesClosesAtOnce installs one without it.
    PickerServer(const QString &engine, kivtest::TestServer::Setup setup) : OperatorServer(engine, {.setup = setup}) {}
};

// Null when the picker has no child of that name, so the scripts test the result and return
// Rejected before they touch the grid.
QTableView *gridOf(QDialog *picker)
{
    return picker->findChild<QTableView *>(QStringLiteral("grdJobTitle"));
}

// The row of the grid that shows Name in its name column; -1 when none does.
int rowOf(QTableView *grid, const QString &name)
{
    // Column 0 is the mark column and exists even while hidden, so the name stays at index 1 in
    // both selection modes.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (grid->model()->index(row, 1).data().toString() == name)
            return row;
    }
    return -1;
}

QList<double> idsOf(const TDBItemList &list)
{
    QList<double> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        ids << list.GetItems(i)->GetID();
    // Sorting makes the comparisons independent of the order in which the picker filled the list,
    // which it shows by name and not by ID.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class tst_JobTitlePicker : public QObject
{
    Q_OBJECT
private slots:
    // The picker marks records through the shared forms library of the program folder.
    void initTestCase() { win::setProgramFolder(QStringLiteral(KIV_BIN_DIR)); }
    void doubleClickChoosesOne_data() { kivtest::addEngineRows(); }
    void doubleClickChoosesOne();
    void markedTitlesChosen_data() { kivtest::addEngineRows(); }
    void markedTitlesChosen();
    void cancelKeepsList_data();
    void cancelKeepsList();
    void noTitlesClosesAtOnce_data() { kivtest::addEngineRows(); }
    void noTitlesClosesAtOnce();
    void cleanupTestCase()
    {
        m_servers.clear();
        win::setProgramFolder(QString());
    }

private:
    PickerServer &demo(const QString &engine)
    {
        // Indexing the map adds an empty pointer on the first use of an engine, so its server is
        // built then and later tests of that engine get the same one. A server that failed to
        // start is kept too, which is why each test checks it again.
        std::unique_ptr<PickerServer> &server = m_servers[engine];
        if (!server)
            server = std::make_unique<PickerServer>(engine, kivtest::TestServer::InstallDemo);
        return *server;
    }
    std::map<QString, std::unique_ptr<PickerServer>> m_servers;
};

void tst_JobTitlePicker::doubleClickChoosesOne()
{
    QFETCH(QString, engine);
    PickerServer &s = demo(engine);
    KIV_REQUIRE_SERVER(s.server);
    win::ScriptedDialogs dialogs;
    // The script is queued before the export is called, because that call does not return until
    // the picker has closed. The picker arrives here as the argument, and the returned number is
    // its result.
    dialogs.runDialog([&](QDialog *picker) {
        picker->show();
        QTableView *grid = gridOf(picker);
        if (!grid)
            return int(QDialog::Rejected);
        // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which a lambda
        // returning int cannot contain. The inner lambda takes that return, so after a failed
        // check the script still goes on and closes the picker.
        [&] {
            QCOMPARE(picker->windowTitle(), QStringLiteral("Должности"));
            QVERIFY(grid->isColumnHidden(0));
            QVERIFY(!picker->findChild<QAction *>(QStringLiteral("actSelectAll"))->isVisible());
        }();
        const QModelIndex index = grid->model()->index(rowOf(grid, QStringLiteral("Инженер")), 1);
        // Emitting the signal does not move the grid's current cell. The chosen item is read from
        // the query's current record, so the row has to be made current first.
        grid->setCurrentIndex(index);
        emit grid->doubleClicked(index);
        return picker->result();
    });
    TDBItemList list;
    QVERIFY(GetListJobTitle(s.session.get(), s.server.schema(), &list, false));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(list.GetCount(), 1);
    // The demo data gives this title the ID 102, and markedTitlesChosen relies on the same number.
    QCOMPARE(list.GetItems(0)->GetID(), 102.0);
    QCOMPARE(list.GetItems(0)->GetCaption(), QStringLiteral("Инженер"));
}

void tst_JobTitlePicker::markedTitlesChosen()
{
    QFETCH(QString, engine);
    PickerServer &s = demo(engine);
    KIV_REQUIRE_SERVER(s.server);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *picker) {
        picker->show();
        QTableView *grid = gridOf(picker);
        auto *selectAll = picker->findChild<QAction *>(QStringLiteral("actSelectAll"));
        if (!grid || !selectAll)
            return int(QDialog::Rejected);
        [&] {
            QVERIFY(!grid->isColumnHidden(0));
            // The mark commands show pictures, their captions as hints.
            const auto *marks = picker->findChild<QToolBar *>(QStringLiteral("ToolBar3"));
            QVERIFY(marks);
            QCOMPARE(pictureButtonHints(marks), (QStringList{"Отметить все", "Снять все отметки", "Инвертировать отметки"}));
            QCOMPARE(distinctPictures(marks), 3);
        }();
        // The command marks the records and accept() then ends the dialog, so the list must come
        // from the marks and not from the current row alone.
        selectAll->trigger();
        picker->accept();
        return picker->result();
    });
    TDBItemList list;
    QVERIFY(GetListJobTitle(s.session.get(), s.server.schema(), &list, true));
    QCOMPARE(dialogs.unexpected(), 0);
    // The expected IDs come from the view the picker itself reads, so the test holds however many
    // titles the demo data has. ORDER BY ID matches the sorting in idsOf.
    db::Query all(s.session.get());
    all.setSql(QStringLiteral("SELECT ID FROM &schema.V_JOBTITLE ORDER BY ID"));
    all.setMacro(QStringLiteral("schema"), s.server.schema());
    QList<double> expected;
    for (all.open(); !all.isEof(); all.next())
        expected << all.value(QStringLiteral("ID")).toDouble();
    // Two empty lists would compare equal, so one known title must be present before the
    // comparison means anything.
    QVERIFY(expected.contains(102));
    QCOMPARE(idsOf(list), expected);
}

void tst_JobTitlePicker::cancelKeepsList_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("multi");
    // Two rows for each engine, named with the suffix ":single" or ":multiple", because cancelling
    // must leave the list alone in both modes.
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":single"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":multiple"))) << engine << true;
    }
}

void tst_JobTitlePicker::cancelKeepsList()
{
    QFETCH(QString, engine);
    QFETCH(bool, multi);
    PickerServer &s = demo(engine);
    KIV_REQUIRE_SERVER(s.server);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *picker) {
        picker->reject();
        return picker->result();
    });
    TDBItemList list;
    // The list starts with one item, so a cancelled picker that cleared it or added to it would
    // fail the comparison below.
    list.Add(new TDBItem(101, QStringLiteral("Оператор")));
    QVERIFY(!GetListJobTitle(s.session.get(), s.server.schema(), &list, multi));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(idsOf(list), (QList<double>{101}));
}

void tst_JobTitlePicker::noTitlesClosesAtOnce()
{
    QFETCH(QString, engine);
    // The shared servers hold demo titles, so this test installs its own without them; being
    // local, it goes when the test ends.
    PickerServer s(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(s.server);
    win::ScriptedDialogs dialogs;
    // Only a message is scripted, no dialog step: with no titles the operator gets the notice, and
    // the call returns false with the list still empty.
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Нет записей"));
    TDBItemList list;
    QVERIFY(!GetListJobTitle(s.session.get(), s.server.schema(), &list, false));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    QCOMPARE(list.GetCount(), 0);
}

QTEST_MAIN(tst_JobTitlePicker)
#include "tst_jobtitlepicker.moc"
