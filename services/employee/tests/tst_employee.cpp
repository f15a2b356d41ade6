// The staff list and its dialog, driven on the demo database of both engines with
// scripted dialogs; the job title is chosen through the picker library.

#include "uFormEmploye.h"
#include "uFormEmployeEdit.h"

#include "directorytestenv.h"
#include "toolbarpictures.h"

#include "EditPanel.h"
#include "uDirectoryForms.h"
#include "uOraQuery.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtTest/QTest>

namespace {

using Env = DirectoryEnv<TFormEmploye>;

// The same identifier under which the staff module registers its service; the two must stay equal.
constexpr const char16_t *s_guid = u"552D9708-ECA9-4D3B-984C-4B9A8C539E69";

struct Names
{
    QString last, first, middle;
};

// Types the names into the dialog and presses OK; a step of the script.
int typeAndOk(QDialog *dialog, const Names &names, bool *accepted = nullptr)
{
    // A dialog of another kind ends the step as rejected, so a wrong window shows up as a failed
    // check in the test and not as a crash.
    auto *edit = dialogAs<TFormEmployeEdit>(dialog);
    if (!edit)
        return int(QDialog::Rejected);
    edit->edLName->setText(names.last);
    edit->edName->setText(names.first);
    edit->edSName->setText(names.middle);
    // The handler is called directly and may refuse the input, in which case the result does not
    // become Accepted.
    edit->OkBtnClick();
    if (accepted)
        *accepted = edit->result() == QDialog::Accepted;
    // A refused dialog would stay open and hold up the script, so it is closed here. The outcome
    // was stored in accepted beforehand, which lets a test tell a refusal from a save.
    if (edit->result() != QDialog::Accepted)
        edit->reject();
    return dialog->result();
}

// The job-title picker's step: chooses the job title shown as Name.
int pickJobTitle(QDialog *picker, const QString &name)
{
    picker->show();
    // The grid is looked up by its object name, because the picker comes from a library and its
    // form class is not used here. Renaming the grid there makes this step return Rejected.
    auto *grid = picker->findChild<QTableView *>(QStringLiteral("grdJobTitle"));
    if (!grid)
        return int(QDialog::Rejected);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        // The title is compared in column 1 of the grid, so the picker's column order matters
        // here.
        const QModelIndex index = grid->model()->index(row, 1);
        if (index.data().toString() == name) {
            grid->setCurrentIndex(index);
            // The double click is what makes the choice; setting the current row alone would leave
            // the picker's result as it was. A name that is not in the list leaves the dialog
            // unaccepted.
            emit grid->doubleClicked(index);
        }
    }
    return picker->result();
}

// The condition is pasted into the statement as it stands, so a count of everybody needs a
// condition that is true for each row, such as "1 = 1".
int staffCount(Env &env, const QString &condition)
{
    return env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_EMPLOYE WHERE ") + condition);
}

// The staff editor over the open list, in Mode.
TFormEmployeEdit *editor(Env &env, TFormEmployeEdit::Mode mode)
{
    // The editor is a child of env.form although the tests hold it in a unique_ptr. That pointer
    // must therefore be declared after env, so that it is destroyed first and the form does not
    // delete the editor too.
    return CreateForm<TFormEmployeEdit>(env.form.get(), env.server.schema(), env.session.get(), int(mode));
}

} // namespace

// Drives the staff list and its editor from the outside. A typical test builds an Env, opens the
// list with an access mode, queues steps in env.dialogs and then triggers an action, which runs
// the queued steps as its dialogs open. The steps must be queued before the trigger, and the check
// that none remain shows that each expected dialog really appeared. Results are then read both
// from the form and straight from the database.
class tst_Employee : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first and then runs the test once for each row it
    // added. The short inline ones below add just the engine rows.
    void capitalFirstLetter_data();
    void capitalFirstLetter();
    void capitalKeepsCaret();
    void longNamesShowWhole();
    void toolBarShowsPictures();
    void actionsFollowRights_data();
    void actionsFollowRights();
    void activityChoiceFiltersList_data();
    void activityChoiceFiltersList();
    void doubleClickAddsWithoutRecords_data() { kivtest::addEngineRows(); }
    void doubleClickAddsWithoutRecords();
    void addWithPickedJobTitle_data() { kivtest::addEngineRows(); }
    void addWithPickedJobTitle();
    void requiredFields_data();
    void requiredFields();
    void changeHiddenByFilterStays_data() { kivtest::addEngineRows(); }
    void changeHiddenByFilterStays();
    void clearedJobTitleRefused_data() { kivtest::addEngineRows(); }
    void clearedJobTitleRefused();
    void namesShownTranslated_data() { kivtest::addEngineRows(); }
    void namesShownTranslated();
    void englishOkKeepsStoredNames_data() { kivtest::addEngineRows(); }
    void englishOkKeepsStoredNames();
};

