// The menu and access configuration editor on both engines: the tree built from the
// menu views, commands on groups, entries and configurations, moves, rights, the
// service selection dialog and the registered services page. Every answer comes from
// the scripted dialog service; results are read back from the schema's tables.

#include "RightsEditIMPL.h"
#include "SelSrvIMPL.h"
#include "ShowMenuCfgIMPL.h"
#include "schemainstaller.h"
#include "session.h"
#include "storedproc.h"
#include "testing/scripteddialogs.h"
#include "testserver.h"
#include "uCheckActions.h"
#include "uMenu.h"
#include "uSrvItemsPage.h"

#include "systemfolders.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtGui/QAction>
#include <QtGui/QWheelEvent>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

namespace {

// Literals here hold Cyrillic text, so they are decoded explicitly as UTF-8. SQL, bind names and
// expected texts go through the same function, which keeps comparisons with texts read from
// widgets or tables exact.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The tree as "text(child,child)".
QString dump(const QTreeWidgetItem *node)
{
    // Children are gathered in tree order, so the result checks the order of entries as well as
    // their nesting.
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children.append(dump(node->child(i)));
    // A node without children gets no parentheses, so an empty group and a service entry look
    // alike in the result. Group 2 with its one service gives "Группа 2(Сервис А)".
    return node->text(0) + (children.isEmpty() ? QString() : u'(' + children.join(u',') + u')');
}

// Access "Админы": group 1 holding group 2 (service A) and service B. Service C has
// no rights and no menu entry; access "Прочие" has no menu.
struct MenuFixture
{
    // The body fills the schema through the same stored procedures for either engine. When the
    // server is not ready it returns early, with the session null and the ids at 0, so a test has
    // to pass KIV_REQUIRE_SERVER before it touches anything else of the fixture.
    explicit MenuFixture(const QString &engine)
        : server(engine, kivtest::TestServer::Install)
    {
        if (!server.isReady())
            return;
        session = server.connectOwner();
        session->setSchema(server.schema());
        // The installer's administrators' configuration, renamed, is the first one.
        admins = session->singleValue(s("SELECT ACCESSID FROM &schema.T_SYSUSERS WHERE LOGIN = :L"),
                                      {{s("L"), server.adminUser().toUpper()}})
                     .toLongLong();
        pack("UPD_ACCESS", {admins, s("Админы")});
        // This configuration gets no menu rows, so selecting it has to leave the bare root in the
        // tree.
        other = pack("INS_ACCESS", {0, s("Прочие")}).toLongLong();
        // The three rights matter for the mode strings used below: one leading character, then one
        // character for each right in this order.
        svcA = service("{A}", "A.dll", "Сервис А", {"Просмотр", "Изменение", "Удаление"});
        svcB = service("{B}", "B.dll", "Сервис Б", {"Просмотр"});
        svcC = service("{C}", "C.dll", "Сервис В", {});
        // The third argument is the owner. 0 puts the group at the top, and the next call passes
        // g1 to nest group 2 inside it.
        g1 = pack("INS_MENUGRP", {0, s("Группа 1"), 0, admins}).toLongLong();
        g2 = pack("INS_MENUGRP", {0, s("Группа 2"), g1, admins}).toLongLong();
        // With three rights the mode "1010" reads as the leading 1, then Просмотр off, Изменение
        // on, Удаление off. changeRights checks exactly this reading.
        mA = pack("INS_MENUITEM", {0, g2, admins, svcA, s("1010")}).toLongLong();
        mB = pack("INS_MENUITEM", {0, g1, admins, svcB, s("11")}).toLongLong();
        // Committed, so that a rollback in the code under test cannot take the fixture's rows away
        // and other sessions can read them.
        session->commit();
    }

    // Runs one routine of MENUPACK and hands back its PID parameter, which the callers use as the
    // new row's id. The arguments are given by position, so their order has to follow the
    // routine's parameters.
    QVariant pack(const char *routine, const QVariantList &args)
    {
        db::StoredProc proc(session.get());
        proc.setStoredProcName(s("MENUPACK.") + s(routine));
        proc.prepare();
        proc.setArguments(args);
        proc.execProc();
        // A routine without PID yields an invalid QVariant, which toLongLong() would turn into 0.
        // The lookup comes first because paramByName is meant for a parameter known to exist.
        return proc.findParam(s("PID")) ? proc.paramByName(s("PID")).value() : QVariant();
    }
    // Registers a service and then its rights, which refer to it by GUID; that is why the service
    // row has to be written first. Nothing is committed here: a test that adds services later
    // commits them itself.
    qint64 service(const char *guid, const char *dll, const char *name, const QList<const char *> &rights)
    {
        const qint64 id = pack("INS_SRVITEM", {0, 1, s(guid), s(dll), s(name), 0}).toLongLong();
        // Rights are numbered from 1 in list order. For service A, Изменение gets number 2 and so
        // sits at index 2 of the mode string, behind the leading character at index 0.
        int n = 0;
        for (const char *right : rights)
            pack("INS_SRVITEM_MODE", {s(guid), ++n, s(right), 0});
        return id;
    }
    int count(const QString &sql, const QVariantMap &params = {})
    {
        // An empty or null answer reads as 0, so a misspelt condition in a query can look like a
        // count of no rows.
        return session->singleValue(sql, params).toInt();
    }
    QVariant value(const QString &sql, const QVariantMap &params = {}) { return session->singleValue(sql, params); }
    // Opens an editor on the fixture's own session. The editor is given a raw pointer, so the
    // fixture has to outlive it; the tests ensure this by declaring the fixture first.
    std::unique_ptr<TMenuConfig> editor()
    {
        auto e = std::make_unique<TMenuConfig>(server.schema(), session.get());
        try {
            e->Open();
        } catch (const std::exception &ex) {
            // Qt Test reports an escaping exception without its text.
            qWarning("TMenuConfig::Open: %s", ex.what());
            // Thrown on after the warning, so the test still fails and does not go on with an
            // editor that is only partly open.
            throw;
        }
        return e;
    }

