// A template's file operations on both engines: the list and deletion routines, the
// add flow through the file packer and the import, deletion with marks, and the
// template window's commit or rollback around the dialog. Dialogs are scripted.

#include "uAddFileOperation.h"
#include "uFileOperation.h"
#include "uTemplate.h"

#include "templatetestsql.h"
#include "testserver.h"

#include "uOraStoredProc.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "sqlmonitor.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtTest/QTest>

namespace {

// Application 501 (type 1) with version 601 and template 700 on it; configuration 800
// stands on the template with terminal 900, whose cached document is current.
struct Env
{
    // Returns early with session still null when the server is not ready, so each test puts
    // KIV_REQUIRE_SERVER right after building its Env.
    explicit Env(const QString &engine)
        : server(engine, kivtest::TestServer::Install)
    {
        if (!server.isReady() || !dir.isValid())
            return;
        // The tests of failures read Kiverror.log from this temporary folder, so the program
        // folder is set before any form is created.
        win::setProgramFolder(dir.path());
        session = server.connectOperator();
        // The import's texts pass through the operator's language.
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"),
                             QVariantMap{{QStringLiteral("P_LANG_ID"), 25}, {QStringLiteral("P_SUB_ID"), 0}});
        // Ordered from parent to child, so that each row finds the ids it refers to already
        // stored: version 601 needs application 501, template 700 needs version 601, and
        // configuration 800 needs both the template and the version.
        const QStringList rows{
            QStringLiteral("APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'about', 1)"),
            QStringLiteral("APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (601, 501, '1.0', 'A')"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (700, 'T1', 601)"),
            QStringLiteral("TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID) VALUES (800, 700, 601)"),
            QStringLiteral("LS_TERMINAL (TERMINALID, TPID, TTID) VALUES (900, 1, 1)"),
            QStringLiteral("TERMINALGROUP (TERMINALCONFIGID, TERMINALID, CACHESTATE) VALUES (800, 900, 1)"),
        };
        for (const QString &row : rows)
            exec(QStringLiteral("INSERT INTO &schema.") + row);
        // Committed so that other connections see the base rows, and so that a rollback during a
        // test takes back the test's own work and not these.
        session->commit();
        CreateComLanguages(server.schema(), session.get());
    }
    // The body runs before the members are destroyed, so the translation module is released while
    // the session it was created with still exists. The program folder must not go on naming the
    // temporary folder, which dir removes afterwards.
    ~Env()
    {
        ReleaseTranslationModule();
        win::setProgramFolder(QString());
    }

    void exec(const QString &sql) { templatetest::exec(session.get(), server.schema(), sql); }
    QStringList read(db::Session *on, const QString &sql)
    {
        return templatetest::read(on, server.schema(), sql);
    }
    QStringList read(const QString &sql) { return read(session.get(), sql); }
    // Reads over a second connection, which does not see what the test's session has left
    // uncommitted. A value found here has therefore really been committed.
    QStringList committed(const QString &sql)
    {
        auto other = server.connectAdmin();
        return read(other.get(), sql);
    }
    // The packet codes of the template's rows in row order, as "row:code".
    QString packets()
    {
        // Cell 301 holds the packet code, so each packet gives one entry. A row read as "4|7"
        // becomes "4:7", and a template without packets gives an empty text.
        return read(QStringLiteral("SELECT ROWNUMBER, PARAMVALUE FROM &schema.TEMPLATEFILEOPERATION "
                                   "WHERE PARAMCONFIGID = 301 ORDER BY ROWNUMBER"))
            .join(QLatin1Char(','))
            .replace(QLatin1Char('|'), QLatin1Char(':'));
    }

