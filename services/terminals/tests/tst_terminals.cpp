// The terminals list, its editor and the reference-data export and import, driven on
// the demo database of both engines with scripted dialogs.

#include "pck_terminal.h"
#include "ufmTerminalInsUpd.h"
#include "ufrmFilesList.h"
#include "ufrmTerminals.h"

#include "serviceenv.h"
#include "toolbarpictures.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uIncEdit.h"
#include "uKivFormLayout.h"
#include "uKivLoadSavesIni.h"
#include "uNumberEdit.h"
#include "ufmTerminalType.h"
#include "uTranslationModule.h"
#include "FrmQSearch.h"
#include "uQSearch.h"
#include "uServiceStateColumn.h"

#include "dialogs.h"
#include "error.h"
#include "field.h"
#include "uPlusDBColumn.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include "inifile.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

namespace {

// Kept as a UTF-16 literal because CreateForm takes the service identifier as a char16_t pointer,
// as the host passes it.
constexpr const char16_t *s_guid = u"{05F96BDA-4B18-4769-8EBD-7CD0CECBCC7E}";

// One demo server, the host's stand-in on its session and a scripted dialog service.
struct Env : ServiceEnv
{
    // InstallDemo brings the demo rows that most tests name by number. The import tests pass
    // Install instead, which leaves the reference tables empty. The administrator flag matters to
    // the reference-data export and import, which refuse an ordinary operator.
    explicit Env(const QString &engine, kivtest::TestServer::Setup setup = kivtest::TestServer::InstallDemo,
                 bool administrator = false)
        : ServiceEnv(engine, {.setup = setup, .administrator = administrator})
    {
    }

    TfrmTerminals *open(const QString &mode)
    {
        // CreateForm runs before reset destroys the form held so far, so the old and the new list
        // exist together for a moment. A pointer returned by an earlier open is invalid
        // afterwards. The exception is logged for its text and thrown on, which fails the test.
        try {
            form.reset(CreateForm<TfrmTerminals>(mode, u"ICON1", s_guid, &callback));
        } catch (const std::exception &e) {
            qWarning("the list did not open: %s", e.what());
            throw;
        }
        return form.get();
    }

    bool terminalExists(int id)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.V_TERMINAL WHERE TERMINALID = :ID"),
                     {{QStringLiteral("ID"), id}})
                   .toInt()
            == 1;
    }

    // Owned here, so the list is destroyed before the ServiceEnv base with its session and
    // dialogs: members go before base classes. Tests hold only the plain pointer that open
    // returns.
    std::unique_ptr<TfrmTerminals> form;
};

TfmTerminalInsUpd *editorOf(QDialog *dialog)
{
    // A dialog of another type gives null. The callers then answer Rejected, and the test fails at
    // its later checks with this warning in the log to explain why.
    auto *editor = qobject_cast<TfmTerminalInsUpd *>(dialog);
    if (!editor)
        qWarning("the dialog is not the terminal editor");
    return editor;
}

} // namespace

class tst_Terminals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listFollowsRights_data();
    void listFollowsRights();
    void descriptionOfCurrentTerminal_data() { kivtest::addEngineRows(); }
    void descriptionOfCurrentTerminal();
    void addProposesNextNumber_data() { kivtest::addEngineRows(); }
    void addProposesNextNumber();
    void duplicateNumberRefused_data();
    void duplicateNumberRefused();
    void editSerialOnlySkipsNumberCheck_data();
    void editSerialOnlySkipsNumberCheck();
    void editGoesToNewNumber_data() { kivtest::addEngineRows(); }
    void editGoesToNewNumber();
    void deleteRefusedInGroups_data() { kivtest::addEngineRows(); }
    void deleteRefusedInGroups();
    void deleteMarkedAsksOnce_data() { kivtest::addEngineRows(); }
    void deleteMarkedAsksOnce();
    void referenceDataOnlyForAdministrator_data() { kivtest::addEngineRows(); }
    void referenceDataOnlyForAdministrator();
    void referenceDataInContextMenu_data();
    void referenceDataInContextMenu();
    void stateColumnFollowsRight_data();
    void stateColumnFollowsRight();
    void referenceDataRoundTrip_data() { kivtest::addEngineRows(); }
    void referenceDataRoundTrip();
    void referenceImportRefuses_data();
    void referenceImportRefuses();
    void toolBarAndLayoutKept_data() { kivtest::addEngineRows(); }
    void toolBarAndLayoutKept();
    void toolBarShowsPictures_data() { kivtest::addEngineRows(); }
    void toolBarShowsPictures();
    void escLeftToSearchEditor_data() { kivtest::addEngineRows(); }
    void escLeftToSearchEditor();
    void quickSearchKeysKeepWindow_data();
    void quickSearchKeysKeepWindow();
    void numberFieldTakesFourDigits_data() { kivtest::addEngineRows(); }
    void numberFieldTakesFourDigits();
    void numberKeptInRange_data();
    void numberKeptInRange();
    void routinesRefuseNumberOutOfRange_data();
    void routinesRefuseNumberOutOfRange();
    void viewModeOnlyCloses_data() { kivtest::addEngineRows(); }
    void viewModeOnlyCloses();
    void openListClosedByOkAndCancel_data() { kivtest::addEngineRows(); }
    void openListClosedByOkAndCancel();
    void modelPickerResult_data();
    void modelPickerResult();
    void failedSaveKeepsEditorOpen_data() { kivtest::addEngineRows(); }
    void failedSaveKeepsEditorOpen();

private:
    // Held by pointer so that init can give each data row a new folder. A layout saved by one row
    // would otherwise change column visibility, window size or tool bars in the next.
    std::unique_ptr<TemporaryProgramFolder> m_programDir;
};

void tst_Terminals::initTestCase()
{
    // The packages are registered once for the run, before any list is created, in the same order
    // as the module's own factory function does it.
    registerTerminalPackages();
}

// Forms keep the operator's layout beside the program: each test gets a folder of its own.
void tst_Terminals::init()
{
    m_programDir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_programDir->isValid());
}

void tst_Terminals::cleanup()
{
    // Runs after the test function has returned, so its Env and the list in it are already
    // destroyed and no form is left that could still write to the folder.
    m_programDir.reset();
}

