// Service items without a database: a module of the older kind (InitService and a
// service object) through opening, the forwarded commands, the callback's answers and
// freeing; and the failures of opening.

#include "CallbackIMPL.h"
#include "MenuCfgIMPL.h"
#include "ServiceListIMPL.h"
#include "moduleloader.h"
#include "session.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

const QString OldModule = QStringLiteral("KivFixtureOldService.dll");
const QString OldGuid = QStringLiteral("{0A0B0C0D-1111-4222-8333-944455556661}");
const QString NoFormGuid = QStringLiteral("{0A0B0C0D-1111-4222-8333-944455556662}");

QStringList &oldLog()
{
    win::ModuleLoader &loader = win::ModuleLoader::instance();
    auto log = reinterpret_cast<QStringList *(*)()>(loader.resolve(loader.handleOf(OldModule), "OldFixtureLog"));
    static QStringList none;
    return log ? *log() : none;
}

const QString FormModule = QStringLiteral("KivFixtureService.dll");
const QString FormGuid = QStringLiteral("{6F1D2C3B-0A4E-4F5A-9B8C-7D6E5F4A3B21}");

QStringList &formLog()
{
    win::ModuleLoader &loader = win::ModuleLoader::instance();
    auto log = reinterpret_cast<QStringList *(*)()>(loader.resolve(loader.handleOf(FormModule), "FixtureLog"));
    static QStringList none;
    return log ? *log() : none;
}

QString openError(TServiceItem &item)
{
    try {
        item.SrvAction();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class tst_ServiceItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { win::setProgramFolder(QStringLiteral(KIV_TEST_MODULE_DIR)); }
    void cleanupTestCase() { win::setProgramFolder(QString()); }
    void init() { oldLog().clear(); }
    void formModule();
    void olderModule();
    void olderModuleCommands_data();
    void olderModuleCommands();
    void olderModuleFailures_data();
    void olderModuleFailures();
};

// A module with InitServiceForm: one form for repeated opens, the commands through
// IDorvalex, and the callback's answers 0, 1, 3 and 4.
void tst_ServiceItem::formModule()
{
    TServiceManager manager;
    TCallback callback;
    TServiceItem item(FormModule, FormGuid);
    QVERIFY(item.FormExported());
    item.SetMode(QStringLiteral("11"));
    manager.Add(&item);
    manager.SetCallback(&callback);
    formLog().clear();
    item.SrvAction();
    QVERIFY(item.Form() && item.Intf());
    item.SrvAction();
    QCOMPARE(formLog().filter(QStringLiteral("init")), QStringList{QStringLiteral("init %1 11").arg(FormGuid)});
    item.ShowFind();
    item.ShowSort();
    item.ShowReport();
    item.ShowFilter();
    QCOMPARE(formLog().mid(formLog().size() - 4), (QStringList{"find", "sort", "report", "filter"}));

    const std::u16string guid = FormGuid.toLower().toStdU16String();
    QCOMPARE(callback.ExecServiceCmd(nullptr, u"{no-such-service}", 0), 3);
    QCOMPARE(callback.ExecServiceCmd(guid.c_str(), nullptr, 9), 4);
    QCOMPARE(callback.ExecServiceCmd(guid.c_str(), nullptr, 2), 4);
    QVERIFY(item.Form());
    QCOMPARE(callback.ExecServiceCmd(nullptr, guid.c_str(), 0), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(formLog().contains(QStringLiteral("callback 1 -> 0")));
    QVERIFY(!item.Form());
    QCOMPARE(callback.ExecServiceCmd(nullptr, guid.c_str(), 0), 1);
    item.SrvAction();
    QCOMPARE(formLog().filter(QStringLiteral("init")).size(), 2);
}

// Opening calls InitService once, hands over session and schema, shows the form; the
// next open only shows it again; the form's own end is reported through the callback.
void tst_ServiceItem::olderModule()
{
    TServiceManager manager;
    TCallback callback;
    TServiceItem item(OldModule, OldGuid);
    QVERIFY(!item.FormExported());
    item.SetMode(QStringLiteral("101"));
    manager.Add(&item);
    db::Session session;
    manager.SetSession(&session);
    manager.SetShema(QStringLiteral("KIV"));
    manager.SetCallback(&callback);

    item.SrvAction();
    QVERIFY(item.Service());
    QVERIFY(item.Form());
    QVERIFY(item.Form()->isVisible());
    QCOMPARE(oldLog(), (QStringList{QStringLiteral("init %1 101").arg(OldGuid), QStringLiteral("connection session KIV")}));
    QWidget *form = item.Form();
    item.SrvAction();
    QCOMPARE(item.Form(), form);
    QCOMPARE(oldLog().filter(QStringLiteral("init")).size(), 1);
    QVERIFY(item.GetStatus() & TServiceItem::StatusVisible);

    // Command 0 asks the service to close; its form goes and calls back with 1.
    const std::u16string guid = OldGuid.toLower().toStdU16String();
    QCOMPARE(callback.ExecServiceCmd(guid.c_str(), nullptr, 0), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(oldLog().contains(QStringLiteral("close")));
    QVERIFY(oldLog().contains(QStringLiteral("callback 1 -> 0")));
    QVERIFY(!item.Service());
    QVERIFY(!item.Form());
    QCOMPARE(callback.ExecServiceCmd(guid.c_str(), nullptr, 0), 1);

    item.SrvAction();
    QCOMPARE(oldLog().filter(QStringLiteral("init")).size(), 2);
    item.FreeService();
    QVERIFY(oldLog().contains(QStringLiteral("service destroyed")));
    QVERIFY(oldLog().contains(QStringLiteral("form destroyed")));
    QVERIFY(!item.Form());
}

void tst_ServiceItem::olderModuleCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("received");
    QTest::newRow("find") << 1 << "command 0 1";
    QTest::newRow("sort") << 2 << "command 0 2";
    QTest::newRow("report") << 3 << "command 0 3";
    QTest::newRow("filter") << 4 << "command 0 4";
}

// Find, sort, report and filter reach an older service as posted messages.
void tst_ServiceItem::olderModuleCommands()
{
    QFETCH(int, command);
    QFETCH(QString, received);
    TServiceItem item(OldModule, OldGuid);
    void (TServiceItem::*const commands[])() = {&TServiceItem::ShowFind, &TServiceItem::ShowSort,
                                                &TServiceItem::ShowReport, &TServiceItem::ShowFilter};
    TCallback callback;
    TServiceManager manager;
    manager.Add(&item);
    manager.SetCallback(&callback);
    item.SrvAction();
    oldLog().clear();
    (item.*commands[command - 1])();
    QVERIFY(oldLog().isEmpty()); // posted, not sent
    QCoreApplication::processEvents();
    QCOMPARE(oldLog(), QStringList{received});
    item.FreeService();
}

void tst_ServiceItem::olderModuleFailures_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("message");
    QTest::newRow("object without form") << NoFormGuid << QStringLiteral("TServiceItem.SrvAction: %1: Form is not defined").arg(NoFormGuid);
    QTest::newRow("no object") << QStringLiteral("{unknown}") << QStringLiteral("TServiceItem.SrvAction: Form is not created");
}

void tst_ServiceItem::olderModuleFailures()
{
    QFETCH(QString, guid);
    QFETCH(QString, message);
    TServiceItem item(OldModule, guid);
    QCOMPARE(openError(item), message);
    QVERIFY(!item.Form());
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("The Form is not created"));
    item.ShowFind();
    QCOMPARE(dialogs.remaining(), 0);
}

QTEST_MAIN(tst_ServiceItem)
#include "tst_ServiceItem.moc"