    // Rows of the template as the import stores them: one row number per packet, the
    // packet code and the file name in their cells. Module 11 of "Kalvoro" holds them.
    void addPackets(const QList<std::pair<int, QString>> &packets)
    {
        // The module is looked up first, so a test may call this more than once without inserting
        // 950 twice. Nothing is committed here: the rows stay in the session's open transaction.
        if (read(QStringLiteral("SELECT MODULEID FROM &schema.MODULE WHERE MODULEID = 950")).isEmpty()) {
            exec(QStringLiteral("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPTYPEID) VALUES (502, 'Kalvoro', 2)"));
            exec(QStringLiteral("INSERT INTO &schema.MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (950, 502, 11, 'FTP')"));
        }
        for (const auto &[row, code] : packets) {
            // Code 3, an append, carries no file name. Packet {4, "7"} is stored as two rows with
            // ROWNUMBER 4: cell 301 with "7" and cell 304 with "f4.bin".
            const QString name = code == QLatin1String("3") ? QString() : QStringLiteral("f%1.bin").arg(row);
            for (const auto &[cell, value] : {std::pair{301, code}, std::pair{304, name}})
                exec(QStringLiteral("INSERT INTO &schema.TEMPLATEFILEOPERATION "
                                    "(TEMPLATECONFIGID, MODULEID, ROWNUMBER, PARAMCONFIGID, PARAMVALUE) "
                                    "VALUES (700, 950, %1, %2, '%3')")
                         .arg(row)
                         .arg(cell)
                         .arg(value));
        }
    }
    // A load on rows 1-4, a rename on 5, a delete on 6 and a load on 7-9.
    void addThreeKinds()
    {
        // Code 0 opens a load, 3 appends to it and 7 closes it, while 1 and 2 are operations of a
        // single packet. The nine packets therefore make four operations, beginning at rows 1, 5,
        // 6 and 7.
        addPackets({{1, "0"}, {2, "3"}, {3, "3"}, {4, "7"}, {5, "1"}, {6, "2"}, {7, "0"}, {8, "3"}, {9, "7"}});
    }

    // Prepares the dialog as its opener would: the ids are set and the list is opened before it is
    // shown. It is shown without a modal loop, so the test keeps control and can trigger the
    // actions itself. Another templateId lets a test work on a template that does not exist.
    std::unique_ptr<TfFileOperation> openDialog(int templateId = 700)
    {
        std::unique_ptr<TfFileOperation> dialog(CreateForm<TfFileOperation>(nullptr, server.schema(), session.get()));
        dialog->TemplateId = templateId;
        dialog->AppVersionId = 601;
        // Set before open(), because the list is read with the value the parameter has at that
        // moment.
        dialog->ospGetFileOperation->setParamValue(QStringLiteral("ATEMPLATE"), templateId);
        dialog->ospGetFileOperation->open();
        dialog->show();
        return dialog;
    }

    // A file beside the test with the given bytes.
    QString file(const QString &name, const QByteArray &bytes)
    {
        // The file closes when f goes out of scope, so the bytes are on disk before a test passes
        // the returned path on. A failed write gives just a warning here and shows up in the
        // test's own checks.
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qWarning("cannot write %s", qPrintable(f.fileName()));
        return f.fileName();
    }

    // The add dialog answered with a file name and a storage; a dialog that stays open
    // after OK is cancelled.
    void answerAdd(const QString &fileName, const QString &storage = QStringLiteral("sram"))
    {
        // This only queues the script, which runs when the code under test opens its dialog;
        // answerAdd therefore has to come before the action is triggered. The texts are captured
        // by value because the script outlives this call.
        dialogs.runDialog([fileName, storage](QDialog *dialog) {
            auto *add = qobject_cast<TfAddFileOperation *>(dialog);
            if (!add)
                return int(QDialog::Rejected);
            // Shown first because isVisible() below tells whether OK was accepted. A dialog that
            // was never shown would look closed in either case.
            add->show();
            add->edtFileName->setText(fileName);
            add->cbStorage->setCurrentText(storage);
            add->OkBtn->click();
            // A refused OK leaves the dialog open. Cancelling it gives the script a result to
            // return, so the caller under test can go on.
            if (add->isVisible())
                add->CancelBtn->click();
            return add->result();
        });
    }