void tst_Terminals::listFollowsRights_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("inactiveListed");
    for (const QString &engine : kivtest::engines()) {
        // The character at index n of the mode stands for right n of the service: 1 edit, 2 add, 3
        // delete, 4 inactive terminals. "11110" therefore allows all the editing but lists no
        // inactive terminals, and "10000" allows only viewing.
        QTest::newRow(qPrintable(engine + QStringLiteral(":all rights"))) << engine << QStringLiteral("11111") << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":no inactive"))) << engine << QStringLiteral("11110") << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":view only"))) << engine << QStringLiteral("10000") << false;
    }
}

void tst_Terminals::listFollowsRights()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    QFETCH(bool, inactiveListed);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(mode);
    QVERIFY(form->qTerminals->isActive());
    // The expected count comes from the database with the same condition the right stands for:
    // ISACTIVE >= 0 takes in the inactive terminals, ISACTIVE >= 1 leaves them out.
    const int expected = env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.V_TERMINAL WHERE ISACTIVE >= :A"),
                                   {{QStringLiteral("A"), inactiveListed ? 0 : 1}})
                             .toInt();
    // The remaining rows are fetched first, so that recordCount speaks for the whole list and not
    // for the part read so far.
    form->qTerminals->fetchAll();
    QCOMPARE(form->qTerminals->recordCount(), expected);
    // Terminal 5 is the inactive one in the demo data. Finding it must agree with the right, and
    // so must the visibility of the state column, which has index 3.
    QCOMPARE(form->qTerminals->locate(QStringLiteral("TERMINALID"), 5), inactiveListed);
    QCOMPARE(form->grdTerminals->Columns(3)->Visible(), inactiveListed);
    QCOMPARE(form->actTerminalUpd->isEnabled(), mode.at(1) == QLatin1Char('1'));
    QCOMPARE(form->actTerminalIns->isEnabled(), mode.at(2) == QLatin1Char('1'));
    QCOMPARE(form->actTerminalDel->isEnabled(), mode.at(3) == QLatin1Char('1'));
    QVERIFY(form->actTerminalReadOnly->isEnabled());
}

void tst_Terminals::descriptionOfCurrentTerminal()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    // The numbers are out of order and mix wide and short ones, so the text has to follow the
    // current record. ShowDescription is called directly and does not wait for the list to refresh
    // the label by itself.
    for (int id : {10001, 2, 10002}) {
        QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), id));
        form->ShowDescription();
        const QString stored = env.value(QStringLiteral("SELECT TERMINALDESC FROM &schema.LS_TERMINAL WHERE TERMINALID = :ID"),
                                         {{QStringLiteral("ID"), id}})
                                   .toString();
        // Without this check a label that was never filled would equal an empty stored description
        // and the test would prove nothing.
        QVERIFY(!stored.isEmpty());
        QCOMPARE(form->lblDesc->text(), stored);
    }
}

void tst_Terminals::addProposesNextNumber()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    // The number is asked for before the editor opens, and the editor must propose the same one.
    // The test thus relies on GetNextTermID not using a number up by being asked.
    const int proposed = db::StoredProc::call(*env.session, env.server.schema() + QStringLiteral(".PCK_TERMINAL.GetNextTermID")).toInt();
    QVERIFY(!env.terminalExists(proposed));
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // A failing QCOMPARE executes a plain return, which a lambda returning int does not allow.
        // The inner lambda takes that return, and the step goes on to enter a serial number and
        // press OK, so the dialog still ends.
        [&] {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Создание терминала"));
            QCOMPARE(editor->EnteredId(), proposed);
            QCOMPARE(editor->ModelId(), 2);
            QCOMPARE(editor->PosId(), 0);
            QCOMPARE(editor->cbPos->currentText(), QStringLiteral("--"));
        }();
        editor->edSerial->setText(QStringLiteral("NEW-1"));
        editor->OkBtnClick();
        return dialog->result();
    });
    // The trigger returns only after the editor has closed, so the step has to be queued before
    // it, and everything checked below is already final.
    form->actTerminalIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(env.terminalExists(proposed));
    // The list must stand on the new terminal after the save. The position shown as "--", with
    // PosId 0, is stored as null and not as the number 0.
    QCOMPARE(form->qTerminals->value(QStringLiteral("TERMINALID")).toInt(), proposed);
    QCOMPARE(form->qTerminals->value(QStringLiteral("SERIALNUMBER")).toString(), QStringLiteral("NEW-1"));
    QVERIFY(form->qTerminals->value(QStringLiteral("POSID")).isNull());
    QCOMPARE(form->qTerminals->value(QStringLiteral("TERMINALTYPEID")).toInt(), 2);
}

void tst_Terminals::duplicateNumberRefused_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("current");
    for (const QString &engine : kivtest::engines()) {
        // The value 0 in current means that no record is chosen before the editor opens. For
        // editing, terminal 1 is made current, so the number 2 entered later belongs to another
        // terminal.
        QTest::newRow(qPrintable(engine + QStringLiteral(":add"))) << engine << int(TfmTerminalInsUpd::ModeAdd) << 0;
        QTest::newRow(qPrintable(engine + QStringLiteral(":edit"))) << engine << int(TfmTerminalInsUpd::ModeEdit) << 1;
    }
}

void tst_Terminals::duplicateNumberRefused()
{
    QFETCH(QString, engine);
    QFETCH(int, mode);
    QFETCH(int, current);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    if (current)
        QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), current));
    const int taken = 2;
    // The serial number of terminal 2 is remembered because that is the row a wrongly accepted
    // save would overwrite with "DUP". The test compares it again after the refusal.
    const QVariant serialBefore = env.value(QStringLiteral("SELECT SERIALNUMBER FROM &schema.V_TERMINAL WHERE TERMINALID = 2"));
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            TfmTerminalInsUpd *editor = editorOf(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->edTermId->SetAsInteger(taken);
            editor->edSerial->setText(QStringLiteral("DUP"));
            editor->OkBtnClick();
            return dialog->result();
        })
        .answerMessage(win::DialogAnswer::Ok,
                       QStringLiteral("Терминал с таким \"KIV Term ID\" уже существует. Задайте другое значение."));
    // The warning comes while the editor runs, so its answer follows the editor's step.
    if (mode == TfmTerminalInsUpd::ModeAdd)
        form->actTerminalIns->trigger();
    else
        form->actTerminalUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().first().caption, QStringLiteral("Терминалы"));
    QCOMPARE(env.value(QStringLiteral("SELECT SERIALNUMBER FROM &schema.V_TERMINAL WHERE TERMINALID = 2")), serialBefore);
    // When editing, the terminal being changed must still be there under its old number, so the
    // refused renumbering has not removed it.
    if (current)
        QVERIFY(env.terminalExists(current));
}