    // The editor shown and active, for keys and tool bars as the operator meets them.
    std::unique_ptr<TMenuConfig> shownEditor()
    {
        // The window must be active before focus and shortcuts work as they do for an operator.
        // Failing to become active only warns here, since a helper that returns a value cannot use
        // QVERIFY; tests that depend on it check isActiveWindow() themselves.
        auto e = editor();
        e->show();
        QApplication::setActiveWindow(e.get());
        if (!QTest::qWaitForWindowActive(e.get()))
            qWarning("TMenuConfig: the editor did not become active");
        return e;
    }

    // Declared before the session on purpose: members are destroyed in reverse order, so the
    // session closes while the server object still exists. The constructor also needs the server
    // initialised first.
    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    // These stay 0 until the constructor has run to its end. 0 is also the owner value of a
    // top-level row, so an id left unset would pass for the top.
    qint64 admins = 0, other = 0, svcA = 0, svcB = 0, svcC = 0, g1 = 0, g2 = 0, mA = 0, mB = 0;
};

// Searches the whole tree by the text of column 0 and returns the first match, or null when there
// is none. The fixture's names are distinct, so the first match is the only one; a test that adds
// a duplicate name would lose that.
QTreeWidgetItem *node(TMenuConfig &editor, const char *text)
{
    const auto found = editor.tvMenu->findItems(s(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Goes through the widget's current item, so the editor reacts as it does to an operator's choice.
// A text not in the tree gives a null item, which clears the current one and does not fail by
// itself.
void select(TMenuConfig &editor, const char *text)
{
    editor.tvMenu->setCurrentItem(node(editor, text));
}

// The fixture's menu as dump() writes it, for configuration "Админы". Tests that leave the menu
// alone, or cancel a change, compare with this; a change to the fixture's rows has to be repeated
// here.
const QString Tree = s("Конфигурация меню(Группа 1(Группа 2(Сервис А),Сервис Б))");

} // namespace

// Qt Test runs each slot once for every row of its _data partner, and each run builds its own
// MenuFixture, so no test depends on rows left by another. Slots that need only the engine share
// addEngineRows(); the others declare an "engine" column and add their own cases for each engine.
class tst_MenuConfig : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, ahead of the first fixture, whose TestServer is constructed with Install.
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void buildsTree_data() { kivtest::addEngineRows(); }
    void buildsTree();
    void missingServiceStopsRebuild_data() { kivtest::addEngineRows(); }
    void missingServiceStopsRebuild();
    void actionsFollowNodeKind_data();
    void actionsFollowNodeKind();
    void addGroup_data();
    void addGroup();
    void deleteGroup_data();
    void deleteGroup();
    void moves_data();
    void moves();
    void addItems_data() { kivtest::addEngineRows(); }
    void addItems();
    void accessModes_data();
    void accessModes();
    void changeRights_data();
    void changeRights();
    void configurations_data() { kivtest::addEngineRows(); }
    void configurations();
    void deleteHeldConfiguration_data() { kivtest::addEngineRows(); }
    void deleteHeldConfiguration();
    void deleteKeyFollowsFocus_data() { kivtest::addEngineRows(); }
    void deleteKeyFollowsFocus();
    void registerServices_data() { kivtest::addEngineRows(); }
    void registerServices();
    void printServices_data() { kivtest::addEngineRows(); }
    void printServices();
    void servicesShowWhole_data() { kivtest::addEngineRows(); }
    void servicesShowWhole();
    void toolButtons_data() { kivtest::addEngineRows(); }
    void toolButtons();
    void commandsInSight_data() { kivtest::addEngineRows(); }
    void commandsInSight();
    void deleteUsedService_data();
    void deleteUsedService();
};

void tst_MenuConfig::buildsTree()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // Created before the editor, so the scripted service is already in place for anything the
    // editor opens and is destroyed after it.
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // The administrators' configuration and "Прочие". The first is current after opening, which is
    // why the tree can be checked without selecting anything.
    QCOMPARE(editor->dbgAccess->count(), 2);
    QCOMPARE(dump(editor->tvMenu->topLevelItem(0)), Tree);
    select(*editor, "Сервис А");
    QCOMPARE(editor->laDllName->text(), s("A.dll"));
    QCOMPARE(editor->lvRightList->count(), 3);
    // Index 1 is "Прочие". Its menu is empty, so the root stands alone and the details of the
    // service selected before have to be cleared too.
    editor->SelectConfiguration(1);
    QCOMPARE(dump(editor->tvMenu->topLevelItem(0)), s("Конфигурация меню"));
    QVERIFY(editor->laDllName->text().isEmpty());
    // The wheel turned away from the user goes to the previous configuration.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area receives its wheel events. One notch is an angle
    // of 120, and it has to move exactly one row, from 1 to 0, and rebuild the tree with it.
    QApplication::sendEvent(editor->dbgAccess->viewport(), &wheel);
    QCOMPARE(editor->dbgAccess->currentRow(), 0);
    QCOMPARE(dump(editor->tvMenu->topLevelItem(0)), Tree);
    QCOMPARE(dialogs.remaining(), 0);
}

// A menu row whose service is not in the services list the editor read stops the
// rebuild with the row's ITEMID.
void tst_MenuConfig::missingServiceStopsRebuild()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // Registered after the editor has opened and read its services, so the menu row added next
    // refers to a service the editor does not know.
    const qint64 late = f.service("{LATE}", "L.dll", "Поздний", {});
    f.pack("INS_MENUITEM", {0, f.g1, f.admins, late, s("1")});
    f.session->commit();
    try {
        // Called directly, without reopening the editor: opening again would read the services
        // anew and the row would find its service.
        editor->RebuildTree();
        QFAIL("the rebuild went through");
    } catch (const std::exception &e) {
        // The number in the message is the service's id, not the ID_CFG of the menu row that
        // refers to it.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ItemID = %1 is not found").arg(late));
    }
}