    // Members are destroyed in reverse order, so the session closes before the server it is
    // connected to, and the folder is removed last.
    QTemporaryDir dir;
    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    win::ScriptedDialogs dialogs;
};

// The routine calls of one name that ran, with their parameter lines.
struct CallLog
{
    // Listens from construction on, so a test creates the log right before the step it wants to
    // count. The monitor is one shared instance, so its former state is kept and put back by the
    // destructor.
    explicit CallLog(const QString &routine)
    {
        db::SqlMonitor &monitor = db::SqlMonitor::instance();
        m_wasActive = monitor.isActive();
        monitor.setActive(true);
        m_id = monitor.addListener([this, routine](const db::MonitorEvent &e) {
            // Events with an elapsed time of zero or more are passed over. The name may stand
            // anywhere in the text and in any case, so a schema or package in front of it does not
            // matter.
            if (e.elapsedMicroseconds < 0 && e.text.contains(routine, Qt::CaseInsensitive))
                calls << e.params;
        });
    }
    // The listener holds a pointer to this object, so it has to be removed before the object goes.
    ~CallLog()
    {
        db::SqlMonitor::instance().removeListener(m_id);
        db::SqlMonitor::instance().setActive(m_wasActive);
    }
    // The value of one parameter in each call, in call order.
    QStringList values(const QString &name) const
    {
        // The parameters come as lines of the form NAME=value: "AARRRLINKID=5" gives "5".
        // Including the equals sign in the prefix keeps a longer name with the same beginning from
        // matching.
        QStringList result;
        for (const QString &params : calls)
            for (const QString &line : params.split(QLatin1Char('\n')))
                if (line.startsWith(name + QLatin1Char('='), Qt::CaseInsensitive))
                    result << line.section(QLatin1Char('='), 1);
        return result;
    }
    QStringList calls;

private:
    int m_id = 0;
    bool m_wasActive = false;
};

// Written without schema and package, since CallLog looks for the name anywhere in the statement.
const QString s_listRoutine = QStringLiteral("f_getFileOperation");
const QString s_deleteRoutine = QStringLiteral("p_DeleteFileOperation");

} // namespace

// Qt Test calls the slot with the _data suffix before each test and runs the test once per row it
// adds. Where a test needs nothing but the engine, that slot is written inline.
class tst_FileOperation : public QObject
{
    Q_OBJECT
private slots:
    void list_data() { kivtest::addEngineRows(); }
    void list();
    void deleteRoutine_data();
    void deleteRoutine();
    void addOperation_data();
    void addOperation();
    void addRefused_data();
    void addRefused();
    void secondAddRefusedDuringImport_data() { kivtest::addEngineRows(); }
    void secondAddRefusedDuringImport();
    void browse_data();
    void browse();
    void importErrorClosesDialog_data() { kivtest::addEngineRows(); }
    void importErrorClosesDialog();
    void deleteMarked_data() { kivtest::addEngineRows(); }
    void deleteMarked();
    void deleteCurrent_data() { kivtest::addEngineRows(); }
    void deleteCurrent();
    void openerCommitsOrRollsBack_data();
    void openerCommitsOrRollsBack();
    void openerLogsListFailure_data() { kivtest::addEngineRows(); }
    void openerLogsListFailure();
};

// One row per operation, named by its first packet, with its kind and file name.
void tst_FileOperation::list()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addThreeKinds();
    db::StoredProc proc(env.session.get());
    proc.setStoredProcName(env.server.schema() + QStringLiteral(".pck_ftp.f_getFileOperation"));
    proc.setParamValue(QStringLiteral("ATEMPLATE"), 700);
    proc.open();
    QStringList rows;
    for (proc.first(); !proc.isEof(); proc.next()) {
        QStringList values;
        // The values are joined in this order, so "5|5|1|5|..." below reads as ARRAYROWID 5,
        // ARRRLINKID 5, PARAMVALUE 1 and ROWNUMBER 5.
        for (const char *field : {"ARRAYROWID", "ARRRLINKID", "PARAMVALUE", "ROWNUMBER", "FILEOPERNAME", "FILENAME",
                                  "APPLICATIONVERSIONID", "TEMPLATECONFIGID"})
            values << proc.value(QLatin1String(field)).toString();
        rows << values.join(QLatin1Char('|'));
    }
    // Rows 2 to 4 are missing because they belong to the load that begins at row 1, and rows 8 and
    // 9 to the one at row 7. The numbers keep their gaps; the operations are not counted anew.
    QCOMPARE(rows, QStringList({QStringLiteral("1|1|0|1|Создать файл|f1.bin|601|700"),
                                QStringLiteral("5|5|1|5|Переименовать файл|f5.bin|601|700"),
                                QStringLiteral("6|6|2|6|Удалить файл|f6.bin|601|700"),
                                QStringLiteral("7|7|0|7|Создать файл|f7.bin|601|700")}));
}