void tst_Terminals::editSerialOnlySkipsNumberCheck_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("terminal");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":short number"))) << engine << 1;
        // Wider than a new number may be: it must survive the editor unchanged.
        QTest::newRow(qPrintable(engine + QStringLiteral(":five digits"))) << engine << 10001;
    }
}

void tst_Terminals::editSerialOnlySkipsNumberCheck()
{
    QFETCH(QString, engine);
    QFETCH(int, terminal);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), terminal));
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->edSerial->setText(QStringLiteral("CHANGED-1"));
        editor->OkBtnClick();
        return dialog->result();
    });
    form->actTerminalUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // The terminal's own number is already in the table. A duplicate check made without regard to
    // the number being unchanged would find it and bring up the warning, so the absence of
    // messages is what this test is about.
    QCOMPARE(env.dialogs.messages().size(), 0);
    QCOMPARE(env.value(QStringLiteral("SELECT SERIALNUMBER FROM &schema.V_TERMINAL WHERE TERMINALID = :ID"),
                       {{QStringLiteral("ID"), terminal}})
                 .toString(),
             QStringLiteral("CHANGED-1"));
    // The number read from the list is the one located at the start: 10001 has five digits, more
    // than the number box accepts from the keyboard, and must not come back shortened.
    QCOMPARE(form->qTerminals->value(QStringLiteral("TERMINALID")).toInt(), terminal);
}

void tst_Terminals::editGoesToNewNumber()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), 2));
    const int newId = 77;
    // The number has to be free beforehand. Otherwise the editor would warn of a duplicate, and
    // finding terminal 77 afterwards would prove nothing.
    QVERIFY(!env.terminalExists(newId));
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        caption = editor->windowTitle();
        editor->edTermId->SetAsInteger(newId);
        editor->OkBtnClick();
        return dialog->result();
    });
    form->actTerminalUpd->trigger();
    QCOMPARE(caption, QStringLiteral("Изменение терминала №2"));
    // The terminal moves to the new number and is not copied: 2 is gone, 77 exists, and the list
    // stands on 77 after it has been read again.
    QVERIFY(!env.terminalExists(2));
    QVERIFY(env.terminalExists(newId));
    QCOMPARE(form->qTerminals->value(QStringLiteral("TERMINALID")).toInt(), newId);
}

void tst_Terminals::deleteRefusedInGroups()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), 10001));
    // Two boxes come in this order: the question, and then the refusal, because terminal
    // configurations are still tied to terminal 10001. The row must survive even though the
    // operator said yes.
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить терминал?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить терминал №10001\r\n"
                                                             "Существуют конфигурации терминалов, закреплённые за ним."));
    form->actTerminalDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(env.terminalExists(10001));

    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), 2));
    // No is answered first and Yes second, on the same record without locating it again. The
    // second trigger therefore also shows that a declined deletion leaves the list on terminal 2.
    env.dialogs.answerMessage(win::DialogAnswer::No, QStringLiteral("Удалить терминал?"));
    form->actTerminalDel->trigger();
    QVERIFY(env.terminalExists(2));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить терминал?"));
    form->actTerminalDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!env.terminalExists(2));
}

void tst_Terminals::deleteMarkedAsksOnce()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    // The terminal that cannot be deleted is marked between two that can. Both neighbours must be
    // gone at the end, so one refusal may not stop the deletion of the rest.
    for (int id : {1, 10001, 2}) {
        QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), id));
        form->grdTerminals->AddMark();
    }
    QCOMPARE(form->grdTerminals->GetCount(), 3);
    // Editing and viewing work on a single terminal, so both actions are off while several are
    // marked, although the operator has all rights.
    QVERIFY(!form->actTerminalUpd->isEnabled());
    QVERIFY(!form->actTerminalReadOnly->isEnabled());
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить терминалы?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить терминал №10001"));
    form->actTerminalDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!env.terminalExists(1));
    QVERIFY(!env.terminalExists(2));
    QVERIFY(env.terminalExists(10001));
    // Deleted terminals lose their marks, and the refused one keeps its own, so the operator can
    // see what is left. Of three marks one remains, and its key values contain 10001.
    QCOMPARE(form->grdTerminals->GetCount(), 1);
    QVERIFY(form->grdTerminals->MarkValues(0).contains(QStringLiteral("10001")));
}

// Administrators are known by the flag of their login's record: an operator is refused,
// the administrator gets the export's save dialog.
void tst_Terminals::referenceDataOnlyForAdministrator()
{
    QFETCH(QString, engine);
    {
        // The operator's environment lives in this inner block and is gone before the
        // administrator's is built, so the two lists and their scripted dialogs never exist side
        // by side.
        Env env(engine);
        KIV_REQUIRE_SERVER(env.server);
        TfrmTerminals *form = env.open(QStringLiteral("11111"));
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Экспорт доступен только администратору"))
            .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Импорт доступен только администратору"));
        form->acExportW->trigger();
        form->acImportW->trigger();
        QCOMPARE(env.dialogs.remaining(), 0);
        QCOMPARE(env.dialogs.messages().at(0).caption, QStringLiteral("Экспорт"));
        QCOMPARE(env.dialogs.messages().at(1).caption, QStringLiteral("Импорт"));
    }
    // The installer registers the administrator it makes as one of the host's administrators.
    Env env(engine, kivtest::TestServer::InstallDemo, true);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    // Being asked for a file name is proof enough that the administrator got past the check that
    // stops the operator. The final comparison also makes sure that no message box appeared.
    env.dialogs.answerSaveFile(QString());
    form->acExportW->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().size(), 0);
}