// The expected names are in tool-bar order, the menu bar's actions before the access bar's,
// because the test compares whole lists.
void tst_MenuConfig::actionsFollowNodeKind_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("nodeText");
    QTest::addColumn<QStringList>("enabled");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + s(":root"))) << engine << s("Конфигурация меню") << QStringList{"acInsMenu"};
        QTest::newRow(qPrintable(engine + s(":group")))
            << engine << s("Группа 2") << QStringList{"acInsMenu", "acDelMenu", "acRenameMenu", "acAddService"};
        QTest::newRow(qPrintable(engine + s(":service"))) << engine << s("Сервис А") << QStringList{"acDelService", "acChgRights"};
    }
}

void tst_MenuConfig::actionsFollowNodeKind()
{
    QFETCH(QString, engine);
    QFETCH(QString, nodeText);
    QFETCH(QStringList, enabled);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // The temporary QByteArray lives until the end of the full statement, so the pointer into it
    // stays valid during the call.
    select(*editor, nodeText.toUtf8().constData());
    QStringList shown;
    // Collects the enabled actions of both bars and not just the expected ones, so a command left
    // enabled by mistake also fails the comparison.
    for (QToolBar *bar : {editor->tlbrMenu, editor->tlbrAccess})
        for (QAction *a : bar->actions())
            if (a->isEnabled())
                shown.append(a->objectName());
    QCOMPARE(shown, enabled);
    // The services page takes the tree's commands away; Del there deletes services.
    editor->pcMain->setCurrentIndex(1);
    QVERIFY(!editor->acInsMenu->isEnabled());
    QVERIFY(!editor->acAddService->isEnabled());
    // In the root and group rows this action was disabled a moment ago, so its state now comes
    // from the page and not from the node still selected in the tree.
    QVERIFY(editor->acDelService->isEnabled());
}

// A new group is expected after the existing children of the selected node: behind Сервис А inside
// group 2, or behind Группа 1 at the top. The cancelled case expects the fixture's tree unchanged.
void tst_MenuConfig::addGroup_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("under");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("tree");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + s(":under a group")))
            << engine << s("Группа 2") << true << s("Конфигурация меню(Группа 1(Группа 2(Сервис А,Новая),Сервис Б))");
        QTest::newRow(qPrintable(engine + s(":at the top")))
            << engine << s("Конфигурация меню") << true << s("Конфигурация меню(Группа 1(Группа 2(Сервис А),Сервис Б),Новая)");
        QTest::newRow(qPrintable(engine + s(":cancelled"))) << engine << s("Группа 2") << false << Tree;
    }
}

void tst_MenuConfig::addGroup()
{
    QFETCH(QString, engine);
    QFETCH(QString, under);
    QFETCH(bool, accepted);
    QFETCH(QString, tree);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    select(*editor, under.toUtf8().constData());
    // Queued before the trigger, because the input dialog is opened and answered inside trigger().
    dialogs.answerInput(s("Новая"), accepted);
    editor->acInsMenu->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dump(editor->tvMenu->topLevelItem(0)), tree);
    // Changed has to stay false after a cancelled input, so it reports a real change and not
    // merely that the command ran.
    QCOMPARE(editor->Changed, accepted);
    // Committed: another session sees it.
    auto other = f.server.connectOwner();
    // A new connection starts without the schema setting, which the &schema prefix in the query
    // below relies on.
    other->setSchema(f.server.schema());
    QCOMPARE(other->singleValue(s("SELECT COUNT(*) FROM &schema.T_MENUCFG WHERE MENUNAME = :N"), {{s("N"), s("Новая")}}).toInt(),
             accepted ? 1 : 0);
}

void tst_MenuConfig::deleteGroup_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    // The four rows are g1, g2, mA and mB. Group 1 owns all of them directly or through group 2,
    // so Yes leaves 0 and No leaves 4.
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + s(":yes"))) << engine << int(win::DialogAnswer::Yes) << 0;
        QTest::newRow(qPrintable(engine + s(":no"))) << engine << int(win::DialogAnswer::No) << 4;
    }
}

// The whole branch goes, the deepest rows first, each committed on its own.
void tst_MenuConfig::deleteGroup()
{
    QFETCH(QString, engine);
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    select(*editor, "Группа 1");
    dialogs.answerMessage(win::DialogAnswer(answer), s("Удалить меню \"Группа 1\"?"));
    editor->acDelMenu->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    // Counts by configuration and not by owner, so rows orphaned by a partial delete would still
    // be counted.
    QCOMPARE(f.count(s("SELECT COUNT(*) FROM &schema.T_MENUCFG WHERE ACCESSID = :A"), {{s("A"), f.admins}}), rowsLeft);
    QCOMPARE(editor->Changed, rowsLeft == 0);
}