void tst_FileOperation::deleteRoutine_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("damagedLoad"); // the first load has lost its close packet
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("left"); // empty: the call is refused and nothing changes
    const QString all = QStringLiteral("1:0,2:3,3:3,4:7,5:1,6:2,7:0,8:3,9:7");
    for (const QString &engine : kivtest::engines()) {
        // The engine in front of the tag keeps the row names unique and tells which engine failed.
        const auto row = [&](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)));
        };
        // Deletion starts at row 1 and ends with row 4, which holds the close code 7.
        row("load up to its close packet") << engine << false << 1 << 0 << QStringLiteral("5:1,6:2,7:0,8:3,9:7");
        row("last load") << engine << false << 7 << 0 << QStringLiteral("1:0,2:3,3:3,4:7,5:1,6:2");
        row("rename alone") << engine << false << 5 << 1 << QStringLiteral("1:0,2:3,3:3,4:7,6:2,7:0,8:3,9:7");
        row("delete alone") << engine << false << 6 << 2 << QStringLiteral("1:0,2:3,3:3,4:7,5:1,7:0,8:3,9:7");
        // The test removes row 4 first, which leaves 1:0, 2:3, 3:3 followed by 5:1. Row 5 begins
        // another operation, so deletion has to end before it although no close packet was met.
        row("load without close stops at the next operation") << engine << true << 1 << 0
                                                              << QStringLiteral("5:1,6:2,7:0,8:3,9:7");
        // Row 5 holds code 1 but the call names operation 0, as a list that is out of date would.
        row("another operation than listed") << engine << false << 5 << 0 << QString();
        // Code 3 does match row 2, but an append does not begin an operation, so the row cannot be
        // deleted by itself.
        row("a packet inside a load") << engine << false << 2 << 3 << QString();
        row("no such row") << engine << false << 42 << 0 << QString();
    }
}

void tst_FileOperation::deleteRoutine()
{
    QFETCH(QString, engine);
    QFETCH(bool, damagedLoad);
    QFETCH(int, link);
    QFETCH(int, operation);
    QFETCH(QString, left);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addThreeKinds();
    if (damagedLoad)
        env.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEFILEOPERATION WHERE ROWNUMBER = 4"));
    // Read after the damage was done, so that a refused call is compared with the state it really
    // found.
    const QString before = env.packets();
    bool refused = false;
    // The routine refuses by raising an error. The catch only notes that, because the data row
    // decides whether a refusal is expected.
    try {
        db::StoredProc::call(*env.session, env.server.schema() + QStringLiteral(".pck_ftp.p_DeleteFileOperation"),
                             QVariantMap{{QStringLiteral("AARRRLINKID"), link},
                                         {QStringLiteral("ATEMPLATE"), 700},
                                         {QStringLiteral("AOPERATION"), operation}});
    } catch (const std::exception &) {
        refused = true;
    }
    QCOMPARE(refused, left.isEmpty());
    // A refusal has to leave every packet as it was, not merely report an error.
    QCOMPARE(env.packets(), left.isEmpty() ? before : left);
}