void tst_Terminals::referenceDataInContextMenu_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("refusal");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":export")))
            << engine << QStringLiteral("acExportW") << QStringLiteral("Экспорт доступен только администратору");
        QTest::newRow(qPrintable(engine + QStringLiteral(":import")))
            << engine << QStringLiteral("acImportW") << QStringLiteral("Импорт доступен только администратору");
    }
}

// The operator reaches the reference-data export and import through the list's context
// menu, where they follow the framework's commands, and runs them from there.
void tst_Terminals::referenceDataInContextMenu()
{
    QFETCH(QString, engine);
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QWidget *viewport = form->grdTerminals->viewport();
    const QPoint at = viewport->rect().center();
    // The event goes to the viewport, because a scroll area receives mouse and context menu events
    // there. The position is given twice: in viewport coordinates to find the row, and in screen
    // coordinates to place the menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &click);
    // sendEvent returns while the menu is still open, so the menu can be picked up as the active
    // popup and its entries can be inspected and triggered from the test.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY2(menu, "the context menu opens over the list");
    QStringList entries;
    QAction *chosen = nullptr;
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        // Entries are recognised by object name and not by caption, so a change of wording does
        // not matter here. The collected names are printed if an entry is missing.
        entries << entry->objectName();
        if (entry->objectName() == action)
            chosen = entry;
    }
    QVERIFY2(entries.contains(QStringLiteral("pRefresh")), qPrintable(entries.join(u',')));
    QVERIFY2(chosen && chosen->isVisible() && chosen->isEnabled(), qPrintable(entries.join(u',')));
    // The answer is queued only now, so a box that appeared while the menu was opening would count
    // as unexpected.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, refusal);
    chosen->trigger();
    menu->close();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.unexpected(), 0);
}

void tst_Terminals::stateColumnFollowsRight_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":with right 4"))) << engine << QStringLiteral("11111");
        QTest::newRow(qPrintable(engine + QStringLiteral(":without"))) << engine << QStringLiteral("11110");
    }
}

// The state column: an operator with right 4 sees each terminal's state as a picture in
// place of its number, with the pictures' legend; without the right the column stays
// hidden when the list is shown, even after a layout saved by an operator who saw it.
void tst_Terminals::stateColumnFollowsRight()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    const bool right = mode.at(4) == QLatin1Char('1');
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The list is first opened with all rights, then shown and hidden, which saves a layout with
    // the state column visible. The second open, with the rights under test, has to withstand that
    // saved layout.
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    form->show();
    QVERIFY(form->grdTerminals->Columns(3)->Visible());
    form->hide();
    // This replaces the first list in env and destroys it, so the variable is assigned again and
    // the old pointer is not used any more.
    form = env.open(mode);
    form->resize(900, 500);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TPlusDBColumn *state = form->grdTerminals->Columns(3);
    QCOMPARE(state->Visible(), right);
    QCOMPARE(state->CanRepresent(), right);
    QCOMPARE(form->lblLegend->isVisible(), right);
    if (!right)
        return;
    QVERIFY(form->lblLegend->text().contains(QStringLiteral("неактивный")));
    QVERIFY(!state->Caption().contains(QStringLiteral("IsActive")));
    // Each state cell shows the picture of its state, not a number.
    const QImage shown = form->grdTerminals->viewport()->grab().toImage();
    int checked = 0;
    // Terminal 1 is active and terminal 5 inactive, so both pictures are compared.
    for (int id : {1, 5}) {
        QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), id));
        const int isActive = form->qTerminals->value(QStringLiteral("ISACTIVE")).toInt();
        const QModelIndex index = form->grdTerminals->currentIndex().siblingAtColumn(3);
        const QRect cell = form->grdTerminals->visualRect(index);
        QVERIFY(!cell.isEmpty());
        // The size has to follow the column's own drawing: two pixels less than the cell height,
        // kept between 8 and 16. A height of 20 gives 16, a height of 12 gives 10, and a height of
        // 6 gives 8.
        const int size = qMax(8, qMin(16, cell.height() - 2));
        const QImage picture = TServiceStateColumn::Image(TServiceStateColumn::ImageIndex(isActive)).pixmap(size, size).toImage();
        // The picture is centred across the cell and starts one pixel below its top. In a cell 50
        // pixels wide a picture of 16 starts 17 pixels from the left. If the column draws
        // elsewhere, this line has to change with it.
        const QPoint origin(cell.left() + (cell.width() - picture.width()) / 2, cell.top() + 1);
        const QImage drawn = shown.copy(QRect(origin, picture.size())).convertToFormat(QImage::Format_ARGB32);
        // Only fully opaque pixels are compared; the others are blended with the cell's
        // background, which differs with selection and style. Both images are converted to the
        // same format so that equal colours give equal numbers.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255) {
                    QCOMPARE(drawn.pixel(x, y), picture.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
                    ++checked;
                }
    }
    // A picture without a single opaque pixel would pass the loop without any comparison; this
    // check makes such a run fail.
    QVERIFY(checked > 0);
}

namespace {

// The reference tables' rows as text, in key order.
QStringList referenceRows(db::Session *session, const QString &schema)
{
    QStringList rows;
    for (const char *table : {"TERMINALPLATFORM", "TERMINALTYPE", "LEGALENTITY", "STRUCTURALCLASS"}) {
        db::Query q(session);
        // Sorting by the first column makes the rows of two databases comparable whatever order
        // they were inserted in. A row with the values 7 and P7 in TERMINALPLATFORM becomes
        // "TERMINALPLATFORM:7|P7". A null and an empty text look the same in this form.
        q.setSql(QStringLiteral("SELECT * FROM &schema.%1 ORDER BY 1").arg(QLatin1String(table)));
        q.setMacro(QStringLiteral("schema"), schema);
        q.open();
        for (q.first(); !q.isEof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i)->value().toString();
            rows << QLatin1String(table) + u':' + values.join(u'|');
        }
    }
    return rows;
}

