// The job-title list and its dialog, driven on the demo database of both engines with
// scripted dialogs.

#include "uFormJobTitle.h"
#include "uFormJobTitleEdit.h"

#include "directorytestenv.h"
#include "toolbarpictures.h"

#include "dialogs.h"
#include "uOraQuery.h"

#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

using Env = DirectoryEnv<TFormJobTitle>;

constexpr const char16_t *s_guid = u"7694D126-AA06-4C97-BF7B-5F40CF178F6F";

// A scripted step that types Name into the dialog and presses OK.
std::function<int(QDialog *)> typeAndOk(const QString &name, QString *caption = nullptr)
{
    // The lambda copies the name but keeps only a pointer to the caption, so the caller's string
    // must still exist when the dialog runs.
    return [name, caption](QDialog *dialog) {
        auto *edit = dialogAs<TFormJobTitleEdit>(dialog);
        // A dialog of another type is turned down here, so a wrong form shows up as a failed check
        // later instead of a null pointer being used.
        if (!edit)
            return int(QDialog::Rejected);
        if (caption)
            *caption = edit->windowTitle();
        // setText replaces the whole text, so when an existing title is edited its old name does
        // not remain in front of the new one.
        edit->edName->setText(name);
        edit->OkBtnClick();
        // The result is whatever OkBtnClick left behind: if the dialog refuses the name, the step
        // does not report acceptance.
        return dialog->result();
    };
}

// Counts the rows whose name equals the bound value, so a result of 1 proves both that the title
// was written and that it was written once.
int titlesNamed(Env &env, const QString &name)
{
    return env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE WHERE NAME = :N"), {{QStringLiteral("N"), name}});
}

} // namespace

// Qt Test runs the slot ending in _data first and then calls the test of the same name once per
// row. The columns a row is built from must match the QFETCH names and types in the test.
class tst_Job : public QObject
{
    Q_OBJECT
private slots:
    void addDialogShowsItsTitleWhole_data();
    void addDialogShowsItsTitleWhole();
    void actionsFollowRight_data();
    void actionsFollowRight();
    void toolBarShowsPictures();
    void addWritesAndGoesToTitle_data() { kivtest::addEngineRows(); }
    void addWritesAndGoesToTitle();
    void takenNameWritesNothing_data();
    void takenNameWritesNothing();
    void renameKeepsOrChangesName_data();
    void renameKeepsOrChangesName();
    void emptyNameKeepsDialogOpen_data() { kivtest::addEngineRows(); }
    void emptyNameKeepsDialogOpen();
};

void tst_Job::addDialogShowsItsTitleWhole_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("ru") << 25 << QStringLiteral("Добавление должности");
    QTest::newRow("en") << 9 << QStringLiteral("Adding a job title");
}

// The add command's dialog as the operator meets it, through the program's own dialog
// service: as wide as its title on a window manager's bar (the title in a bold face beside
// the window's icon and three buttons), its buttons centred.
void tst_Job::addDialogShowsItsTitleWhole()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    Env env(kivtest::engines().constFirst(), s_guid, language);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(QStringLiteral("11"));
    // Setting the scripted dialogs aside makes the command open a real modal window. The guard
    // puts them back on every way out, including the early return of a failed check, and runs
    // before env is destroyed because it is declared later.
    win::Dialogs::setInstance(nullptr);
    const auto scripted = qScopeGuard([&] { win::Dialogs::setInstance(&env.dialogs); });
    QString shownTitle;
    int shown = 0;
    int buttonsCentre = 0;
    int centre = 0;
    // trigger() below does not return while the modal dialog is open, so the measuring has to be
    // queued beforehand; the zero timer fires inside the dialog's own event loop. The captured
    // locals stay valid because this function is still waiting in trigger().
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TFormJobTitleEdit *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shownTitle = dialog->windowTitle();
        shown = dialog->frameGeometry().width();
        buttonsCentre = (dialog->OkBtn->geometry().left() + dialog->CancelBtn->geometry().right()) / 2;
        centre = dialog->width() / 2;
        // Escape ends the modal loop and lets trigger() return; without it the test would hang on
        // the open dialog.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    form->ActionAddJobTitle->trigger();
    QCOMPARE(shownTitle, title);
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // The 100 pixels stand for the icon and the buttons beside the title. A title 150 pixels wide
    // in the bold face thus needs a frame of at least 250.
    const int needed = QFontMetrics(bold).horizontalAdvance(title) + 100;
    QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 of %2 pixels").arg(shown).arg(needed)));
    // Two pixels of slack absorb the rounding. With the buttons spanning 50 to 249 in a dialog 300
    // wide, the integer halves are 149 and 150, although the layout is symmetric.
    QVERIFY2(qAbs(buttonsCentre - centre) <= 2, qPrintable(QStringLiteral("%1 / %2").arg(buttonsCentre).arg(centre)));
}