void tst_FileOperation::addOperation_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("storageCode"); // the packer's enumeration index
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":sram"))) << engine << QStringLiteral("sram") << QStringLiteral("0");
        QTest::newRow(qPrintable(engine + QStringLiteral(":flash"))) << engine << QStringLiteral("flash") << QStringLiteral("1");
        QTest::newRow(qPrintable(engine + QStringLiteral(":appcode"))) << engine << QStringLiteral("appcode") << QStringLiteral("2");
    }
}

// A 300-byte file in packets of 200 bytes is four packets: create, two appends, close,
// each in the chosen storage; the list shows the operation and the cached documents of
// the template's configurations become stale.
void tst_FileOperation::addOperation()
{
    QFETCH(QString, engine);
    QFETCH(QString, storage);
    QFETCH(QString, storageCode);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto dialog = env.openDialog();
    // Template 700 starts without operations, so there is nothing to delete and the action has to
    // be off. The checks at the end expect it on again.
    QCOMPARE(dialog->ospGetFileOperation->recordCount(), 0);
    QVERIFY(!dialog->acDeleteOperation->isEnabled());
    env.answerAdd(env.file(QStringLiteral("load.bin"), QByteArray(300, 'k')), storage);
    // The message that ends the import is matched by its fixed beginning, since the duration after
    // it varies.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность: "));
    dialog->acAddOperation->trigger();
    // Nothing left in the queue means that both the add dialog and the closing message were really
    // shown.
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.packets(), QStringLiteral("1:0,2:3,3:3,4:7"));
    // Cell 302 holds the storage. DISTINCT giving a single value shows that the packets agree on
    // it.
    QCOMPARE(env.read(QStringLiteral("SELECT DISTINCT PARAMVALUE FROM &schema.TEMPLATEFILEOPERATION WHERE PARAMCONFIGID = 302")),
             QStringList{storageCode});
    // The dialog was given a full path, but the create packet on row 1 has to carry the bare file
    // name.
    QCOMPARE(env.read(QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEFILEOPERATION "
                                     "WHERE PARAMCONFIGID = 304 AND ROWNUMBER = 1")),
             QStringList{QStringLiteral("load.bin")});
    // Env stored 1 for the terminal's cached document, so the 2 was set by the import.
    QCOMPARE(env.read(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP")), QStringList{QStringLiteral("2")});
    QCOMPARE(dialog->ospGetFileOperation->recordCount(), 1);
    QCOMPARE(dialog->ospGetFileOperation->value(QStringLiteral("FILENAME")).toString(), QStringLiteral("load.bin"));
    QVERIFY(dialog->acDeleteOperation->isEnabled());
    QVERIFY(dialog->isVisible());
}

// A click on Add while an operation is packed and imported does not start a second one
// inside it: the windows take no input until the import has ended.
void tst_FileOperation::secondAddRefusedDuringImport()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto dialog = env.openDialog();
    // The click has to reach a window that is active, otherwise its being ignored would prove
    // nothing about the import.
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    bool clicked = false;
    // The timer is due at once but fires when events are next processed, which happens inside
    // trigger() below. The click thus lands while the first add is still running.
    QTimer::singleShot(0, dialog.get(), [&] {
        QTest::mouseClick(dialog->barNavigation->widgetForAction(dialog->acAddOperation), Qt::LeftButton);
        clicked = true;
    });
    env.answerAdd(env.file(QStringLiteral("load.bin"), QByteArray(300, 'k')));
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность: "));
    dialog->acAddOperation->trigger();
    // Without this check the test would also pass if the timer had not fired before trigger()
    // returned.
    QVERIFY(clicked);
    QCOMPARE(env.dialogs.remaining(), 0);
    // A second add would have opened a dialog that no script was queued for.
    QCOMPARE(env.dialogs.unexpected(), 0);
    QCOMPARE(env.packets(), QStringLiteral("1:0,2:3,3:3,4:7"));
    // Afterwards Add works again.
    env.dialogs.runDialog([](QDialog *add) { return qobject_cast<TfAddFileOperation *>(add) ? 0 : -1; });
    // The script answers with 0, a cancel, so this click only shows that Add opens its dialog
    // again; nothing more is imported.
    QTest::mouseClick(dialog->barNavigation->widgetForAction(dialog->acAddOperation), Qt::LeftButton);
    QCOMPARE(env.dialogs.remaining(), 0);
}

