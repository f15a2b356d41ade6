// The reference lists of the points-of-sale service (business kinds and contact job
// titles): pickers, editors and deletion with its refusals, on the demo database of
// both engines with scripted dialogs. Also the taxpayer-number check, the keys of new
// rows and what a deletion takes along, as the routines do them.

#include "posfixture.h"
#include "toolbarpictures.h"
#include "ufrmLegalEntity.h"

#include "ufrmJobTitle.h"
#include "ufrmJobTitleInsUpd.h"
#include "ufrmSClass.h"
#include "ufrmSClassInsUpd.h"

#include "schemainstaller.h"
#include "uOraQuery.h"
#include "uPlusDBGrid.h"

#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtTest/QTest>

// Drives the reference-list forms, their editors and the stored routines behind them against a
// demo database, and checks the outcome both on screen and in the tables. Except for the toolbar
// check, a test gets the engine from its data table, builds its own environment and so shares no
// rows with its neighbours. Tests with dialogs follow a fixed order: the operator's answers are
// queued in env.dialogs, the action is triggered, and remaining() must then be 0, which shows that
// the expected dialogs did appear. Ids below 1000 in the tests are demo rows, while rows added
// during a test are expected from 1000 up.
class tst_PosRefs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the database objects are
    // registered before any test sets up a server.
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void toolBarShowsPictures_data();
    void toolBarShowsPictures();
    void checkInn_data();
    void checkInn();
    // The test body fetches nothing but the engine, so the table needs no columns of its own; the
    // same holds for the other inline _data slots here.
    void newKeyStepsOverTakenId_data() { kivtest::addEngineRows(); }
    void newKeyStepsOverTakenId();
    void deleteTakesPhonesAndContacts_data();
    void deleteTakesPhonesAndContacts();
    void pickerResult_data();
    void pickerResult();
    void editorRefusesEmptyName_data();
    void editorRefusesEmptyName();
    void editChangesCurrentRow_data() { kivtest::addEngineRows(); }
    void editChangesCurrentRow();
    void deleteBusinessKind_data();
    void deleteBusinessKind();
    void deleteMarkedBusinessKinds_data() { kivtest::addEngineRows(); }
    void deleteMarkedBusinessKinds();
    void deleteJobTitle_data();
    void deleteJobTitle();
    void deleteMarkedJobTitles_data() { kivtest::addEngineRows(); }
    void deleteMarkedJobTitles();
};

// Builds one row for each pairing of an engine with a number, tagged like "engine:empty", so a
// failure names both.
void tst_PosRefs::checkInn_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("inn");
    QTest::addColumn<bool>("valid");
    // The bad numbers are mostly small changes to the two good ones, so that a row fails for one
    // reason: 77070838931 is the good ten-digit number with a digit added, and 77070838a3 has its
    // ninth digit replaced by a letter. For 7707083893 the weighted sum of the first nine digits
    // is 267, which leaves 3 when divided by 11, and that is the last digit; 7707083894 therefore
    // has to be rejected.
    const std::pair<const char *, const char *> cases[] = {
        {"ten digits", "7707083893"}, {"twelve digits", "500300123409"}, {"ten, wrong control", "7707083894"},
        {"twelve, wrong last", "500300123408"}, {"twelve, wrong 11th", "500300123419"}, {"eleven digits", "77070838931"},
        {"letter", "77070838a3"}, {"empty", ""}};
    for (const QString &engine : kivtest::engines()) {
        for (const auto &[tag, inn] : cases) {
            const QString text = QLatin1String(inn);
            // The expected result comes from comparing with the two good numbers, not from the
            // tag. Another valid number added to the cases must be added here as well, or its row
            // will expect a refusal.
            const bool valid = text == QLatin1String("7707083893") || text == QLatin1String("500300123409");
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine << text << valid;
        }
    }
}