void tst_Job::actionsFollowRight_data()
{
    // The engine column is added first, so each row below must start with the engine name.
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("enabled");
    for (const QString &engine : kivtest::engines()) {
        // The two modes differ only in their second character, and with it the expected state of
        // both commands changes: 11 enables adding and editing, 10 disables them.
        QTest::newRow(qPrintable(engine + QStringLiteral(":granted"))) << engine << QStringLiteral("11") << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":refused"))) << engine << QStringLiteral("10") << false;
    }
}

void tst_Job::actionsFollowRight()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    QFETCH(bool, enabled);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(mode);
    QVERIFY(form->qJobTitle->isActive());
    // All rows are fetched before counting, so the list is compared in full with the COUNT(*) of
    // the view.
    form->qJobTitle->fetchAll();
    QCOMPARE(form->qJobTitle->recordCount(), env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE")));
    QCOMPARE(form->ActionAddJobTitle->isEnabled(), enabled);
    QCOMPARE(form->ActionEditJobTitle->isEnabled(), enabled);
    QCOMPARE(form->ActionAddJobTitle->shortcut(), QKeySequence(Qt::Key_Insert));
    QCOMPARE(form->ActionEditJobTitle->shortcut(), QKeySequence(Qt::Key_F4));
}

// The bar's buttons show pictures of their own; their captions are their hints.
void tst_Job::toolBarShowsPictures()
{
    Env env(kivtest::engines().constFirst(), s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(QStringLiteral("11"));
    // The order matters here: the five navigation commands come first, then adding and editing, as
    // the form's constructor puts them on the bar.
    QCOMPARE(pictureButtonHints(form->barJobTitle),
             (QStringList{"На первую запись", "На предыдущую запись", "На следующую запись", "На последнюю запись", "Обновить данные", "Добавить", "Изменить"}));
    // Seven buttons must give seven different pictures; if adding and editing shared one, the
    // count would be 6.
    QCOMPARE(distinctPictures(form->barJobTitle), 7);
}

void tst_Job::addWritesAndGoesToTitle()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(QStringLiteral("11"));
    QString caption;
    // Typed blanks stay part of the name; only the check for an empty name trims.
    env.dialogs.runDialog(typeAndOk(QStringLiteral("Контролёр "), &caption));
    form->ActionAddJobTitle->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Добавление должности"));
    // The trailing blank is part of the value searched for, so a name trimmed on its way to the
    // database would not be counted.
    QCOMPARE(titlesNamed(env, QStringLiteral("Контролёр ")), 1);
    // After the refresh the list must stand on the new row, not on the first one or on the row
    // that was current before.
    QCOMPARE(form->qJobTitle->value(QStringLiteral("NAME")).toString(), QStringLiteral("Контролёр "));
    // Committed: another session sees it.
    auto other = env.server.connectAdmin();
    db::Query q(other.get());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE WHERE ID = :ID"));
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    // The ID comes from the form's current row, which ties the row seen by the second session to
    // the one the form moved to.
    q.setParamValue(QStringLiteral("ID"), form->qJobTitle->value(QStringLiteral("ID")));
    q.open();
    QCOMPARE(q.field(0)->value().toInt(), 1);
}

void tst_Job::takenNameWritesNothing_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("name");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":add same name"))) << engine << false << QStringLiteral("Инженер");
        // A name that differs only in letter case counts as taken too.
        QTest::newRow(qPrintable(engine + QStringLiteral(":add other case"))) << engine << false << QStringLiteral("ИНЖЕНЕР");
        QTest::newRow(qPrintable(engine + QStringLiteral(":rename to another's"))) << engine << true << QStringLiteral("Инженер");
    }
}