void tst_Employee::capitalFirstLetter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cyrillic") << QStringLiteral("иванов") << QStringLiteral("Иванов");
    QTest::newRow("last cyrillic letter") << QStringLiteral("яковлев") << QStringLiteral("Яковлев");
    // The small yo is U+0451, outside the run from U+0430 to U+044F that holds the other small
    // Russian letters, and it is expected to stay small.
    QTest::newRow("yo stays") << QStringLiteral("ёлкин") << QStringLiteral("ёлкин");
    QTest::newRow("latin") << QStringLiteral("smith") << QStringLiteral("Smith");
    QTest::newRow("capital already") << QStringLiteral("Петров") << QStringLiteral("Петров");
    // Only the very first character counts: the letter after a digit is not raised.
    QTest::newRow("digit first") << QStringLiteral("1а") << QStringLiteral("1а");
    QTest::newRow("empty") << QString() << QString();
}

void tst_Employee::capitalFirstLetter()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(CapitalizeFirstLetter(typed), shown);
}

// The letters go in one at a time, as when typing, so the field's handler rewrites the text after
// the first one. If that moved the caret to the front, the following letters would land in the
// wrong order.
void tst_Employee::capitalKeepsCaret()
{
    Env env(kivtest::engines().constFirst(), s_guid);
    KIV_REQUIRE_SERVER(env.server);
    env.open(QStringLiteral("111"));
    std::unique_ptr<TFormEmployeEdit> dlg(editor(env, TFormEmployeEdit::ModeAdd));
    for (const QChar c : QStringLiteral("иванов"))
        dlg->edLName->insert(c);
    QCOMPARE(dlg->edLName->text(), QStringLiteral("Иванов"));
    // Typed over the first letter: capital again, the caret after it and not at the end.
    dlg->edLName->setSelection(0, 1);
    // The insert replaces the selected first letter. The handler then raises the new one, and the
    // caret must stay at 1, not jump to 6, the end of the text.
    dlg->edLName->insert(QStringLiteral("с"));
    QCOMPARE(dlg->edLName->text(), QStringLiteral("Сванов"));
    QCOMPARE(dlg->edLName->cursorPosition(), 1);
}

// A long name and job title show whole in the editor's fields, not scrolled.
void tst_Employee::longNamesShowWhole()
{
    // One engine is enough here, since the layout does not depend on the database.
    Env env(kivtest::engines().constFirst(), s_guid);
    KIV_REQUIRE_SERVER(env.server);
    env.open(QStringLiteral("111"));
    std::unique_ptr<TFormEmployeEdit> dlg(editor(env, TFormEmployeEdit::ModeChange));
    const QString name = QStringLiteral("Константинопольская-Вишневецкая");
    const QString title = QStringLiteral("Старший администратор смены");
    dlg->edLName->setText(name);
    // The number 1 is arbitrary, as nothing is saved; only the width of the title matters.
    dlg->SetJobTitle(1, title);
    dlg->show();
    // The visible region is empty until the window is really on the screen, so the height check
    // below would fail without this wait.
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    const QList<std::pair<QLineEdit *, QString>> fields{{dlg->edLName, name}, {dlg->epJobTitle->GetEditBox(), title}};
    for (const auto &[edit, text] : fields) {
        // The visible part must be at least one text line high, which catches a field that is
        // squeezed or covered by its neighbours.
        QVERIFY2(edit->visibleRegion().boundingRect().height() >= edit->fontMetrics().height(), qPrintable(edit->objectName()));
        // The 8 px leave room for the frame and inner margins: a text of 200 px needs a field of
        // at least 208. The message gives both widths when this fails.
        QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance(text) + 8,
                 qPrintable(QStringLiteral("%1: %2 px for %3 px").arg(edit->objectName()).arg(edit->width()).arg(edit->fontMetrics().horizontalAdvance(text))));
    }
}