// The column groupSort is the sort order given to group 1 before the editor opens; owner and sort
// are what the moved row should hold afterwards. For refused moves they are the values the row had
// from the start.
void tst_MenuConfig::moves_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("groupSort");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("sort");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + s(":service onto the root is refused")))
            << engine << s("Сервис Б") << s("Конфигурация меню") << 0 << false << s("g1") << 2;
        QTest::newRow(qPrintable(engine + s(":group onto the root"))) << engine << s("Группа 2") << s("Конфигурация меню") << 0
                                                                    << true << s("top") << 0;
        // These two cases differ only in the sort order of the top group dropped on. With 5,
        // service A goes into group 1 and takes sort order 5; with 0, it lands beside group 1,
        // with owner 0 and sort order 0.
        QTest::newRow(qPrintable(engine + s(":into a top group with a sort order")))
            << engine << s("Сервис А") << s("Группа 1") << 5 << true << s("g1") << 5;
        QTest::newRow(qPrintable(engine + s(":beside a top group with sort order 0")))
            << engine << s("Сервис А") << s("Группа 1") << 0 << true << s("top") << 0;
        // The target is an entry inside group 1, so the moved group takes that entry's owner, g1,
        // and its sort order, 2.
        QTest::newRow(qPrintable(engine + s(":beside a nested entry"))) << engine << s("Группа 2") << s("Сервис Б") << 0 << true
                                                                      << s("g1") << 2;
        // Service A sits in group 2, which sits in group 1. Accepting the drop would make group 1
        // its own ancestor and cut the branch off from the root.
        QTest::newRow(qPrintable(engine + s(":into its own branch is refused")))
            << engine << s("Группа 1") << s("Сервис А") << 0 << false << s("top") << 0;
    }
}

// The moved row's new owner and sort order; the rows of the start node are named by
// the fixture (g1, g2, mA, mB).
void tst_MenuConfig::moves()
{
    QFETCH(QString, engine);
    QFETCH(QString, start);
    QFETCH(QString, target);
    QFETCH(int, groupSort);
    QFETCH(bool, moved);
    QFETCH(QString, owner);
    QFETCH(int, sort);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // Written and committed before the editor is created, since the editor reads the sort orders
    // when it opens.
    f.session->execute(s("UPDATE &schema.T_MENUCFG SET SORT_ORDER = :S WHERE ID_CFG = :ID"), {{s("S"), groupSort}, {s("ID"), f.g1}});
    f.session->commit();
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    QTreeWidgetItem *from = node(*editor, start.toUtf8().constData());
    // The id is copied before the drop. A rebuild of the tree would leave the item pointer
    // dangling, so the checks below work from this number and look the node up again by its text.
    const int row = TMenuConfig::ItemOf(from)->ID_CFG;
    // The drag is driven through the editor's own methods, with no mouse events, so the result
    // does not depend on item positions or on the drag distance.
    editor->SetDragStart(from);
    editor->EndDrag(node(*editor, target.toUtf8().constData()));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(editor->Changed, moved);
    // Translates the owner names of the data rows into this run's ids. QMap returns 0 for an
    // unknown key, the same as "top", so a misspelt owner would pass for the top level.
    const QMap<QString, qint64> owners{{s("top"), 0}, {s("g1"), f.g1}, {s("g2"), f.g2}};
    const QVariantMap id{{s("ID"), row}};
    // Read back for refused moves as well, to show that the row in the table stayed as it was and
    // not just the Changed flag.
    QCOMPARE(f.value(s("SELECT OWNER FROM &schema.T_MENUCFG WHERE ID_CFG = :ID"), id).toLongLong(), owners.value(owner));
    QCOMPARE(f.value(s("SELECT SORT_ORDER FROM &schema.T_MENUCFG WHERE ID_CFG = :ID"), id).toInt(), sort);
    // After an accepted move the entry must still be found in the tree on screen, not only in the
    // table.
    if (moved)
        QVERIFY(node(*editor, start.toUtf8().constData()));
}

void tst_MenuConfig::addItems()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    select(*editor, "Группа 2");
    QStringList offered;
    // The callback runs while trigger() is executing, so the local list it fills by reference is
    // still alive. Its return value stands for the dialog's result.
    dialogs.runDialog([&](QDialog *dialog) {
        auto *sel = qobject_cast<TSelSrv *>(dialog);
        for (int i = 0; i < sel->OfferedCount(); ++i)
            offered.append(sel->Offered(i).SrvName);
        // Only service C is offered, so index 0 is that service.
        sel->ToggleService(0);
        return int(QDialog::Accepted);
    });
    editor->acAddService->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    // Services already in this configuration's menu are not offered.
    QCOMPARE(offered, QStringList{s("Сервис В")});
    // The new entry goes into the selected group, behind the service already there.
    QCOMPARE(dump(editor->tvMenu->topLevelItem(0)), s("Конфигурация меню(Группа 1(Группа 2(Сервис А,Сервис В),Сервис Б))"));
    // Service C has no rights, so its mode is the leading character alone.
    QCOMPARE(f.value(s("SELECT ITEMMODE FROM &schema.T_MENUCFG WHERE ITEMID = :I"), {{s("I"), f.svcC}}).toString(), s("1"));
    QVERIFY(editor->Changed);

    // Nothing left to offer: said so, nothing added.
    select(*editor, "Группа 1");
    // All three services are in this configuration's menu by now, so the command answers with a
    // message and opens no selection dialog.
    dialogs.answerMessage(win::DialogAnswer::Ok, s("Нет свободных сервисов"));
    editor->acAddService->trigger();
    QCOMPARE(dialogs.remaining(), 0);
}