// The check is a stored function, so this test needs a server and an admin session but no forms,
// translation or scripted dialogs.
void tst_PosRefs::checkInn()
{
    QFETCH(QString, engine);
    QFETCH(QString, inn);
    QFETCH(bool, valid);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    // The argument is passed by name, so AINN has to match the function's parameter. Reading the
    // result with toBool lets a numeric 1 or 0 and a real boolean compare alike with the expected
    // value.
    QCOMPARE(db::StoredProc::call(*session, server.schema() + QStringLiteral(".PCK_PROPS.F_CHECKINN"),
                                  QVariantMap{{QStringLiteral("AINN"), inn}})
                 .toBool(),
             valid);
}

// Reference rows brought in by a script keep their ids, which may be ones the key
// sequence has not reached yet: a new row takes the next free one.
void tst_PosRefs::newKeyStepsOverTakenId()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    db::Query insert(env.session.get());
    // Writes the row straight into the table with an explicit id, going round SCLASS_INS, to
    // occupy a key the routine would otherwise be free to hand out.
    insert.setSql(QStringLiteral("INSERT INTO &schema.STRUCTURALCLASS (STRUCTURALCLASSID, STRUCTURALCLASSNAME) VALUES (1000, 'Ввезённый')"));
    insert.setMacro(QStringLiteral("schema"), env.server.schema());
    insert.execSql();
    const int id = env.call(QStringLiteral("PCK_POS.SCLASS_INS"),
                            {{QStringLiteral("P_NAME"), QStringLiteral("Новый")}, {QStringLiteral("P_DESCRIPTION"), QString()}})
                       .toInt();
    // Id 1000 is taken by the insert above, so the routine has to return something higher; 1001
    // would pass, 1000 would not.
    QVERIFY(id > 1000);
    // Both names are read back, to show that the new row got a key of its own and left the
    // imported row as it was.
    QCOMPARE(env.value(QStringLiteral("SELECT NAME FROM &schema.V_SCLASS WHERE ID = 1000")).toString(), QStringLiteral("Ввезённый"));
    QCOMPARE(env.value(QStringLiteral("SELECT NAME FROM &schema.V_SCLASS WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).toString(),
             QStringLiteral("Новый"));
}

// The key column does two jobs: it is the name of the routine's parameter, and the test body uses
// it to tell a point of sale from a legal entity.
void tst_PosRefs::deleteTakesPhonesAndContacts_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("owner");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":point of sale")))
            << engine << QStringLiteral("PCK_POS.DELETE_POS") << QStringLiteral("P_POSID") << 1;
        QTest::newRow(qPrintable(engine + QStringLiteral(":legal entity")))
            << engine << QStringLiteral("PCK_LEGALENTITY.DELETE_LEGALENTITY") << QStringLiteral("P_LEGALENTITYID") << 1;
    }
}

// The phones and contact persons of a deleted owner go with it (the demo owners have both).
void tst_PosRefs::deleteTakesPhonesAndContacts()
{
    QFETCH(QString, engine);
    QFETCH(QString, routine);
    QFETCH(QString, key);
    QFETCH(int, owner);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Anything other than P_POSID is treated as a legal entity, so a third kind of owner would
    // need its own branch in each of the choices below.
    const bool pos = key == QLatin1String("P_POSID");
    db::Query detach(env.session.get());
    // Clears the references from terminals, or from points of sale, to this owner first, so that
    // the deletion meets none of them and the test is about phones and contacts alone.
    detach.setSql(pos ? QStringLiteral("UPDATE &schema.LS_TERMINAL SET POSID = NULL WHERE POSID = :O")
                      : QStringLiteral("UPDATE &schema.POS SET LEGALENTITYID = NULL WHERE LEGALENTITYID = :O"));
    detach.setMacro(QStringLiteral("schema"), env.server.schema());
    detach.setParamValue(QStringLiteral("O"), owner);
    detach.execSql();
    // These are the tail of a query, starting at the view name, because env.count supplies what
    // comes before it.
    const QString phones = pos ? QStringLiteral("V_POSPHONE WHERE POSID = :O") : QStringLiteral("V_LEGALENTITYPHONE WHERE LEGALENTITYID = :O");
    const QString contacts = pos ? QStringLiteral("V_POSCONTACTFACE WHERE POSID = :O")
                                 : QStringLiteral("V_LEGALENTITYCONTACTFACE WHERE LEGALENTITYID = :O");
    const QVariantMap o{{QStringLiteral("O"), owner}};
    // Without rows to begin with, the zero counts after the deletion would prove nothing.
    QVERIFY(env.count(phones, o) > 0);
    QVERIFY(env.count(contacts, o) > 0);
    env.call(routine, {{key, owner}});
    QCOMPARE(env.count(phones, o), 0);
    QCOMPARE(env.count(contacts, o), 0);
    // The owner itself is looked up in its table, so a routine that cleared the phones and
    // contacts but kept the owner would fail here.
    QCOMPARE(env.count(pos ? QStringLiteral("POS WHERE POSID = :O") : QStringLiteral("LEGALENTITY WHERE LEGALENTITYID = :O"), o), 0);
}