void writeFile(const QString &fileName, const QByteArray &text)
{
    QFile file(fileName);
    // A failing QVERIFY leaves only this function; the caller goes on, and Qt Test still counts
    // the test as failed. The file is closed by the destructor of QFile, so its content is
    // complete when the function returns.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

void tst_Terminals::referenceDataRoundTrip()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("dictionary"));
    QStringList exported;
    {
        Env source(engine);
        KIV_REQUIRE_SERVER(source.server);
        CreateComLanguages(source.server.schema(), source.session.get());
        // The name is given without an extension on purpose: the export has to append ".sql",
        // which is checked below and which the import then relies on.
        source.dialogs.answerSaveFile(fileName)
            .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Экспорт успешно завершен!"));
        std::unique_ptr<TfrmFilesList> files(CreateForm<TfrmFilesList>(nullptr, source.server.schema(), source.session.get(),
                                                                       int(TfrmFilesList::ModeExport)));
        files->OkExecute();
        QCOMPARE(source.dialogs.remaining(), 0);
        QVERIFY2(QFile::exists(fileName + QStringLiteral(".sql")), "\".sql\" is added to a name without it");
        // The rows are kept as text because the source database goes away with this block, before
        // the target is even created.
        exported = referenceRows(source.session.get(), source.server.schema());
    }
    QVERIFY(!exported.isEmpty());
    // The target is installed without demo data: an import is accepted only while the reference
    // tables are empty, as the third run below shows.
    Env target(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(target.server);
    CreateComLanguages(target.server.schema(), target.session.get());
    // What is loaded is shown first; declining loads nothing.
    target.dialogs.answerOpenFile(fileName + QStringLiteral(".sql"))
        .answerMessage(win::DialogAnswer::No, QStringLiteral("TERMINALTYPE: "))
        .answerOpenFile(fileName + QStringLiteral(".sql"))
        .answerMessage(win::DialogAnswer::Yes, QStringLiteral("Загрузить в справочники записи?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Импорт успешно завершен!"))
        .answerOpenFile(fileName + QStringLiteral(".sql"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("В справочниках уже есть записи, импорт невозможен"));
    std::unique_ptr<TfrmFilesList> files(CreateForm<TfrmFilesList>(nullptr, target.server.schema(), target.session.get(),
                                                                   int(TfrmFilesList::ModeImport)));
    // The first run declines the question. The tables must still be empty afterwards, which is
    // also what the second run needs in order to be accepted.
    files->OkExecute();
    QVERIFY(referenceRows(target.session.get(), target.server.schema()).isEmpty());
    // The second run loads the file. The third finds rows and refuses; since the final rows equal
    // the exported ones, it has neither added nor changed anything.
    files->OkExecute();
    files->OkExecute();
    QCOMPARE(target.dialogs.remaining(), 0);
    QCOMPARE(referenceRows(target.session.get(), target.server.schema()), exported);
}

void tst_Terminals::referenceImportRefuses_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("shown"); // read whole, shown and confirmed before it failed
    const QByteArray good = "INSERT INTO &shema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (7, 'P7');\n";
    for (const QString &e : kivtest::engines()) {
        // QTestData cannot be copied, so the lambda returns the address of the row that newRow
        // created, and the callers dereference it to stream their values in.
        const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(e + u':' + QLatin1String(name))); };
        *row("a table of another kind") << e << good + "DELETE FROM &shema.POS;\n" << "line 2: INSERT is expected" << false;
        *row("a table outside the reference data")
            << e << good + "INSERT INTO &shema.T_SYSUSERS (ID, LOGIN, IS_ADMIN) VALUES (5, 'X', 1);\n"
            << "line 2: T_SYSUSERS is not a reference table" << false;
        *row("a file written anywhere") << e << QByteArray("ATTACH DATABASE 'x.db' AS x;\n") << "line 1: INSERT is expected" << false;
        *row("a value that is an expression")
            << e << good + "INSERT INTO &shema.STRUCTURALCLASS (STRUCTURALCLASSID, STRUCTURALCLASSNAME) VALUES (1, (SELECT LOGIN FROM T_SYSUSERS));\n"
            << "line 2: a value is expected" << false;
        *row("a second statement on the line")
            << e << QByteArray("INSERT INTO &shema.STRUCTURALCLASS (STRUCTURALCLASSID, STRUCTURALCLASSNAME) VALUES (1, 'a'); DROP TABLE POS;\n")
            << "line 1: INSERT is expected" << false;
        *row("a column the table lacks")
            << e << good + "INSERT INTO &shema.STRUCTURALCLASS (STRUCTURALCLASSID, NO_SUCH) VALUES (1, 'a');\n"
            << "line 2: STRUCTURALCLASS has no column NO_SUCH" << true;
        *row("a row the table refuses")
            << e << good + "INSERT INTO &shema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (7, 'again');\n"
            << "" << true;
    }
}

// A file holding anything but rows of the reference tables loads nothing: not the rows
// before the refused statement either.
void tst_Terminals::referenceImportRefuses()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("dictionary.sql"));
    writeFile(fileName, script);
    Env target(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(target.server);
    CreateComLanguages(target.server.schema(), target.session.get());
    target.dialogs.answerOpenFile(fileName);
    // The question is queued only where the file can be read whole. For a statement refused while
    // reading it must not appear, and an answer left over would fail the check on remaining
    // answers.
    if (shown)
        target.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Загрузить в справочники записи?"));
    target.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Ошибка при импорте словарей!"));
    std::unique_ptr<TfrmFilesList> files(CreateForm<TfrmFilesList>(nullptr, target.server.schema(), target.session.get(),
                                                                   int(TfrmFilesList::ModeImport)));
    files->OkExecute();
    QCOMPARE(target.dialogs.remaining(), 0);
    QVERIFY2(target.dialogs.messages().constLast().text.contains(reason), qPrintable(target.dialogs.messages().constLast().text));
    // Uncommitted rows are dropped before the tables are read, so what the next line would find is
    // only what the import had committed.
    target.session->rollback();
    QVERIFY(referenceRows(target.session.get(), target.server.schema()).isEmpty());
    // The table of users is read through the owner's connection. No login 'X' may exist, since one
    // script tries to add it as an administrator among the reference rows.
    auto owner = target.server.connectOwner();
    QCOMPARE(owner->singleValue(QStringLiteral("SELECT COUNT(*) FROM %1.T_SYSUSERS WHERE LOGIN = 'X'").arg(target.server.schema())).toInt(), 0);
    // The name in the ATTACH script is relative, so a database created by it would appear in the
    // working directory, where this check looks.
    QVERIFY(!QFile::exists(QStringLiteral("x.db")));
}