// The bar's buttons show pictures of their own; their captions are their hints.
void tst_Employee::toolBarShowsPictures()
{
    Env env(kivtest::engines().constFirst(), s_guid);
    KIV_REQUIRE_SERVER(env.server);
    env.open(QStringLiteral("111"));
    QCOMPARE(pictureButtonHints(env.form->barEmploye), (QStringList{"Добавить", "Изменить"}));
    // Two buttons with one shared picture would give 1 here.
    QCOMPARE(distinctPictures(env.form->barEmploye), 2);
}

void tst_Employee::actionsFollowRights_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    for (const QString &engine : kivtest::engines()) {
        // The first character is 1 in all four modes; the other two run through every combination
        // of adding and changing.
        for (const char *mode : {"111", "110", "101", "100"})
            QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(mode))) << engine << QString::fromLatin1(mode);
    }
}

void tst_Employee::actionsFollowRights()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormEmploye *form = env.open(mode);
    // For "101" the character at 1 is 0, so adding must be disabled, and the one at 2 is 1, so
    // changing must be enabled.
    QCOMPARE(form->ActionAddEmploye->isEnabled(), mode.at(1) == QLatin1Char('1'));
    QCOMPARE(form->ActionEditEmploye->isEnabled(), mode.at(2) == QLatin1Char('1'));
    // The header and the detail page show the current member.
    const QString id = form->qEmploye->value(QStringLiteral("ID")).toString();
    // The expected texts are taken from the current row itself, so the check holds whichever
    // member the list opens on.
    QCOMPARE(form->lblHeader->text(),
             QStringLiteral("[%1] %2").arg(id, form->qEmploye->value(QStringLiteral("FIO")).toString()));
    QCOMPARE(form->edID->text(), id);
    QCOMPARE(form->edEName->text(), form->qEmploye->value(QStringLiteral("ENAME")).toString());
    QVERIFY(!form->edLName->text().isEmpty());
}

void tst_Employee::activityChoiceFiltersList_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("condition");
    for (const QString &engine : kivtest::engines()) {
        // The number is cast to TStaffActivity in the test: 0 for those in work, 1 for the
        // dismissed, 2 for everybody. The condition states the same choice in SQL, so that the
        // database gives the expected count on its own.
        QTest::newRow(qPrintable(engine + QStringLiteral(":in work"))) << engine << 0 << QStringLiteral("IN_WORK = 1");
        QTest::newRow(qPrintable(engine + QStringLiteral(":dismissed"))) << engine << 1 << QStringLiteral("IN_WORK = 0");
        QTest::newRow(qPrintable(engine + QStringLiteral(":all"))) << engine << 2 << QStringLiteral("1 = 1");
    }
}

void tst_Employee::activityChoiceFiltersList()
{
    QFETCH(QString, engine);
    QFETCH(int, choice);
    QFETCH(QString, condition);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormEmploye *form = env.open(QStringLiteral("111"));
    SetStaffActivity(form->rgActivity, TStaffActivity(choice));
    // All rows are brought in first, because the number of records is compared with a full count
    // on the server.
    form->qEmploye->fetchAll();
    QCOMPARE(form->qEmploye->recordCount(), staffCount(env, condition));
    // A dismissed member (0) gets a colour of its own, while one in work (1) keeps the background
    // passed in.
    QCOMPARE(StaffRowColor(0, Qt::white), QColor(209, 205, 190));
    QCOMPARE(StaffRowColor(1, Qt::white), QColor(Qt::white));
}