void tst_PosRefs::pickerResult_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("jobTitles");
    QTest::addColumn<bool>("accepted");
    for (const QString &engine : kivtest::engines()) {
        // Two lists with two outcomes each give four rows per engine.
        for (bool jobs : {false, true}) {
            const QString list = jobs ? QStringLiteral(":job titles") : QStringLiteral(":business kinds");
            QTest::newRow(qPrintable(engine + list + QStringLiteral(":chosen"))) << engine << jobs << true;
            QTest::newRow(qPrintable(engine + list + QStringLiteral(":cancelled"))) << engine << jobs << false;
        }
    }
}

// The picker opens on the given row; OK returns the row then current, Cancel the row
// given, even after the operator added a row in between.
void tst_PosRefs::pickerResult()
{
    QFETCH(QString, engine);
    QFETCH(bool, jobTitles);
    QFETCH(bool, accepted);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    // Both ids have to exist in the demo data, and they lie below 1000 so that they cannot be
    // mistaken for the row added later.
    const int given = jobTitles ? 201 : 2;
    // No row has the id -1, so if the script meets a dialog that is not the expected form, the
    // comparisons after Pick fail instead of passing by chance.
    int shown = -1;
    int chosen = -1;
    QString caption;
    // The script is queued before Pick is called, because Pick returns only after its dialog has
    // closed. The lambda writes to this function's locals by reference, which works since it runs
    // while Pick is still on the stack.
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *list = formOf<TPosRefList>(dialog);
        if (!list)
            return int(QDialog::Rejected);
        caption = list->windowTitle();
        shown = list->CurrentId();
        // The editor's script is queued from inside the list's script, just before the action that
        // opens the editor, so the two nested dialogs are answered in the order in which they
        // appear.
        env.dialogs.runDialog([&](QDialog *editor) {
            auto *item = formOf<TRefItemEditor>(editor);
            if (!item)
                return int(QDialog::Rejected);
            item->edName->setText(QStringLiteral("Новая запись"));
            item->OkBtnClick();
            return editor->result();
        });
        list->actIns->trigger();
        // Read after the trigger has returned, when the editor is closed and the list should
        // already stand on the added row.
        chosen = list->CurrentId();
        return int(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    const int result = jobTitles ? TfrmJobTitle::Pick(nullptr, env.server.schema(), env.session.get(), given)
                                 : TfrmSClass::Pick(nullptr, env.server.schema(), env.session.get(), given);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, jobTitles ? QStringLiteral("Должности") : QStringLiteral("Род деятельности"));
    QCOMPARE(shown, given);
    // Guards the last comparison: if the list had stayed on the given row, OK and Cancel would
    // return the same id and could not be told apart.
    QVERIFY2(chosen != given && chosen >= 1000, "the list goes to the row just added");
    // With business kind 2 given and, say, 1000 added, OK must return 1000 and Cancel must return
    // 2.
    QCOMPARE(result, accepted ? chosen : given);
}

// The two editors word their refusal and their window title differently, so both texts travel with
// the row.
void tst_PosRefs::editorRefusesEmptyName_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("jobTitles");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("caption");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":business kind")))
            << engine << false << QStringLiteral("Название должно быть заполнено!")
            << QStringLiteral("Добавление рода деятельности");
        QTest::newRow(qPrintable(engine + QStringLiteral(":job title")))
            << engine << true << QStringLiteral("Название должности должно быть заполнено")
            << QStringLiteral("Добавление должности");
    }
}