// The operator's tool bars go to "UserBars.ini" and the window to "UserSaves.ini"
// beside the executable when the list is hidden, and come back with the next list.
void tst_Terminals::toolBarAndLayoutKept()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    const QList<QAction *> buttons = form->barTerminals->actions();
    // The first five buttons are the framework's record commands, and the terminals' own start at
    // index 6. Index 5, between the two groups, is not compared.
    QCOMPARE(buttons.mid(0, 5), (QList<QAction *>{form->pFirst, form->pPrev, form->pNext, form->pLast, form->pRefresh}));
    QCOMPARE(buttons.mid(6), (QList<QAction *>{form->actTerminalIns, form->actTerminalUpd, form->actTerminalDel,
                                               form->actTerminalReadOnly, form->actShowAdditionalInfo}));
    form->show();
    // The unusual size makes it plain later that 733 was read from the saved layout and is not a
    // default width.
    form->resize(733, 411);
    form->barTerminals->hide();
    form->actShowAdditionalInfo->setChecked(false);
    // Hiding the list is what writes the files, so the size, the hidden bar and the switched-off
    // description panel all have to be set before this line.
    form->hide();
    QCOMPARE(rtl::IniFile(TKivFormLayout::UserBarsFileName()).readString(QStringLiteral("UserBars"),
                                                                         QStringLiteral("TfrmTerminals"), {}),
             QStringLiteral("barTerminals:0"));
    QCOMPARE(ReadFormWidth(form->GetLayoutSection(), 0), 733);

    TfrmTerminals *again = env.open(QStringLiteral("11111"));
    QVERIFY(again->barTerminals->isHidden());
    // The saved width is compared only after show, while the hidden tool bar is already expected
    // once the list has been created.
    again->show();
    QCOMPARE(again->width(), 733);
    QVERIFY2(!again->actShowAdditionalInfo->isChecked(), "the description panel stays hidden as it was left");
    QVERIFY(again->lblDesc->isHidden());
}

// Every button of the bar shows a picture of its own and no text; its caption is the hint.
void tst_Terminals::toolBarShowsPictures()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    const QStringList hints = {
        QStringLiteral("На первую запись"), QStringLiteral("На предыдущую запись"),
        QStringLiteral("На следующую запись"), QStringLiteral("На последнюю запись"),
        QStringLiteral("Обновить данные"), QStringLiteral("Добавить"), QStringLiteral("Изменить"),
        QStringLiteral("Удалить"), QStringLiteral("Просмотр"), QStringLiteral("Дополнительная информация")};
    form->show();
    // The hints are compared in the order of the bar, so this also fixes the order of the buttons.
    // The number of distinct pictures must then equal the ten hints, which fails if two buttons
    // share one.
    QCOMPARE(pictureButtonHints(form->barTerminals), hints);
    QCOMPARE(distinctPictures(form->barTerminals), hints.size());
}

void tst_Terminals::escLeftToSearchEditor()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    form->show();
    form->grdTerminals->setFocus();
    QVERIFY(form->actEventKeyDownEsc->isEnabled());
    QVERIFY(form->grdTerminals->fIncSearch());
    QVERIFY(form->grdTerminals->isIncEditVisible());
    // The list's Esc action closes the window. If it stayed enabled, it could take the key away
    // from the search editor; it has to be off from the opening of the editor until its closing,
    // and on again after that.
    QVERIFY2(!form->actEventKeyDownEsc->isEnabled(), "Esc belongs to the search editor while it is open");
    QTest::keyClick(form->grdTerminals->incEdit(), Qt::Key_Escape);
    QVERIFY(!form->grdTerminals->isIncEditVisible());
    QVERIFY(form->actEventKeyDownEsc->isEnabled());
    QVERIFY2(form->isVisible(), "closing the search editor leaves the list open");
}

void tst_Terminals::quickSearchKeysKeepWindow_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("key");
    for (const QString &engine : kivtest::engines()) {
        // The main Enter key and the one on the keypad have different codes in Qt, so code that
        // handles one does not handle the other by itself.
        QTest::newRow(qPrintable(engine + QStringLiteral(":Enter"))) << engine << int(Qt::Key_Return);
        QTest::newRow(qPrintable(engine + QStringLiteral(":keypad Enter"))) << engine << int(Qt::Key_Enter);
        QTest::newRow(qPrintable(engine + QStringLiteral(":Esc"))) << engine << int(Qt::Key_Escape);
    }
}

// Alt and a digit on the list open the quick search under the grid; Enter or Esc in its
// box closes the panel, leaves the record found and gives the grid the focus back, and
// the window stays open.
void tst_Terminals::quickSearchKeysKeepWindow()
{
    QFETCH(QString, engine);
    QFETCH(int, key);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    form->show();
    // Keyboard focus exists only in the active window. Without this wait the hasFocus checks below
    // could fail for reasons that have nothing to do with the search.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(form->FrmQSearch1->Items().size(), qsizetype(1));
    TQSearch *search = form->FrmQSearch1->Items().constFirst();
    QCOMPARE(search->Grid(), form->grdTerminals);
    QCOMPARE(form->grdTerminals->SelectedFieldName(), QStringLiteral("TERMINALID"));
    form->grdTerminals->setFocus();
    // The event carries the text "1" as well as the key, because the digit that opens the panel is
    // also the first character searched for. With "0002" typed after it the search reads 10002,
    // and the list moves to that terminal.
    QTest::sendKeyEvent(QTest::Click, form->grdTerminals, Qt::Key_1, QStringLiteral("1"), Qt::AltModifier);
    QVERIFY(search->PanelShown());
    QVERIFY(search->Edit()->hasFocus());
    QTest::keyClicks(search->Edit(), QStringLiteral("0002"));
    QCOMPARE(form->qTerminals->value(QStringLiteral("TERMINALID")).toInt(), 10002);
    QTest::keyClick(search->Edit(), Qt::Key(key));
    QVERIFY(!search->PanelShown());
    QVERIFY2(form->isVisible(), "the key closes the search, not the window");
    // A result of 0 after the key shows that neither Enter nor Esc ended the dialog with an
    // accepted outcome.
    QCOMPARE(form->result(), 0);
    QVERIFY(form->grdTerminals->hasFocus());
    QCOMPARE(form->qTerminals->value(QStringLiteral("TERMINALID")).toInt(), 10002);
    QCOMPARE(env.dialogs.unexpected(), 0);
    QVERIFY2(search->Panel()->autoFillBackground(), "the labels under the panel must not show through it");
}