// The modes stand for services A, B and C with 3, 1 and 0 rights: the leading 1 and then a digit
// for each right. Hence "1000", "10", "1" with the rights unchecked and "1111", "11", "1" with
// them checked.
void tst_MenuConfig::accessModes_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<QStringList>("modes");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + s(":selection alone"))) << engine << false << QStringList{"1000", "10", "1"};
        QTest::newRow(qPrintable(engine + s(":rights follow the selection"))) << engine << true << QStringList{"1111", "11", "1"};
    }
}

// Selecting all, then inverting twice: with synchronisation the rights follow each
// service's selection; without it they stay unchecked.
void tst_MenuConfig::accessModes()
{
    QFETCH(QString, engine);
    QFETCH(bool, sync);
    QFETCH(QStringList, modes);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // Built directly, without the editor's command, and with an empty last argument, so all three
    // services can be chosen, even the two already in the menu.
    TSelSrv dialog(f.session.get(), &editor->SrvItemTbl, {});
    // Has to be set before the first selection, since the rights follow the selection only while
    // it is checked.
    dialog.chRightsAll->setChecked(sync);
    // Nothing is selected at the start, so three inversions give all, none, all. Passing through
    // "none" shows that the rights are cleared and set again together with the selection.
    dialog.SelectServices(int(TCheckOp::Invert));
    dialog.SelectServices(int(TCheckOp::Invert));
    dialog.SelectServices(int(TCheckOp::Invert));
    QCOMPARE(dialog.ChosenItems().size(), size_t(3));
    QCOMPARE(dialog.ChosenModes(), modes);
    // The shown rights are those of the current service.
    dialog.DBGrid1->setCurrentCell(0, 1);
    // Three rights mean that service A is the current one; B has one and C none.
    QCOMPARE(dialog.RightList->count(), 3);
    QCOMPARE(dialog.RightList->item(0)->checkState(), sync ? Qt::Checked : Qt::Unchecked);
    dialog.RightList->item(1)->setCheckState(sync ? Qt::Unchecked : Qt::Checked);
    // The second right is the character at index 2. With synchronisation it is cleared, "1111" to
    // "1101"; without it, it is set, "1000" to "1010".
    QCOMPARE(dialog.ChosenModes().first(), sync ? s("1101") : s("1010"));
}

void tst_MenuConfig::changeRights_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    for (const QString &engine : kivtest::engines()) {
        // Service A starts with "1010". The dialog run checks the first right, so accepting stores
        // "1110" and cancelling leaves "1010".
        QTest::newRow(qPrintable(engine + s(":ok"))) << engine << true << s("1110");
        QTest::newRow(qPrintable(engine + s(":cancel"))) << engine << false << s("1010");
    }
}

void tst_MenuConfig::changeRights()
{
    QFETCH(QString, engine);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    select(*editor, "Сервис А");
    QStringList shown;
    // Noted inside the callback and checked after it, because QVERIFY returns without a value and
    // so cannot stand in a lambda that returns int.
    bool widened = false;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *rights = qobject_cast<TRightsEdit *>(dialog);
        // The entries are read before any of them is changed, so this list shows what the dialog
        // loaded from the stored mode.
        for (int i = 0; i < rights->lvRightList->count(); ++i)
            shown.append(rights->lvRightList->item(i)->text() + (rights->lvRightList->item(i)->checkState() == Qt::Checked ? s("+") : s("-")));
        rights->lvRightList->item(0)->setCheckState(Qt::Checked);
        // An entry wider than the window widens it to the text and 80 pixels.
        const QString wide(60, u'Ш');
        rights->lvRightList->item(2)->setText(wide);
        // Measured with the list's own font, so the expected width holds whatever font the
        // platform supplies.
        widened = rights->width() == QFontMetrics(rights->lvRightList->font()).horizontalAdvance(wide) + 80;
        // Both calls set the dialog's result, which the next line passes back as the answer of the
        // scripted run.
        ok ? rights->accept() : rights->reject();
        return rights->result();
    });
    editor->acChgRights->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    // The stored "1010" without its leading character is 0, 1, 0: only the second right is
    // checked.
    QCOMPARE(shown, (QStringList{"Просмотр-", "Изменение+", "Удаление-"}));
    QVERIFY(widened);
    QCOMPARE(f.value(s("SELECT ITEMMODE FROM &schema.T_MENUCFG WHERE ID_CFG = :I"), {{s("I"), f.mA}}).toString(), stored);
    QCOMPARE(editor->Changed, ok);
}