void tst_Employee::doubleClickAddsWithoutRecords()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    // With everybody in work, the choice of the dismissed below is sure to give an empty list,
    // whatever the demo data holds.
    env.session->execute(QStringLiteral("UPDATE %1.T_EMPLOYE SET IN_WORK = 1").arg(env.server.schema()));
    env.session->commit();
    TFormEmploye *form = env.open(QStringLiteral("111"));
    SetStaffActivity(form->rgActivity, TStaffActivity::NotInWork);
    QVERIFY(form->qEmploye->isEmpty());
    QVERIFY(!form->ActionEditEmploye->isEnabled());
    QVERIFY(form->lblHeader->text().isEmpty());
    QString caption;
    // The step only notes the caption and closes the dialog, so nothing is added; the caption
    // tells adding from changing.
    env.dialogs.runDialog([&](QDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->reject();
        return dialog->result();
    });
    // The operator holds both rights here, but an empty list has no member to change, so the
    // double click must open the dialog for adding.
    form->GridDoubleClick();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Добавление сотрудника"));
}

void tst_Employee::addWithPickedJobTitle()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormEmploye *form = env.open(QStringLiteral("111"));
    // Starts as true, so the check below fails if the step never ran as well as when the box was
    // enabled.
    bool inWorkEnabled = true;
    // The steps are queued in the order in which the dialogs open. The picker opens inside
    // ChooseJobTitle, while the editor's step is still running, so its step comes second.
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *edit = dialogAs<TFormEmployeEdit>(dialog);
            if (!edit)
                return int(QDialog::Rejected);
            inWorkEnabled = edit->chkInWork->isEnabled();
            edit->ChooseJobTitle();
            return typeAndOk(dialog, {QStringLiteral("Смирнов "), QStringLiteral("Пётр"), QStringLiteral("Ильич")});
        })
        .runDialog([](QDialog *picker) { return pickJobTitle(picker, QStringLiteral("Инженер")); });
    form->ActionAddEmploye->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!inWorkEnabled);
    // After a save the list is expected to stand on the new member, so the number is read from the
    // current row and used for the queries below.
    const int id = form->qEmploye->value(QStringLiteral("ID")).toInt();
    // The space typed after the last name is stored as it is, yet the header checked further down
    // shows a single space before the initials.
    QCOMPARE(form->qEmploye->value(QStringLiteral("LNAME")).toString(), QStringLiteral("Смирнов "));
    // 102 is the number of the job title picked by name, which shows that the choice reached the
    // database and not just the field.
    QCOMPARE(env.value(QStringLiteral("SELECT ID_JOBTITLE FROM &schema.V_EMPLOYE WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
                 .toInt(),
             102);
    // The box could not be changed while adding, so a new member must be stored as in work.
    QCOMPARE(env.value(QStringLiteral("SELECT IN_WORK FROM &schema.V_EMPLOYE WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
                 .toInt(),
             1);
    QCOMPARE(form->lblHeader->text(), QStringLiteral("[%1] Смирнов П.И.").arg(id));
}

void tst_Employee::requiredFields_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<bool>("saved");
    for (const QString &engine : kivtest::engines()) {
        // QTestData cannot be copied, so the lambda returns the address of the new row, and each
        // caller dereferences it to stream the values in. The engine in the name keeps the rows of
        // different engines apart.
        const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(name))); };
        *row("all filled") << engine << 25 << QStringLiteral("Орлов") << QStringLiteral("Иван") << QStringLiteral("Петрович") << true;
        *row("russian without middle name") << engine << 25 << QStringLiteral("Орлов") << QStringLiteral("Иван") << QStringLiteral(" ") << false;
        *row("english without middle name") << engine << 9 << QStringLiteral("Orlov") << QStringLiteral("Ivan") << QString() << true;
        *row("blank last name") << engine << 9 << QStringLiteral("  ") << QStringLiteral("Ivan") << QStringLiteral("P") << false;
        *row("no first name") << engine << 25 << QStringLiteral("Орлов") << QString() << QStringLiteral("Петрович") << false;
    }
}