// An empty name is refused and the editor stays open with nothing written; a name then
// saves the row with its description.
void tst_PosRefs::editorRefusesEmptyName()
{
    QFETCH(QString, engine);
    QFETCH(bool, jobTitles);
    QFETCH(QString, refusal);
    QFETCH(QString, caption);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    const QString view = jobTitles ? QStringLiteral("V_JOBTITLE") : QStringLiteral("V_SCLASS");
    const int before = env.count(view);
    // The cast is needed because the two branches create sibling classes, whose pointers do not
    // convert to each other; once one branch is a TPosRefList pointer, the other converts to it.
    // The unique_ptr then owns the form through that base type.
    std::unique_ptr<TPosRefList> list(jobTitles ? static_cast<TPosRefList *>(CreateForm<TfrmJobTitle>(
                                                      nullptr, env.server.schema(), env.session.get()))
                                                : CreateForm<TfrmSClass>(nullptr, env.server.schema(), env.session.get()));
    QList<int> results;
    QString shownCaption;
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *editor = formOf<TRefItemEditor>(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            shownCaption = editor->windowTitle();
            editor->OkBtnClick();
            // The result is still 0 after the refusal, as no accepting close has happened; after
            // the second click it is Accepted. That gives the pair compared below.
            results << editor->result();
            editor->edName->setText(QStringLiteral("Курьер"));
            // The shared editor may come without a description box, hence the test of the pointer;
            // the stored description is checked below for business kinds only.
            if (editor->mmDescription)
                editor->mmDescription->setPlainText(QStringLiteral("Доставка"));
            editor->OkBtnClick();
            results << editor->result();
            return editor->result();
        })
        .answerMessage(win::DialogAnswer::Ok, refusal);
    list->actIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().first().caption, QStringLiteral("Ошибка"));
    QCOMPARE(shownCaption, caption);
    QCOMPARE(results, (QList<int>{0, int(QDialog::Accepted)}));
    // Exactly one more row: the refused attempt must have written nothing and the second one a
    // single row.
    QCOMPARE(env.count(view), before + 1);
    QCOMPARE(list->CurrentName(), QStringLiteral("Курьер"));
    if (!jobTitles)
        QCOMPARE(list->qList->value(QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Доставка"));
}

// Edit opens on the first marked row and saves that row.
void tst_PosRefs::editChangesCurrentRow()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmSClass> list(CreateForm<TfrmSClass>(nullptr, env.server.schema(), env.session.get()));
    // Row 3 is marked and the cursor then moved to row 1, so the marked and the current row differ
    // and the test can tell which of them the editor takes.
    QVERIFY(list->qList->locate(QStringLiteral("ID"), 3));
    list->grdList->AddMark();
    QVERIFY(list->qList->locate(QStringLiteral("ID"), 1));
    QVERIFY(list->actUpd->isEnabled());
    QString name;
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = formOf<TfrmSClassInsUpd>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        caption = editor->windowTitle();
        name = editor->edName->text();
        // Only the description is changed; the name was read beforehand to show that the editor
        // was filled from row 3.
        editor->mmDescription->setPlainText(QStringLiteral("Лекарства и косметика"));
        editor->OkBtnClick();
        return editor->result();
    });
    list->actUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Редактирование рода деятельности"));
    QCOMPARE(name, QStringLiteral("Аптека"));
    QCOMPARE(env.value(QStringLiteral("V_SCLASS WHERE ID = 3").prepend(QStringLiteral("SELECT DESCRIPTION FROM &schema."))),
             QVariant(QStringLiteral("Лекарства и косметика")));
    // The cursor stood on row 1 before the edit, so finding it on 3 shows that the list moved to
    // the row that was saved.
    QCOMPARE(list->CurrentId(), 3);
}

// The answer travels as an int and is cast back to DialogAnswer in the test. Kind 3 is free to go,
// while kind 1 has a point of sale that refers to it.
void tst_PosRefs::deleteBusinessKind_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":unused"))) << engine << 3 << int(win::DialogAnswer::Ok) << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":cancelled"))) << engine << 3 << int(win::DialogAnswer::Cancel) << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":used by a point"))) << engine << 1 << int(win::DialogAnswer::Ok) << false;
    }
}