void tst_FileOperation::addRefused_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("file"); // "empty": a file of 0 bytes; "missing": no such file
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    const QString service = QStringLiteral("Шаблоны конфигурации");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)));
        };
        // Three spaces count as no file name. The dialog has to stay open here, while the two
        // cases below let it close and report afterwards under the service's name.
        row("no file name keeps the dialog open") << engine << QStringLiteral("   ") << QStringLiteral("Файл не выбран")
                                                  << QString();
        row("empty file refused before packing") << engine << QStringLiteral("empty")
                                                 << QStringLiteral("Размер файла должен быть больше 0 кб") << service;
        row("file the packer cannot read") << engine << QStringLiteral("missing")
                                           << QStringLiteral("Ошибка при получении FTP команды") << service;
    }
}

// A refused add tells why and changes nothing.
void tst_FileOperation::addRefused()
{
    QFETCH(QString, engine);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto dialog = env.openDialog();
    QString name = file;
    // The words in the data rows are turned into paths here, because the temporary folder exists
    // only once Env has been built. The "missing" path is formed but no file is written to it.
    if (file == QLatin1String("empty"))
        name = env.file(QStringLiteral("empty.bin"), QByteArray());
    else if (file == QLatin1String("missing"))
        name = env.dir.filePath(QStringLiteral("missing.bin"));
    // Set by the script below, which captures by reference. That holds because the script runs
    // inside trigger(), before these variables go out of scope.
    bool stayedOpen = false;
    env.dialogs.runDialog([&](QDialog *shown) {
        auto *add = qobject_cast<TfAddFileOperation *>(shown);
        if (!add)
            return int(QDialog::Rejected);
        add->show();
        add->edtFileName->setText(name);
        add->OkBtn->click();
        // Noted before the cancel, which would close the dialog and lose the answer.
        stayedOpen = add->isVisible();
        if (stayedOpen)
            add->CancelBtn->click();
        return add->result();
    });
    env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    dialog->acAddOperation->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // value(0) gives a default message when none was shown, so an empty list does not stop the
    // test with an index error.
    QCOMPARE(env.dialogs.messages().value(0).caption, caption);
    // Trimmed, the blank name is empty and expects an open dialog; "empty" and "missing" are not
    // and expect a closed one.
    QCOMPARE(stayedOpen, file.trimmed().isEmpty());
    QCOMPARE(env.packets(), QString());
    // Still the 1 that Env stored: a refused add must not make the cached document stale.
    QCOMPARE(env.read(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP")), QStringList{QStringLiteral("1")});
}

void tst_FileOperation::browse_data()
{
    // There is no engine column, because the test builds its Env on sqlite alone.
    QTest::addColumn<QString>("chosen"); // empty: the file dialog was cancelled
    QTest::addColumn<QString>("shown");
    QTest::newRow("chosen") << QStringLiteral("/data/new.bin") << QStringLiteral("/data/new.bin");
    QTest::newRow("cancelled") << QString() << QStringLiteral("old.bin");
}

// The browse button puts the chosen file into the name field; a cancelled choice keeps
// what was there.
void tst_FileOperation::browse()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    // The dialog needs no database beyond the operator's language.
    Env env(QStringLiteral("sqlite"));
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfAddFileOperation> add(CreateForm<TfAddFileOperation>(nullptr, env.server.schema(), env.session.get()));
    // A name is filled in beforehand, so that a cancelled choice that cleared the field would be
    // noticed.
    add->edtFileName->setText(QStringLiteral("old.bin"));
    QCOMPARE(add->Storage(), QStringLiteral("sram"));
    // Queued before the action runs, because the file dialog is answered from the queue when it
    // opens.
    env.dialogs.answerOpenFile(chosen);
    add->acAddTFileOper->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(add->edtFileName->text(), shown);
}

// An import that fails tells the operator how to reconnect and closes the dialog.
void tst_FileOperation::importErrorClosesDialog()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The template went away while its dialog was open: its rows are refused.
    auto dialog = env.openDialog(799);
    // Env stored template 700 only, so rows for 799 break the foreign key. The file itself is
    // readable and not empty, which lets the add get as far as the import.
    env.answerAdd(env.file(QStringLiteral("a.bin"), QByteArray("abc")));
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("\"Изменение соединения\"."));
    dialog->acAddOperation->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!dialog->isVisible());
    // The result has to be a rejection, so that closing after the error is not taken for an OK.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The refusal itself is kept in the error log.
    QFile log(env.dir.filePath(QStringLiteral("Kiverror.log")));
    // The log lies in the test's own folder, because Env made that the program folder.
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromLatin1(log.readAll()).contains(QStringLiteral("foreign key"), Qt::CaseInsensitive));
}