void tst_Terminals::numberFieldTakesFourDigits()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    int typed = -1;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        dialog->show();
        editor->edTermId->setFocus();
        // The box opens with the proposed number in it. Selecting everything makes the typed
        // digits replace that number; otherwise they would be added to it and run into the limit
        // of four.
        editor->edTermId->selectAll();
        // The letter is dropped and the digits 1, 2, 3 and 4 fill the box, so 5 and 6 find no
        // room: "12a3456" leaves 1234.
        QTest::keyClicks(editor->edTermId, QStringLiteral("12a3456"));
        typed = editor->EnteredId();
        return int(QDialog::Rejected);
    });
    form->actTerminalIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(typed, 1234);
}

void tst_Terminals::numberKeptInRange_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("entered");
    QTest::addColumn<bool>("saved");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":minus refused"))) << engine << QStringLiteral("-123") << 123 << true;
        // Terminal 1 exists: the number is only looked at.
        QTest::newRow(qPrintable(engine + QStringLiteral(":zero raised to 1"))) << engine << QStringLiteral("0") << 1 << false;
    }
}

// Terminal numbers run from 1 to 9999: the operator types into the new terminal's number
// and leaves the box with Tab; the number shown is in the range, and OK stores it.
void tst_Terminals::numberKeptInRange()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(int, entered);
    QFETCH(bool, saved);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The number has to be free in the row that saves it, since the duplicate warning would come
    // up otherwise. The row that only looks at the number may meet an existing terminal, as it
    // does with 1.
    QVERIFY(!env.terminalExists(entered) || !saved);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    int shown = -1;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        dialog->show();
        editor->edTermId->setFocus();
        editor->edTermId->selectAll();
        QTest::keyClicks(editor->edTermId, typed);
        // The number is read only after the focus has left the box: a typed 0 becomes 1 by then.
        // In the other row the minus is not accepted, so "-123" leaves 123.
        QTest::keyClick(editor->edTermId, Qt::Key_Tab);
        shown = editor->EnteredId();
        if (!saved)
            return int(QDialog::Rejected);
        editor->edSerial->setText(QStringLiteral("RANGE-1"));
        // A real mouse click on the button is used here, where other tests call OkBtnClick
        // directly, so the connection between the button and the save is covered too.
        QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
        return dialog->result();
    });
    form->actTerminalIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().size(), 0);
    QCOMPARE(shown, entered);
    // The base table is searched, so a number below 1 stored by either row would be noticed
    // whatever the view shows.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LS_TERMINAL WHERE TERMINALID < 1")).toInt(), 0);
    if (saved)
        QCOMPARE(env.value(QStringLiteral("SELECT SERIALNUMBER FROM &schema.LS_TERMINAL WHERE TERMINALID = :ID"),
                           {{QStringLiteral("ID"), entered}})
                     .toString(),
                 QStringLiteral("RANGE-1"));
}

void tst_Terminals::routinesRefuseNumberOutOfRange_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("refused");
    for (const QString &engine : kivtest::engines()) {
        // The value 0 in current selects the creation of a new terminal; any other value is the
        // terminal to be renumbered.
        const auto row = [&](const char *name, int current, int number, bool refused) {
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(name))) << engine << current << number << refused;
        };
        row("new negative", 0, -123, true);
        row("new zero", 0, 0, true);
        row("new above the range", 0, 10000, true);
        // 9999 is the highest number still accepted and 10000 the first one refused. An existing
        // wide number may stay as it is, 10001 to 10001, but terminal 2 may not be moved up to
        // 10005.
        row("new last", 0, 9999, false);
        row("renumbered negative", 2, -2, true);
        row("renumbered above the range", 2, 10005, true);
        row("wide number kept", 10001, 10001, false);
    }
}

// The terminals package refuses what the editor's number box would have refused.
void tst_Terminals::routinesRefuseNumberOutOfRange()
{
    QFETCH(QString, engine);
    QFETCH(int, current);
    QFETCH(int, number);
    QFETCH(bool, refused);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    QVariantMap args{{QStringLiteral("P_TERMINALTYPEID"), 2}, {QStringLiteral("P_SERIALNUMBER"), QStringLiteral("RANGE-2")},
                     {QStringLiteral("P_ISACTIVE"), 1}};
    QString routine = QStringLiteral(".PCK_TERMINAL.CREATE_TERMINAL");
    // The two routines take the number under different names. The update needs both the present
    // number, to find the row, and the new one, which equals the present one when the number is
    // kept.
    if (current) {
        routine = QStringLiteral(".PCK_TERMINAL.UPDATE_TERMINAL");
        args.insert(QStringLiteral("P_TERMINALID"), current);
        args.insert(QStringLiteral("P_TERMINALID_NEW"), number);
    } else {
        args.insert(QStringLiteral("P_ID"), number);
    }
    bool failed = false;
    // Only database errors count as a refusal. Any other exception passes through and fails the
    // test.
    try {
        db::StoredProc::call(*env.session, env.server.schema() + routine, args);
    } catch (const db::Error &) {
        failed = true;
    }
    QCOMPARE(failed, refused);
    // Both routines write the serial number "RANGE-2", so one query serves for both: no such row
    // after a refusal, exactly one after a success.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LS_TERMINAL WHERE SERIALNUMBER = 'RANGE-2'")).toInt(),
             refused ? 0 : 1);
}