void tst_Employee::requiredFields()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(bool, saved);
    Env env(engine, s_guid, language);
    KIV_REQUIRE_SERVER(env.server);
    TFormEmploye *form = env.open(QStringLiteral("111"));
    const int before = staffCount(env, QStringLiteral("1 = 1"));
    bool accepted = false;
    env.dialogs.runDialog([&](QDialog *dialog) {
        // The job title is set for each row, so that the names alone decide whether the save goes
        // through.
        if (auto *edit = dialogAs<TFormEmployeEdit>(dialog))
            edit->SetJobTitle(101, QStringLiteral("Оператор"));
        return typeAndOk(dialog, {last, first, middle}, &accepted);
    });
    // A refusal shows one message, which needs an answer in the script. Queued for a good row, it
    // would remain unused and fail the check of remaining steps.
    if (!saved)
        env.dialogs.answerMessage(win::DialogAnswer::Ok);
    form->ActionAddEmploye->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(accepted, saved);
    // Counted over everybody, so a refused dialog that still wrote a row would be noticed: from
    // 10, a save gives 11 and a refusal leaves 10.
    QCOMPARE(staffCount(env, QStringLiteral("1 = 1")), before + (saved ? 1 : 0));
    // The wording is compared only for the Russian rows, since the operator's language may change
    // it.
    if (!saved && language == 25) {
        QCOMPARE(env.dialogs.messages().constFirst().caption, QStringLiteral("Предупреждение"));
        QCOMPARE(env.dialogs.messages().constFirst().text, QStringLiteral("Поля обязательные для заполненения не заполнены!"));
    }
}

void tst_Employee::changeHiddenByFilterStays()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormEmploye *form = env.open(QStringLiteral("111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QStringList shown;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *edit = dialogAs<TFormEmployeEdit>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        // Noted before anything is typed, so the list holds what the dialog loaded for the member,
        // including the old middle name.
        shown << edit->windowTitle() << edit->edLName->text() << edit->edName->text() << edit->edSName->text()
              << edit->epJobTitle->GetEditBox()->Text();
        // The list shows those in work, so clearing this box is what makes the member drop out of
        // it after the save.
        edit->chkInWork->setChecked(false);
        return typeAndOk(dialog, {QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Семёнович")});
    });
    form->ActionEditEmploye->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shown, (QStringList{QStringLiteral("Изменение данных сотрудника"), QStringLiteral("Петров"), QStringLiteral("Иван"),
                                 QStringLiteral("Сергеевич"), QStringLiteral("Оператор")}));
    QCOMPARE(env.value(QStringLiteral("SELECT SNAME FROM &schema.V_EMPLOYE WHERE ID = 100")).toString(), QStringLiteral("Семёнович"));
    QCOMPARE(env.value(QStringLiteral("SELECT IN_WORK FROM &schema.V_EMPLOYE WHERE ID = 100")).toInt(), 0);
    // The job title was not touched in the dialog, so saving must write the loaded number back
    // unchanged.
    QCOMPARE(env.value(QStringLiteral("SELECT ID_JOBTITLE FROM &schema.V_EMPLOYE WHERE ID = 100")).toInt(), 101);
    // Dismissed, the member is hidden by the current choice.
    QVERIFY(form->qEmploye->value(QStringLiteral("ID")).toInt() != 100);
}