// The mark command toggles every operation's mark; the three then marked are deleted
// from the last mark to the first, each with the values kept with its mark, and the
// list is read once afterwards.
void tst_FileOperation::deleteMarked()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Seven packets in four operations: a load on rows 1-3, a rename on 4, a load on 5-6 and a
    // delete on 7.
    env.addPackets({{1, "0"}, {2, "3"}, {3, "7"}, {4, "1"}, {5, "0"}, {6, "7"}, {7, "2"}});
    auto dialog = env.openDialog();
    // Operation 7 is marked first. The toggle then takes its mark away and marks 1, 4 and 5, which
    // makes the three shown on the action.
    QVERIFY(dialog->ospGetFileOperation->locate(QStringLiteral("ARRRLINKID"), 7));
    dialog->pdbgrFOper->AddMark();
    dialog->acMarked->trigger();
    QCOMPARE(dialog->acMarked->text(), QStringLiteral("3"));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить операции?"));
    // Both logs start after the dialog has been opened, so the first reading of the list is not
    // counted and the single call expected below is the refresh.
    CallLog deletes(s_deleteRoutine);
    CallLog lists(s_listRoutine);
    dialog->acDeleteOperation->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Deleting from the last mark to the first gives 5, 4, 1.
    QCOMPARE(deletes.values(QStringLiteral("AARRRLINKID")), QStringList({"5", "4", "1"}));
    // The codes belong to rows 5, 4 and 1 in that order. The grid stood on row 7, whose code is 2,
    // so taking the values from the current row instead of the marks would show here.
    QCOMPARE(deletes.values(QStringLiteral("AOPERATION")), QStringList({"0", "1", "0"}));
    QCOMPARE(deletes.values(QStringLiteral("ATEMPLATE")), QStringList({"700", "700", "700"}));
    QCOMPARE(lists.calls.size(), 1);
    QCOMPARE(env.packets(), QStringLiteral("7:2"));
    // The marks have to go together with their operations, or a later deletion would name rows
    // that no longer exist.
    QCOMPARE(dialog->pdbgrFOper->GetCount(), 0);
    QCOMPARE(dialog->acMarked->text(), QStringLiteral("0"));
}

// Without marks the current operation goes, after its own question; No keeps it.
void tst_FileOperation::deleteCurrent()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addThreeKinds();
    auto dialog = env.openDialog();
    // The last operation is chosen, so that a deletion that took the first row instead would be
    // noticed.
    QVERIFY(dialog->ospGetFileOperation->locate(QStringLiteral("ARRRLINKID"), 7));
    env.dialogs.answerMessage(win::DialogAnswer::No, QStringLiteral("Удалить операцию?"));
    dialog->acDeleteOperation->trigger();
    // After No all nine packets are still there.
    QCOMPARE(env.packets(), QStringLiteral("1:0,2:3,3:3,4:7,5:1,6:2,7:0,8:3,9:7"));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить операцию?"));
    dialog->acDeleteOperation->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.packets(), QStringLiteral("1:0,2:3,3:3,4:7,5:1,6:2"));
    // One of the four operations is gone, and the dialog's own list has been read again to show
    // it.
    QCOMPARE(dialog->ospGetFileOperation->recordCount(), 3);
}