void tst_Terminals::viewModeOnlyCloses()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), 2));
    const QVariant serialBefore = env.value(QStringLiteral("SELECT SERIALNUMBER FROM &schema.V_TERMINAL WHERE TERMINALID = 2"));
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        dialog->show();
        [&] {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Просмотр терминала №2"));
            QVERIFY(editor->OkBtn->isHidden());
            QCOMPARE(editor->CancelBtn->text(), QStringLiteral("Закрыть"));
            // With OK hidden, the Close button moves to the right end of the panel. QRect::right()
            // is left + width - 1, hence the + 1: in a panel 400 pixels wide the button has to end
            // at 395, five pixels from the edge.
            QCOMPARE(editor->CancelBtn->geometry().right() + 1, editor->Panel1->width() - 5);
            QVERIFY(editor->edTermId->isReadOnly());
            QVERIFY(editor->edSerial->isReadOnly());
            QVERIFY(editor->mmDesc->isReadOnly());
            QVERIFY(!editor->cbModel->isEnabled());
            QVERIFY(!editor->btnPos->isEnabled());
        }();
        // Read-only boxes still take text from code, and OkBtnClick can be called although its
        // button is hidden. Together they show that viewing does not save even when the box holds
        // a different text.
        editor->edSerial->setText(QStringLiteral("NOT SAVED"));
        editor->OkBtnClick();
        return dialog->result();
    });
    form->actTerminalReadOnly->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.value(QStringLiteral("SELECT SERIALNUMBER FROM &schema.V_TERMINAL WHERE TERMINALID = 2")), serialBefore);
}

// OK with a drop-down list open takes the highlighted entry and closes only the list;
// Cancel closes only the list and keeps the entry chosen before.
void tst_Terminals::openListClosedByOkAndCancel()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), 2));
    int before = -1;
    int afterOk = -1;
    int afterCancel = -1;
    QList<int> closings; // times the dialog ended, after OK, after Cancel, after the last Cancel
    QList<bool> listOpen;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        int finished = 0;
        // The signal is counted because the dialog's result alone cannot tell a dialog that is
        // still open from one that was cancelled. The context object dialog ends the connection
        // together with the dialog, while finished lives only as long as this step.
        connect(dialog, &QDialog::finished, dialog, [&finished] { ++finished; });
        dialog->show();
        QComboBox *list = editor->cbModel;
        before = list->currentIndex();
        // Moves the highlight in the open list, as the arrow keys do, without choosing the row:
        // the box's own currentIndex stays as it was until OK takes the entry over.
        const auto highlight = [list](int row) {
            list->showPopup();
            list->view()->setCurrentIndex(list->model()->index(row, 0));
        };
        highlight(before == 0 ? 1 : 0);
        editor->OkBtnClick();
        closings << finished;
        listOpen << list->view()->isVisible();
        afterOk = list->currentIndex();
        // The box now holds the entry taken by OK, and the highlight is put on the earlier one.
        // Cancel must leave the box alone, so afterCancel has to equal afterOk and not before.
        highlight(before);
        editor->CancelBtnClick();
        closings << finished;
        listOpen << list->view()->isVisible();
        afterCancel = list->currentIndex();
        // No list is open at this point, so this Cancel ends the dialog itself. That gives the
        // expected counts 0, 0 and 1.
        editor->CancelBtnClick();
        closings << finished;
        return dialog->result();
    });
    form->actTerminalUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(before >= 0);
    QCOMPARE(closings, (QList<int>{0, 0, 1}));
    QCOMPARE(listOpen, (QList<bool>{false, false}));
    QCOMPARE(afterOk, before == 0 ? 1 : 0);
    QCOMPARE(afterCancel, afterOk);
}

void tst_Terminals::modelPickerResult_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("accepted");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":chosen"))) << engine << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":cancelled"))) << engine << false;
    }
}

// The model picker opens on the editor's model; the editor takes the chosen model, or
// keeps its own when the picker is cancelled.
void tst_Terminals::modelPickerResult()
{
    QFETCH(QString, engine);
    QFETCH(bool, accepted);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    int shownFirst = -1;
    int chosen = -1;
    int modelAfter = -1;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTerminalInsUpd *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // The step for the picker is queued from inside the editor's step, because the picker
        // opens while the editor is still running. btnModelClick returns once the picker has been
        // answered, so ModelId can be read right after it.
        env.dialogs.runDialog([&](QDialog *pickerDialog) {
            auto *picker = qobject_cast<TfmTerminalType *>(pickerDialog);
            if (!picker)
                return int(QDialog::Rejected);
            shownFirst = picker->CurrentKey().toInt();
            // Picks the first model that is not the editor's own, so a change can be told from no
            // change. The list needs at least two models for this.
            picker->qList->first();
            if (picker->CurrentKey().toInt() == shownFirst)
                picker->qList->next();
            chosen = picker->CurrentKey().toInt();
            // The current record has been moved in the cancelled case as well. If the editor still
            // shows model 2 afterwards, it has followed the picker's answer and not merely its
            // position.
            return int(accepted ? QDialog::Accepted : QDialog::Rejected);
        });
        editor->btnModelClick();
        modelAfter = editor->ModelId();
        return int(QDialog::Rejected);
    });
    form->actTerminalIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shownFirst, 2);
    QVERIFY(chosen > 0 && chosen != 2);
    QCOMPARE(modelAfter, accepted ? chosen : 2);
}

// The terminal went away while its editor was open: the save fails with the refusal
// box and the editor stays open with what the operator typed.
void tst_Terminals::failedSaveKeepsEditorOpen()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmTerminals *form = env.open(QStringLiteral("11111"));
    QVERIFY(form->qTerminals->locate(QStringLiteral("TERMINALID"), 2));
    // Starts at -1 and becomes 0 inside the step, so the final comparison with 0 also fails when
    // the step never reached the editor.
    int closings = -1;
    QString kept;
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            TfmTerminalInsUpd *editor = editorOf(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            closings = 0;
            connect(dialog, &QDialog::finished, dialog, [&closings] { ++closings; });
            // Terminal 2 is deleted through the same session while the editor still shows it, so
            // the update started by OK finds no such terminal and fails.
            db::StoredProc::call(*env.session, env.server.schema() + QStringLiteral(".PCK_TERMINAL.DELETE_TERMINAL"),
                                 QVariantMap{{QStringLiteral("ATERMINAL"), 2}});
            editor->edSerial->setText(QStringLiteral("TYPED"));
            editor->OkBtnClick();
            // Read straight after the failed save and its message box, while the editor is still
            // there: the operator's text must not have been reset.
            kept = editor->edSerial->text();
            return int(QDialog::Rejected);
        })
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Эта операция не может быть выполнена!"));
    form->actTerminalUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().first().caption, QStringLiteral("Ошибка"));
    QCOMPARE(closings, 0);
    QCOMPARE(kept, QStringLiteral("TYPED"));
}

QTEST_MAIN(tst_Terminals)
#include "tst_terminals.moc"