void tst_Employee::clearedJobTitleRefused()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormEmploye *form = env.open(QStringLiteral("111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    int jobTitle = -1;
    // Starts as true, so only a dialog that ran and was refused can turn it to false.
    bool accepted = true;
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *edit = dialogAs<TFormEmployeEdit>(dialog);
            if (!edit)
                return int(QDialog::Rejected);
            // The field's own delete button is pressed, as the operator would do it; the number is
            // read right after, before OK is tried.
            edit->epJobTitle->GetDelBtn()->click();
            jobTitle = edit->JobTitleId();
            return typeAndOk(dialog, {QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Сергеевич")}, &accepted);
        })
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Поля обязательные"));
    form->ActionEditEmploye->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // 0 means that no job title is chosen. The names are all filled in, so the missing title is
    // the only cause of the refusal.
    QCOMPARE(jobTitle, 0);
    QVERIFY(!accepted);
    QCOMPARE(env.value(QStringLiteral("SELECT ID_JOBTITLE FROM &schema.V_EMPLOYE WHERE ID = 100")).toInt(), 101);
}

// An operator working in English sees the current member's names translated; the
// database keeps them as they are.
void tst_Employee::namesShownTranslated()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid, 9);
    KIV_REQUIRE_SERVER(env.server);
    // Translations are the administrators' to keep.
    auto admin = env.server.connectAdmin();
    // The last name and the short form with initials are translated as separate whole texts, so
    // each needs a row of its own: the first for the detail page, the second for the header.
    for (const auto &[source, text] : {std::pair{"Петров", "Petrov"}, std::pair{"Петров И.С.", "Petrov I.S."}}) {
        db::Query add(admin.get());
        add.setSql(QStringLiteral("INSERT INTO &schema.LANG_TRANSLATION (SOURCE_LANG_ID, SOURCE_TEXT, LANG_ID, LANG_SUB_ID, TEXT)"
                                  " VALUES (25, :S, 9, 0, :T)"));
        add.setMacro(QStringLiteral("schema"), env.server.schema());
        add.setParamValue(QStringLiteral("S"), QString::fromUtf8(source));
        add.setParamValue(QStringLiteral("T"), QString::fromUtf8(text));
        add.execSql();
    }
    // The form works in another session, which sees the new translations only after this commit;
    // they must also be there before the list opens.
    admin->commit();
    TFormEmploye *form = env.open(QStringLiteral("111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QCOMPARE(form->lblHeader->text(), QStringLiteral("[100] Petrov I.S."));
    QCOMPARE(form->edLName->text(), QStringLiteral("Petrov"));
    // Read by a query outside the form, the name is still the Russian one: the translation touches
    // what the list holds, not what is stored.
    QCOMPARE(env.value(QStringLiteral("SELECT LNAME FROM &schema.V_EMPLOYE WHERE ID = 100")).toString(), QStringLiteral("Петров"));
    // A refresh loads the rows again, so this shows that translation is applied to reloaded rows
    // too, not just on the first opening.
    form->qEmploye->refresh();
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QCOMPARE(form->qEmploye->value(QStringLiteral("LNAME")).toString(), QStringLiteral("Petrov"));
}

// An operator working in English changes a member and presses OK without a change: the
// dialog edits the names as stored, not as the list shows them, so nothing changes, and
// a name without a translation is shown as it is, never marked with "?".
void tst_Employee::englishOkKeepsStoredNames()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid, 9);
    KIV_REQUIRE_SERVER(env.server);
    // The three names are joined with a bar, so one comparison covers them all and a shift of text
    // from one field to another is noticed as well.
    const QString stored = QStringLiteral("SELECT LNAME || '|' || NAME || '|' || SNAME FROM &schema.T_EMPLOYE WHERE ID = 1");
    const QString before = env.value(stored).toString();
    QCOMPARE(before, QStringLiteral("Администратор|Системный|Главный"));
    TFormEmploye *form = env.open(QStringLiteral("111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 1));
    // The last name has a translation and the middle name has none, so the same member covers both
    // cases.
    QCOMPARE(form->edLName->text(), QStringLiteral("Administrator"));
    QCOMPARE(form->edSName->text(), QStringLiteral("Главный"));
    QVERIFY2(!form->lblHeader->text().contains(u'?'), qPrintable(form->lblHeader->text()));
    QStringList edited;
    // The second round would load and show translated text if the first save had written any, so a
    // single save would prove less.
    for (int save = 0; save < 2; ++save) {
        env.dialogs.runDialog([&](QDialog *dialog) {
            auto *edit = dialogAs<TFormEmployeEdit>(dialog);
            if (!edit)
                return int(QDialog::Rejected);
            edited << edit->edLName->text() + u'|' + edit->edName->text() + u'|' + edit->edSName->text();
            edit->OkBtnClick();
            return edit->result();
        });
        // Saving may reload the list and move the current row, so the member is found again before
        // each round.
        QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 1));
        form->ActionEditEmploye->trigger();
        QCOMPARE(env.dialogs.remaining(), 0);
        QCOMPARE(env.value(stored).toString(), before);
    }
    // In both rounds the editor must have shown the stored Russian names, although the list shows
    // the last name in English.
    QCOMPARE(edited, (QStringList{before, before}));
    QVERIFY(!form->qEmploye->value(QStringLiteral("SNAME")).toString().contains(u'?'));
}

// Supplies main with an application object for the widgets. The moc file is included after it
// because the test class, with its Q_OBJECT, is declared in this source file and not in a header.
QTEST_MAIN(tst_Employee)
#include "tst_employee.moc"