void tst_MenuConfig::configurations()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // Reads the list afresh at each call, so the order checked is the one on screen after every
    // command.
    auto names = [&] {
        QStringList list;
        for (int i = 0; i < editor->dbgAccess->count(); ++i)
            list.append(editor->dbgAccess->item(i)->text());
        return list;
    };
    dialogs.answerInput(s("Бухгалтерия"));
    editor->acInsAccess->trigger();
    // The new configuration appears between the two others, in alphabetical order, and becomes the
    // current one; the row index of a configuration can therefore change after an insert.
    QCOMPARE(names(), (QStringList{"Админы", "Бухгалтерия", "Прочие"}));
    QCOMPARE(editor->dbgAccess->currentItem()->text(), s("Бухгалтерия"));

    // A copy takes the menu along; an empty name is refused.
    editor->SelectConfiguration(0);
    // The answers are used in the order they are queued: first the empty name, then the message
    // that refuses it. The count below shows that no configuration was created.
    dialogs.answerInput(QString()).answerMessage(win::DialogAnswer::Ok, s("Отсутствуют данные в поле \"Название\""));
    editor->acCreateLike->trigger();
    QCOMPARE(names().size(), 3);
    dialogs.answerInput(s("Копия"));
    editor->acCreateLike->trigger();
    QCOMPARE(editor->dbgAccess->currentItem()->text(), s("Копия"));
    QCOMPARE(dump(editor->tvMenu->topLevelItem(0)), Tree);

    dialogs.answerInput(s("Копия 2"));
    editor->acUpdAccess->trigger();
    QCOMPARE(editor->dbgAccess->currentItem()->text(), s("Копия 2"));

    // The copy is still the current configuration after its renaming, so the delete command and
    // its question refer to it.
    dialogs.answerMessage(win::DialogAnswer::Yes, s("Удалить запись \"Копия 2\"?"));
    editor->acDelAccess->trigger();
    QCOMPARE(names(), (QStringList{"Админы", "Бухгалтерия", "Прочие"}));
    QCOMPARE(dialogs.remaining(), 0);
    // Counted over all configurations. The copy had four menu rows of its own, so 4 here means
    // that they went with it and the original's four stayed.
    QCOMPARE(f.count(s("SELECT COUNT(*) FROM &schema.T_MENUCFG")), 4);
}

void tst_MenuConfig::deleteHeldConfiguration()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // Adds a user who holds the administrators' configuration, so deleting that configuration
    // would leave the user's ACCESSID without a target.
    f.session->execute(s("INSERT INTO &schema.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN) VALUES (7, 'CLERK', :A, 0)"), {{s("A"), f.admins}});
    f.session->commit();
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // The first answer gives no text to compare, as the wording of that question is checked in
    // configurations(). The refusal comes only after the operator has said Yes.
    dialogs.answerMessage(win::DialogAnswer::Yes).answerMessage(win::DialogAnswer::Ok, s("Нельзя удалить, пока закреплены пользователи"));
    editor->acDelAccess->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(editor->dbgAccess->count(), 2);
    // The menu rows are counted too, so a delete that removed them before noticing the users would
    // fail here.
    QCOMPARE(f.count(s("SELECT COUNT(*) FROM &schema.T_MENUCFG WHERE ACCESSID = :A"), {{s("A"), f.admins}}), 4);
}

// Del in the configuration list asks about the configuration; in the tree, about the
// selected entry.
void tst_MenuConfig::deleteKeyFollowsFocus()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.shownEditor();
    QVERIFY(editor->isActiveWindow());
    // A tree entry is selected before the list takes the focus, so both parts have something to
    // delete and only the focus can decide between them.
    select(*editor, "Сервис Б");
    editor->dbgAccess->setFocus();
    // Answered No, so the configuration and its menu are still there for the second key press.
    dialogs.answerMessage(win::DialogAnswer::No, s("Удалить запись \"Админы\"?"));
    QTest::keyClick(editor->dbgAccess, Qt::Key_Delete);
    QCOMPARE(dialogs.remaining(), 0);
    editor->tvMenu->setFocus();
    dialogs.answerMessage(win::DialogAnswer::No, s("Удалить пункт меню \"Сервис Б\"?"));
    QTest::keyClick(editor->tvMenu, Qt::Key_Delete);
    QCOMPARE(dialogs.remaining(), 0);
    // Shows that neither key press opened a further dialog, as would happen if both the list and
    // the tree handled the same key.
    QCOMPARE(dialogs.unexpected(), 0);
}

// New services of the program folder's modules are written with their rights; one of
// them registered already is not offered again.
void tst_MenuConfig::registerServices()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // A folder of its own holding one module, so the search for services finds only what this
    // module offers.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(KIV_TEST_MODULE_DIR "/KivFixtureService.so"), folder.filePath(s("KivFixtureService.so"))));
    // A setting of the whole process, put back to an empty path below once the command has run. No
    // QVERIFY stands between the two calls, so a failed check cannot leave it set for the tests
    // that follow.
    win::setProgramFolder(folder.path());
    // This GUID is written without braces, while the new service's row below is looked up with
    // them. The total of 5 holds only if the one already registered is recognised in this spelling
    // too.
    f.service("6F1D2C3B-0A4E-4F5A-9B8C-7D6E5F4A3B22", "KivFixtureService.dll", "Второй сервис", {"Просмотр"});
    f.session->commit();
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    editor->pcMain->setCurrentIndex(1);
    // Accepts the dialog as it opens, so what is registered is its initial selection.
    dialogs.runDialog([](QDialog *dialog) {
        dialog->accept();
        return dialog->result();
    });
    editor->Services->acAddSrv->trigger();
    win::setProgramFolder(QString());
    QCOMPARE(dialogs.remaining(), 0);
    const QVariantMap guid{{s("G"), s("{6F1D2C3B-0A4E-4F5A-9B8C-7D6E5F4A3B21}")}};
    QCOMPARE(f.value(s("SELECT SRVNAME FROM &schema.T_SRVITEMS WHERE GUID = :G"), guid).toString(), s("Тестовый сервис"));
    QCOMPARE(f.value(s("SELECT DLLNAME FROM &schema.T_SRVITEMS WHERE GUID = :G"), guid).toString(), s("KivFixtureService.dll"));
    // The rights are counted through the service's GUID, because the test does not know the ITEMID
    // given to the new row.
    QCOMPARE(f.count(s("SELECT COUNT(*) FROM &schema.T_SRVITEMS_MODE M JOIN &schema.T_SRVITEMS S ON S.ITEMID = M.ITEMID "
                       "WHERE S.GUID = :G"), guid),
             3);
    // Services A, B and C, the one registered beforehand and the new one make 5.
    QCOMPARE(f.count(s("SELECT COUNT(*) FROM &schema.T_SRVITEMS")), 5);
    QCOMPARE(editor->Services->dbgServices->rowCount(), 5);
    QVERIFY(editor->Changed);
}