void tst_PosRefs::deleteBusinessKind()
{
    QFETCH(QString, engine);
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmSClass> list(CreateForm<TfrmSClass>(nullptr, env.server.schema(), env.session.get()));
    QVERIFY(list->qList->locate(QStringLiteral("ID"), kind));
    env.dialogs.answerMessage(win::DialogAnswer(answer), QStringLiteral("Удалить запись?"));
    // A refusal is expected only where the operator confirmed and the row still has to stay. Kind
    // 3 with Cancel also stays, but no second message may be queued for it, or remaining() would
    // not reach 0.
    const bool refused = answer == int(win::DialogAnswer::Ok) && !deleted;
    if (refused)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить этот род деятельности!\r\n"
                                                                        "Существуют ТО ссылающиеся на него."));
    list->actDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Counting by id covers all three cases: 0 after a deletion, 1 after Cancel or a refusal.
    QCOMPARE(env.count(QStringLiteral("V_SCLASS WHERE ID = :ID"), {{QStringLiteral("ID"), kind}}), deleted ? 0 : 1);
    if (refused)
        QCOMPARE(env.dialogs.messages().last().caption, QStringLiteral("Ошибка"));
}

// Marked rows go from the last mark to the first; a used kind keeps its mark.
void tst_PosRefs::deleteMarkedBusinessKinds()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmSClass> list(CreateForm<TfrmSClass>(nullptr, env.server.schema(), env.session.get()));
    // The order of marking matters: 3 is marked first and 1 last, so the questions below start
    // with kind 1 and end with kind 3.
    for (int id : {3, 1}) {
        QVERIFY(list->qList->locate(QStringLiteral("ID"), id));
        list->grdList->AddMark();
    }
    // With marked rows the question names the record and is answered with Yes, unlike the plain Ok
    // or Cancel question for a single kind. The refusal for the first row must not stop the run,
    // so a question about the second one follows it.
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить род деятельности \"Кафе\"?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить род деятельности \"Кафе\"!\r\n"
                                                             "Существуют точки обслуживания ссылающиеся на него."))
        .answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить род деятельности \"Аптека\"?"));
    list->actDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Of the two rows one is left, and the remaining mark holds the key 1, so it is the used kind
    // that survived.
    QCOMPARE(env.count(QStringLiteral("V_SCLASS WHERE ID IN (1, 3)")), 1);
    QCOMPARE(list->grdList->GetCount(), 1);
    QVERIFY(list->grdList->MarkValues(0).contains(QStringLiteral("1")));
}

// An empty reason means that the deletion should succeed. The id -1 is a placeholder: no demo
// title is used for the staff case, and the test creates one itself.
void tst_PosRefs::deleteJobTitle_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("reason");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":unused"))) << engine << 202 << QString();
        QTest::newRow(qPrintable(engine + QStringLiteral(":point contact")))
            << engine << 200 << QStringLiteral("Контактные лица точек обслуживания ссылаются на неё.");
        QTest::newRow(qPrintable(engine + QStringLiteral(":legal entity contact")))
            << engine << 201 << QStringLiteral("Контакты юридических лиц ссылаются на неё.");
        QTest::newRow(qPrintable(engine + QStringLiteral(":staff"))) << engine << -1 << QStringLiteral("Персонал ссылается на неё.");
    }
}