void tst_FileOperation::openerCommitsOrRollsBack_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("ok");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":ok commits"))) << engine << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":cancel undoes"))) << engine << false;
    }
}

// The template window commits its own work before the dialog opens; the dialog's OK
// commits what was done in it and Cancel undoes it.
void tst_FileOperation::openerCommitsOrRollsBack()
{
    QFETCH(QString, engine);
    QFETCH(bool, ok);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmTemplate> form(CreateForm<TfmTemplate>(nullptr, env.server.schema(), env.session.get(),
                                                              QStringLiteral("111111")));
    form->show();
    QVERIFY(form->acFileOperation->isEnabled());
    // Left uncommitted on purpose, in the session that the form shares. It is the template
    // window's pending work, which has to outlast a Cancel in the dialog.
    env.exec(QStringLiteral("UPDATE &schema.TEMPLATECONFIG SET TEMPLATECONFIGDESC = 'before' WHERE TEMPLATECONFIGID = 700"));
    const QString file = env.file(QStringLiteral("a.bin"), QByteArray("abc"));
    // Starts at -1, so a script that did not run cannot be mistaken for an empty list.
    int listed = -1;
    // The scripts are nested: while this one plays the operator in the file dialog, it queues the
    // answers for the add dialog and the message that its own trigger will open.
    env.dialogs.runDialog([&](QDialog *shown) {
        auto *dialog = qobject_cast<TfFileOperation *>(shown);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        env.answerAdd(file);
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность: "));
        dialog->acAddOperation->trigger();
        // Counted before the dialog closes, which shows that the operation was there in the Cancel
        // case too and was undone afterwards.
        listed = dialog->ospGetFileOperation->recordCount();
        (ok ? dialog->OkBtn : dialog->CancelBtn)->click();
        return dialog->result();
    });
    form->acFileOperation->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(listed, 1);
    // Expected for OK and Cancel alike. The Cancel row proves that the commit came before the
    // dialog, as the rollback would otherwise have taken this change too.
    QCOMPARE(env.committed(QStringLiteral("SELECT TEMPLATECONFIGDESC FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = 700")),
             QStringList{QStringLiteral("before")});
    // The 3-byte file fits one append, so create, append and close make three packets. DISTINCT is
    // needed because a packet takes several rows, one per cell.
    QCOMPARE(env.committed(QStringLiteral("SELECT COUNT(DISTINCT ROWNUMBER) FROM &schema.TEMPLATEFILEOPERATION")),
             QStringList{ok ? QStringLiteral("3") : QStringLiteral("0")});
}

// A list that cannot be read is logged with the template, and no dialog is shown.
void tst_FileOperation::openerLogsListFailure()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Only the schema's owner may change its tables.
    auto owner = env.server.connectOwner();
    templatetest::exec(owner.get(), env.server.schema(),
                       QStringLiteral("ALTER TABLE &schema.TEMPLATEFILEOPERATION RENAME TO TFO_AWAY"));
    // Until this commit the operator's session would still find the table under its old name, and
    // the list would open.
    owner->commit();
    std::unique_ptr<TfmTemplate> form(CreateForm<TfmTemplate>(nullptr, env.server.schema(), env.session.get(),
                                                              QStringLiteral("111111")));
    form->show();
    form->acFileOperation->trigger();
    // No answer was queued, so any dialog or message box would be counted here.
    QCOMPARE(env.dialogs.unexpected(), 0);
    QFile log(env.dir.filePath(QStringLiteral("Kiverror.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    // The three checks cover the failed step, the template it was for and the closing line. The
    // text is passed along so that a failure prints the whole log.
    QVERIFY2(text.contains(QStringLiteral("error on open ospGetFileOperation ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("ATemplate = 700")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Error by work with module\r")), qPrintable(text));
}

// The class with Q_OBJECT is defined in this source and not in a header, so its moc output has to
// be included here after it.
QTEST_MAIN(tst_FileOperation)
#include "tst_fileoperation.moc"