// The services print as a table in the preview; the list keeps its current row.
void tst_MenuConfig::printServices()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // The printed list is far longer than in the other tests, 83 services with the fixture's
    // three. The strings made by qPrintable last until the end of the call, which is as long as
    // service() needs them.
    for (int i = 0; i < 80; ++i)
        f.service(qPrintable(QStringLiteral("{P%1}").arg(i)), "P.dll", qPrintable(QStringLiteral("Печать %1").arg(i)), {});
    f.session->commit();
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    editor->pcMain->setCurrentIndex(1);
    // Row 2 counts from 0; the table's record number counts from 1, so the check at the end
    // expects 3.
    editor->Services->dbgServices->setCurrentCell(2, 0);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(s("services.pdf"));
    dialogs.runDialog([&](QDialog *dialog) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Emitting the preview's own signal makes the connected painting code draw on this
        // printer. The same code that fills the preview thus writes a PDF, without a screen or a
        // real printer.
        emit qobject_cast<QPrintPreviewDialog *>(dialog)->paintRequested(&printer);
        return int(QDialog::Rejected);
    });
    editor->Services->acPrint->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(QFileInfo(pdf).size() > 0);
    // Printing has to go through the records of the same table the list shows; the position must
    // be back where the operator left it.
    QCOMPARE(editor->SrvItemTbl.recNo(), 3);
}

// The services' names and files show whole in their columns, a long English name as a
// long Russian one.
void tst_MenuConfig::servicesShowWhole()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    f.service("{L1}", "KivImportParameterFiles.dll", "Loading parameter and software files", {});
    f.service("{L2}", "KivConfigurationsOfTerminals.dll", "Загрузка файлов параметров и ПО", {});
    f.session->commit();
    auto editor = f.shownEditor();
    editor->pcMain->setCurrentIndex(1);
    // Lets pending layout and resize events run first, so the column widths measured below are the
    // final ones.
    QCoreApplication::processEvents();
    const QTableWidget *grid = editor->Services->dbgServices;
    // The fixture's three services and the two long ones. Without this check an empty grid would
    // let the loop below pass without measuring anything.
    QVERIFY(grid->rowCount() >= 5);
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column : {0, 1}) {
            const QString text = grid->item(row, column)->text();
            // The cell's text keeps its margins either side.
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            // The text width plus both margins has to fit the column. With a style margin of 2,
            // for example, 2 * (2 + 1) = 6 pixels are added to the text's width.
            QVERIFY2(grid->fontMetrics().horizontalAdvance(text) + margins <= grid->columnWidth(column), qPrintable(text));
        }
    }
}

// Toggling one service's button, then inverting twice: values of 0 and 1 come back,
// any other value becomes 1.
void tst_MenuConfig::toolButtons()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // 7 is neither of the two values a check box stands for, and it is set before the editor reads
    // the services.
    f.session->execute(s("UPDATE &schema.T_SRVITEMS SET CREATEBTN = 7 WHERE ITEMID = :I"), {{s("I"), f.svcC}});
    f.session->commit();
    win::ScriptedDialogs dialogs;
    auto editor = f.editor();
    // The record commands of both pages show a navigator's pictures.
    for (QAction *command : {editor->acInsAccess, editor->acUpdAccess, editor->acDelAccess, editor->acRefreshAccess,
                             editor->Services->acAddSrv, editor->Services->acDelSrv, editor->Services->acRefreshSrv})
        QVERIFY2(!command->icon().isNull(), qPrintable(command->text()));
    editor->pcMain->setCurrentIndex(1);
    TSrvItemsPage *page = editor->Services;
    // Reads the table by the service's id, so the checks do not depend on the order of rows in the
    // grid.
    auto button = [&](qint64 id) { return f.value(s("SELECT CREATEBTN FROM &schema.T_SRVITEMS WHERE ITEMID = :I"), {{s("I"), id}}).toInt(); };
    // Row 0 is service A, whose button goes from 1 to 0.
    page->ToggleButton(0);
    QCOMPARE(button(f.svcA), 0);
    // -1 inverts the value of every service. Over the two calls A goes 0, 1, 0 and B goes 1, 0, 1,
    // while C goes 7, 1, 0.
    page->SetButtons(-1);
    QCOMPARE(button(f.svcC), 1);
    page->SetButtons(-1);
    QCOMPARE(button(f.svcA), 0);
    QCOMPARE(button(f.svcB), 1);
    QCOMPARE(button(f.svcC), 0);
    // Column 2 holds the check box, which has to agree with the 0 stored for service A.
    QCOMPARE(page->dbgServices->item(0, 2)->checkState(), Qt::Unchecked);
    QVERIFY(editor->Changed);
    QCOMPARE(dialogs.remaining(), 0);
}