void tst_Job::takenNameWritesNothing()
{
    QFETCH(QString, engine);
    QFETCH(bool, rename);
    QFETCH(QString, name);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(QStringLiteral("11"));
    // Row 101 is the one the rename case edits; for the adding cases the position makes no
    // difference to the outcome.
    QVERIFY(form->qJobTitle->locate(QStringLiteral("ID"), 101));
    const int before = env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE"));
    env.dialogs.runDialog(typeAndOk(name));
    (rename ? form->ActionEditJobTitle : form->ActionAddJobTitle)->trigger();
    // Nothing remaining means the scripted dialog really was opened; otherwise the unchanged table
    // would prove nothing.
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().size(), 0);
    QCOMPARE(env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE")), before);
    // The row count alone would miss a rename, which adds no row, so the name of row 101 is
    // checked as well.
    QCOMPARE(env.value(QStringLiteral("SELECT NAME FROM &schema.V_JOBTITLE WHERE ID = 101")).toString(), QStringLiteral("Оператор"));
}

void tst_Job::renameKeepsOrChangesName_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("name");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":new name"))) << engine << QStringLiteral("Старший оператор");
        // Its own name is no other job title's.
        QTest::newRow(qPrintable(engine + QStringLiteral(":own name"))) << engine << QStringLiteral("Оператор");
    }
}

void tst_Job::renameKeepsOrChangesName()
{
    QFETCH(QString, engine);
    QFETCH(QString, name);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(QStringLiteral("11"));
    QVERIFY(form->qJobTitle->locate(QStringLiteral("ID"), 101));
    QString caption;
    QString shown;
    // The name offered by the dialog has to be read before typeAndOk overwrites it, hence the
    // wrapper around that step.
    env.dialogs.runDialog([&](QDialog *dialog) {
        if (auto *edit = dialogAs<TFormJobTitleEdit>(dialog))
            shown = edit->edName->text();
        return typeAndOk(name, &caption)(dialog);
    });
    // Moving to the first row and back makes the command work on the row that is current when it
    // is triggered.
    form->qJobTitle->first();
    QVERIFY(form->qJobTitle->locate(QStringLiteral("ID"), 101));
    form->ActionEditJobTitle->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Редактирование должности"));
    QCOMPARE(shown, QStringLiteral("Оператор"));
    // In the own-name case this equals the old value, so the check is that keeping the name is
    // accepted and leaves the row intact.
    QCOMPARE(env.value(QStringLiteral("SELECT NAME FROM &schema.V_JOBTITLE WHERE ID = 101")).toString(), name);
    QCOMPARE(form->qJobTitle->value(QStringLiteral("ID")).toInt(), 101);
    QCOMPARE(form->qJobTitle->value(QStringLiteral("NAME")).toString(), name);
}

void tst_Job::emptyNameKeepsDialogOpen()
{
    QFETCH(QString, engine);
    Env env(engine, s_guid);
    KIV_REQUIRE_SERVER(env.server);
    TFormJobTitle *form = env.open(QStringLiteral("11"));
    const int before = env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE"));
    bool stayedOpen = false;
    // Two answers are queued, one for the dialog and one for the message about required fields.
    // The check that none remain fails if the message never appears.
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *edit = dialogAs<TFormJobTitleEdit>(dialog);
            if (!edit)
                return int(QDialog::Rejected);
            // Three blanks are not an empty string, yet they must be refused like one.
            edit->edName->setText(QStringLiteral("   "));
            edit->OkBtnClick();
            // The result is read before reject(), because afterwards it would be Rejected whatever
            // OkBtnClick had done.
            stayedOpen = edit->result() != QDialog::Accepted;
            edit->reject();
            return dialog->result();
        })
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Не введены обязательные поля!"));
    form->ActionAddJobTitle->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(stayedOpen);
    QCOMPARE(env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_JOBTITLE")), before);
}

QTEST_MAIN(tst_Job)
#include "tst_job.moc"