void tst_PosRefs::deleteJobTitle()
{
    QFETCH(QString, engine);
    QFETCH(int, job);
    QFETCH(QString, reason);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    // Creates a job title and an employee who holds it, then puts the new id in place of -1, so
    // the rest of the test runs the same way for all four cases. This has to come before the list
    // form is created, so that the form finds the title when it loads.
    if (job < 0) {
        job = env.call(QStringLiteral("PCK_CONTACTFACE.CREATE_JOBTITLE"), {{QStringLiteral("P_NAME"), QStringLiteral("Кладовщик")}})
                  .toInt();
        // These arguments go by position, not by name, so their order must follow the routine's
        // parameters; the job title is the last one.
        db::StoredProc::call(*env.session, env.server.schema() + QStringLiteral(".EMPLOYE_PACK.INS_EMPLOYE"),
                             QVariantList{QStringLiteral("Анна"), QString(), QStringLiteral("Орлова"), job});
    }
    std::unique_ptr<TfrmJobTitle> list(CreateForm<TfrmJobTitle>(nullptr, env.server.schema(), env.session.get()));
    QVERIFY(list->qList->locate(QStringLiteral("ID"), job));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить запись?"));
    // The refusal is a common first line followed by the reason from the data row. It is queued
    // after the question because it appears after the operator has said Yes.
    if (!reason.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить эту должность!\r\n") + reason);
    list->actDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.count(QStringLiteral("V_JOBTITLE WHERE ID = :ID"), {{QStringLiteral("ID"), job}}), reason.isEmpty() ? 0 : 1);
}

void tst_PosRefs::deleteMarkedJobTitles()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmJobTitle> list(CreateForm<TfrmJobTitle>(nullptr, env.server.schema(), env.session.get()));
    // Title 200 is marked last and is therefore asked about first.
    for (int id : {202, 200}) {
        QVERIFY(list->qList->locate(QStringLiteral("ID"), id));
        list->grdList->AddMark();
    }
    // Covers both ways in which a marked row can stay: 200 is confirmed but refused because
    // contacts use it, and 202 could be deleted but the operator answers No.
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить должность \"Управляющий\"?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить должность \"Управляющий\"\r\n"
                                                             "Контактные лица точек обслуживания ссылаются на неё."))
        .answerMessage(win::DialogAnswer::No, QStringLiteral("Удалить должность \"Кассир\"?"));
    list->actDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Both titles must still exist and both must still be marked, since neither a refusal nor a No
    // takes a mark away.
    QCOMPARE(env.count(QStringLiteral("V_JOBTITLE WHERE ID IN (200, 202)")), 2);
    QCOMPARE(list->grdList->GetCount(), 2);
}

// This table has no engine column, since the pictures are a matter of the forms. The hints are
// listed in the order of the buttons, and the order is part of the comparison; the list of legal
// entities has a ninth button after the eight common ones.
void tst_PosRefs::toolBarShowsPictures_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("hints");
    const QStringList common{"На первую запись", "На предыдущую запись", "На следующую запись", "На последнюю запись", "Обновить данные", "Добавить", "Изменить", "Удалить"};
    QTest::newRow("job titles") << QStringLiteral("JobTitle") << common;
    QTest::newRow("kinds of business") << QStringLiteral("SClass") << common;
    QTest::newRow("legal entities") << QStringLiteral("LegalEntity") << common + QStringList{"Просмотр"};
}

// The lists' bars show pictures of their own; each button's caption is its hint.
void tst_PosRefs::toolBarShowsPictures()
{
    QFETCH(QString, list);
    QFETCH(QStringList, hints);
    // One engine is enough here, so the first of the configured ones is taken.
    PosEnv env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    const QString schema = env.server.schema();
    db::Session *session = env.session.get();
    // Any name other than JobTitle or SClass ends up as the list of legal entities, so a new row
    // in the table needs a branch of its own here.
    std::unique_ptr<TPosRefList> form(list == QLatin1String("JobTitle") ? static_cast<TPosRefList *>(CreateForm<TfrmJobTitle>(nullptr, schema, session))
                                      : list == QLatin1String("SClass") ? static_cast<TPosRefList *>(CreateForm<TfrmSClass>(nullptr, schema, session))
                                                                        : CreateForm<TfrmLegalEntity>(nullptr, schema, session));
    QCOMPARE(pictureButtonHints(form->barList), hints);
    // The number of different pictures must equal the number of buttons, 8 or 9, so two buttons
    // sharing a picture would make the count fall short.
    QCOMPARE(distinctPictures(form->barList), hints.size());
}

// Provides main with an application object for the widgets. The .moc file has to be included after
// the class because the class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(tst_PosRefs)
#include "tst_posrefs.moc"