// At the size the editor opens at, a group's and a service entry's commands are all on
// their tool bars, none in an overflow.
void tst_MenuConfig::commandsInSight()
{
    QFETCH(QString, engine);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    win::ScriptedDialogs dialogs;
    auto editor = f.shownEditor();
    QVERIFY(editor->isActiveWindow());
    for (const char *text : {"Группа 2", "Сервис А"}) {
        select(*editor, text);
        // A new selection can change what the bars show, so their layout has to be brought up to
        // date before any geometry is read.
        QApplication::processEvents();
        for (QToolBar *bar : {editor->tlbrMenu, editor->tlbrAccess}) {
            if (!bar->isVisible())
                continue;
            // This is the object name Qt gives to a tool bar's extension button. The button may
            // not exist at all, which is as good as hidden.
            const auto *overflow = bar->findChild<QToolButton *>(s("qt_toolbar_ext_button"));
            QVERIFY2(!overflow || !overflow->isVisible(), text);
            for (QAction *a : bar->actions()) {
                const QWidget *button = bar->widgetForAction(a);
                // Every action is checked, enabled or not. widgetForAction gives null for an
                // action without a widget on the bar, so the pointer is tested first.
                QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
                // The button is a child of the bar, so its geometry is in the bar's coordinates
                // and can be compared with rect() directly.
                QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(a->text()));
            }
        }
    }
}

void tst_MenuConfig::deleteUsedService_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("second");
    // Each of the two services in the menu: the tree's rebuild names them both, the one
    // deep in a group last.
    for (const QString &engine : kivtest::engines()) {
        for (const char *name : {"Сервис А", "Сервис Б"}) {
            // Both cases answer the first question with Yes and differ only in the second. Cancel
            // there has to keep the service itself as well, not just its menu entries.
            QTest::newRow(qPrintable(engine + s(":cancel keeps everything:") + s(name))) << engine << s(name) << int(win::DialogAnswer::Cancel);
            QTest::newRow(qPrintable(engine + s(":ok deletes the entries too:") + s(name))) << engine << s(name) << int(win::DialogAnswer::Ok);
        }
    }
}

// Ctrl+D on a service in the list deletes that service with its menu entries; every
// other one keeps its registration, rights and menu places.
void tst_MenuConfig::deleteUsedService()
{
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(int, second);
    MenuFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    // The table name cannot be a bind value, so it is put in through arg(); the id stays a
    // parameter.
    const QString rows = s("SELECT COUNT(*) FROM &schema.%1 WHERE ITEMID = :I");
    // Gives the numbers of registrations, rights and menu entries of one service. With the
    // fixture's data that is 1, 3, 1 for A, 1, 1, 1 for B and 1, 0, 0 for C.
    const auto kept = [&](qint64 itemId) {
        return QList<int>{f.count(rows.arg(s("T_SRVITEMS")), {{s("I"), itemId}}), f.count(rows.arg(s("T_SRVITEMS_MODE")), {{s("I"), itemId}}),
                          f.count(rows.arg(s("T_MENUCFG")), {{s("I"), itemId}})};
    };
    const QList<qint64> services{f.svcA, f.svcB, f.svcC};
    // Taken before the editor opens, as the state that the services not chosen must still have at
    // the end.
    QList<QList<int>> before;
    for (qint64 itemId : services)
        before << kept(itemId);
    win::ScriptedDialogs dialogs;
    auto editor = f.shownEditor();
    QVERIFY(editor->isActiveWindow());
    editor->pcMain->setCurrentIndex(1);
    QTableWidget *grid = editor->Services->dbgServices;
    // findItems looks through all columns, but only the name column can hold this text, so one
    // match means one row.
    const auto shown = grid->findItems(name, Qt::MatchExactly);
    QCOMPARE(int(shown.size()), 1);
    // The chosen service has to be the current row before the key is pressed, since the command
    // takes its service from there. The name in both expected questions confirms that it is the
    // right one.
    grid->setCurrentCell(shown.first()->row(), 0);
    grid->setFocus();
    dialogs.answerMessage(win::DialogAnswer::Yes, s("Удалить сервис \"%1\"?").arg(name))
        .answerMessage(win::DialogAnswer(second), s("2)  Удалить все вхождения сервиса \"%1\" из меню?").arg(name));
    // Pressed as a real key on the focused list, so the shortcut is tested along with the command.
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(dialogs.remaining(), 0);
    const bool deleted = second == int(win::DialogAnswer::Ok);
    const qint64 chosen = name == s("Сервис А") ? f.svcA : f.svcB;
    // Goes over the three services and not just the chosen one, so a delete that hits a
    // neighbouring service or its menu entries is caught.
    for (int i = 0; i < services.size(); ++i) {
        const QList<int> now = kept(services[i]);
        if (deleted && services[i] == chosen)
            QCOMPARE(now, (QList<int>{0, 0, 0}));
        else
            QCOMPARE(now, before[i]);
    }
    // The grid has to follow the table: one row fewer after a delete, all three after a cancel.
    QCOMPARE(grid->rowCount(), deleted ? 2 : 3);
    QCOMPARE(grid->findItems(name, Qt::MatchExactly).size(), deleted ? 0 : 1);
}

// Supplies main() with a QApplication, which the widgets need. The class is defined in this
// source, so its moc output is included right after.
QTEST_MAIN(tst_MenuConfig)
#include "tst_MenuConfig.moc"
