// The configurations main window on the demo database of both engines: rights and
// marks, deletion, the template change, the terminal filter and the refresh announced
// by the template service.
//
// Demo data used: configuration 100 (version 111, template 50, release 170, terminals
// 10001 and 10002) and 500 (version 110, template 501, no terminals); templates 50 and
// 500 of version 111.

#include "uConfigEdit.h"
#include "uConfiguration.h"
#include "uSelectBuild.h"
#include "uSelectTemplate.h"
#include "uTerminalGoupView.h"

#include "configfixture.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"

#include "windowregistry.h"
#include "GIF_frm.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// Each character is one right, '1' for granted, and its position from 0 is the right's number.
// actionsFollowRightsAndMarks reads the string the same way, so a string passed to open must keep
// all ten positions.
const QString s_allRights = QStringLiteral("1111111111");

// One test row's surroundings: the server, session and scripted dialogs come from ConfigEnv, and
// the configurations window is added here. Tests hold only a bare pointer to the window, so it
// must not be used after the Env has gone or after a second call of open.
struct Env : ConfigEnv
{
    using ConfigEnv::ConfigEnv;
    // The window was created on a bare session pointer, so it has to go first. A destructor's body
    // runs before the base class is destroyed, which means the session still exists while the
    // window closes.
    ~Env() { form.reset(); }

    // Ownership stays with form, and the caller must not delete the result. A second call builds
    // the new window first and only then destroys the old one. Tests that want their own rows in
    // the first listing change the database before calling this.
    TfmConfiguration *open(const QString &mode = s_allRights)
    {
        form.reset(CreateForm<TfmConfiguration>(nullptr, server.schema(), session.get(), mode));
        return form.get();
    }
    // Copies of configuration 500, so that the list holds enough rows to mark.
    QList<int> addConfigs(int n) const
    {
        QList<int> ids;
        for (int i = 0; i < n; ++i) {
            // Ids start at 600 on every call, so addConfigs(3) gives 600, 601 and 602, and a
            // second call on the same database would insert 600 again. updateMessageRefreshes
            // looks for 600 by number and depends on this start.
            const int id = 600 + i;
            exec(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                                "LOADMODE) VALUES (%1, 501, 110, 0)")
                     .arg(id));
            ids << id;
        }
        return ids;
    }

    std::unique_ptr<TfmConfiguration> form;
};

// Answers the terminal list of a group by choosing the terminal.
std::function<int(QDialog *)> chooseTerminal(int terminal)
{
    // The terminal is captured by value because the returned function runs later, when the command
    // opens its dialog and chooseTerminal has long returned. A dialog of another type, or a list
    // without the terminal, is answered with Rejected, so nothing is chosen.
    return [terminal](QDialog *dialog) {
        auto *list = qobject_cast<TfTerminalGoupView *>(dialog);
        if (!list || !list->qTerminals->locate(QStringLiteral("TERMINALID"), terminal))
            return int(QDialog::Rejected);
        // Clicking the real button lets the dialog run its own handler and set its own result.
        // That result is then handed back as the dialog's return code, instead of a plain Accepted
        // that would bypass the handler.
        list->OkBtn->click();
        return list->result();
    };
}

// Whether the opaque pixels of Picture stand somewhere inside Area of Shown.
bool showsPicture(const QImage &shown, const QRect &area, const QImage &picture)
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. For an area with top 10
    // and height 20, bottom is 29, and a picture 16 high is tried down to y = 14, where 14 + 16 =
    // 30. A picture larger than the area gets no position at all and the answer is false.
    for (int y = area.top(); y + picture.height() <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + picture.width() <= area.right() + 1; ++x) {
            // The flag also stands in both loop conditions, so a position is given up at its first
            // differing pixel. Pixels that are not fully opaque are skipped because they blend
            // with the cell's background. A picture without opaque pixels would therefore match at
            // the first position tried.
            bool same = true;
            for (int py = 0; same && py < picture.height(); ++py)
                for (int px = 0; same && px < picture.width(); ++px)
                    if (qAlpha(picture.pixel(px, py)) == 255)
                        same = shown.pixel(x + px, y + py) == picture.pixel(px, py);
            if (same)
                return true;
        }
    return false;
}

// The return type has to be void, since a failing QVERIFY leaves the function with a bare return.
// The last id in the list stays the current record, which matters to callers that go on to use the
// current row.
void mark(TfmConfiguration *form, const QList<int> &ids)
{
    for (int id : ids) {
        QVERIFY(form->LocateConfig(id));
        form->pdbgConfig->AddMark();
    }
    // The marks are set straight on the grid, not through a command of the window, so the states
    // are brought up to date by hand. With an empty list this is the only effect, which is how the
    // rows with 0 marks are prepared.
    form->UpdateActionStates();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot named with
// _data first to fill the table for its test. Most tables repeat the test for each engine, so a
// test fetches the engine name and builds its own Env from it. terminalListShowsCachePictures has
// no table and picks its engine itself.
class tst_Configuration : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every table row, not once per test. Tests put a file into this folder or read
    // the error log from it, so what one row leaves behind must not be found by the next.
    void init() { m_programDir.init(); }
    void cleanup() { m_programDir.cleanup(); }

    void pluralForm_data();
    void pluralForm();
    void actionsFollowRightsAndMarks_data();
    void actionsFollowRightsAndMarks();
    void listShowsConfigurations_data() { kivtest::addEngineRows(); }
    void listShowsConfigurations();
    void terminalListShowsCachePictures();
    void deleteMarkedAsksWithCount_data();
    void deleteMarkedAsksWithCount();
    void deleteCurrentNotCommitted_data() { kivtest::addEngineRows(); }
    void deleteCurrentNotCommitted();
    void updateMessageRefreshes_data() { kivtest::addEngineRows(); }
    void updateMessageRefreshes();
    void changeDialogGetsRowAndRefreshes_data() { kivtest::addEngineRows(); }
    void changeDialogGetsRowAndRefreshes();
    void templateChangeOffersSiblings_data() { kivtest::addEngineRows(); }
    void templateChangeOffersSiblings();
    void templateChangeFailureKeepsConfig_data() { kivtest::addEngineRows(); }
    void templateChangeFailureKeepsConfig();
    void searchByTerminal_data() { kivtest::addEngineRows(); }
    void searchByTerminal();
    void cacheOneTerminal_data() { kivtest::addEngineRows(); }
    void cacheOneTerminal();
    void groupCacheKeepsCurrentTerminal_data() { kivtest::addEngineRows(); }
    void groupCacheKeepsCurrentTerminal();
    void groupCacheSummaryAfterWait_data() { kivtest::addEngineRows(); }
    void groupCacheSummaryAfterWait();
    void terminalGroupViewClosedByEscape_data() { kivtest::addEngineRows(); }
    void terminalGroupViewClosedByEscape();
    void deleteTerminalCache_data();
    void deleteTerminalCache();
    void terminalListOfEmptyGroup_data() { kivtest::addEngineRows(); }
    void terminalListOfEmptyGroup();
    void softwareColumnSortsByFlag_data() { kivtest::addEngineRows(); }
    void softwareColumnSortsByFlag();
    void pickersFitTheirColumns_data() { kivtest::addEngineRows(); }
    void pickersFitTheirColumns();
    void exportParameters_data();
    void exportParameters();
    void exportSoftware_data();
    void exportSoftware();
    void changedReleaseRowsAndLegend_data() { kivtest::addEngineRows(); }
    void changedReleaseRowsAndLegend();

private:
    ProgramFolder m_programDir;
};

void tst_Configuration::pluralForm_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("form");
    // Numbers ending in 1 take the first form, except those ending in 11: 21 and 101 belong here,
    // while 11 and 111 are in the last group.
    for (int n : {1, 21, 101})
        QTest::addRow("%d", n) << n << QStringLiteral("one");
    // A last digit from 2 to 4 takes the second form unless the last two digits are 12 to 14, so
    // 22 is here and 12 is not.
    for (int n : {2, 3, 4, 22})
        QTest::addRow("%d", n) << n << QStringLiteral("few");
    // Two reasons meet in this group. 0, 5, 20 and 25 are here by their last digit, while 11, 12,
    // 14 and 111 are here by their last two, as 111 leaves 11 after division by 100. A rule that
    // looked at the last digit alone would fail on the second kind.
    for (int n : {0, 5, 11, 12, 14, 20, 25, 111})
        QTest::addRow("%d", n) << n << QStringLiteral("many");
}

void tst_Configuration::pluralForm()
{
    QFETCH(int, n);
    QFETCH(QString, form);
    QCOMPARE(TfmConfiguration::GetPluralForm(n, QStringLiteral("one"), QStringLiteral("few"), QStringLiteral("many")), form);
}

void tst_Configuration::actionsFollowRightsAndMarks_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("marks");
    // The engine is put in front of each case name, so the row names stay distinct and a failure
    // tells which database it came from.
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":all rights"))) << engine << s_allRights << 0;
        QTest::newRow(qPrintable(engine + QStringLiteral(":view only"))) << engine << QStringLiteral("1000000000") << 0;
        QTest::newRow(qPrintable(engine + QStringLiteral(":all rights, two marks"))) << engine << s_allRights << 2;
        QTest::newRow(qPrintable(engine + QStringLiteral(":create and delete, one mark")))
            << engine << QStringLiteral("1100100000") << 1;
        // One mark is neither the current record nor a group: the body command waits.
        QTest::newRow(qPrintable(engine + QStringLiteral(":body, one mark"))) << engine << QStringLiteral("1000010000") << 1;
    }
}

void tst_Configuration::actionsFollowRightsAndMarks()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    QFETCH(int, marks);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open(mode);
    // The number of marks cuts the list: 0 gives no ids, 1 gives only 100, and 2 gives both 100
    // and 500.
    mark(form, QList<int>{100, 500}.mid(0, marks));
    // In the row with "1100100000", right(1) and right(4) are true and right(2) is false. With its
    // one mark, inserting and deleting must be enabled while changing and copying are not.
    const auto right = [&mode](int n) { return mode.at(n) == QLatin1Char('1'); };
    const bool noMarks = marks == 0;
    QCOMPARE(form->acInsert->isEnabled(), right(1));
    QCOMPARE(form->acUpdate->isEnabled(), right(2) && noMarks);
    QCOMPARE(form->acCopy->isEnabled(), right(3) && noMarks);
    // Deletion does not depend on the marks because it serves both cases: the marked records if
    // there are some, otherwise the current one. The two deletion tests below cover one case each.
    QCOMPARE(form->acDelete->isEnabled(), right(4));
    QCOMPARE(form->acChangeTemplate->isEnabled(), right(9) && noMarks);
    QCOMPARE(form->acEditReadOnly->isEnabled(), noMarks);
    // No mark means the current record and two marks mean a group, so only exactly one mark blocks
    // the command. In the row with all rights and two marks it is enabled, and in the row with the
    // body right and one mark it is not.
    QCOMPARE(form->acEditBody->isEnabled(), right(5) && marks != 1);
    QCOMPARE(form->acSearch->isEnabled(), noMarks);
    // The cache commands change what terminals are sent: the right to change configurations.
    QCOMPARE(form->acCacheAdd->isEnabled(), right(2));
    // Unlike the other two commands tied to right 2, caching a whole group also needs the list to
    // be free of marks.
    QCOMPARE(form->acGroupCacheAdd->isEnabled(), right(2) && noMarks);
    QCOMPARE(form->acDeleteGroupCash->isEnabled(), right(2));
    QCOMPARE(form->acCacheDel->isEnabled(), right(8) && noMarks);
    QCOMPARE(form->acMarked->text(), QString::number(marks));
}

void tst_Configuration::listShowsConfigurations()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QCOMPARE(form->windowTitle(), QStringLiteral("Группы конфигураций"));
    QVERIFY(form->LocateConfig(100));
    QCOMPARE(form->OraQuery1->value(QStringLiteral("STRLOADMODE")).toString(), TranslateEnText(QStringLiteral("Parametry+PO")));
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TERMINALCNT")).toInt(), 2);
    // 3 is the state of a terminal without a cached document, the same value that
    // deleteTerminalCache expects after a removal.
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TGCACHESTATE")).toInt(), 3);
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TEMPLATECONFIGNAME")).toString(), QStringLiteral("Меридиан стандарт"));
    QVERIFY(form->OraQuery1->value(QStringLiteral("EXISTFILE")).toInt() > 0);
    QVERIFY(form->LocateConfig(500));
    QCOMPARE(form->OraQuery1->value(QStringLiteral("STRLOADMODE")).toString(), QString());
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TERMINALCNT")).toInt(), 0);
    QCOMPARE(form->OraQuery1->value(QStringLiteral("EXISTFILE")).toInt(), 0);
    form->acViewBasement->setChecked(true);
    // setChecked emits toggled but not triggered, so the text is filled by a direct call and the
    // check below does not depend on which signal the window listens to.
    form->ShowBasement();
    QVERIFY(form->lblBasement->text().contains(QStringLiteral("Кассы на версии 1.00")));
}

void tst_Configuration::deleteMarkedAsksWithCount_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("question");
    // The counts 1, 3 and 5 bring out the three plural forms checked in pluralForm, this time
    // inside the real question. 5 is also the number of configurations the test adds, so a larger
    // count would need more of them.
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":1"))) << engine << 1 << QStringLiteral("Удалить 1 конфигурацию?");
        QTest::newRow(qPrintable(engine + QStringLiteral(":3"))) << engine << 3 << QStringLiteral("Удалить 3 конфигурации?");
        QTest::newRow(qPrintable(engine + QStringLiteral(":5"))) << engine << 5 << QStringLiteral("Удалить 5 конфигураций?");
    }
}

void tst_Configuration::deleteMarkedAsksWithCount()
{
    QFETCH(QString, engine);
    QFETCH(int, marks);
    QFETCH(QString, question);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Five are added whatever the number of marks, so in the rows with 1 and 3 marks some unmarked
    // copies remain and would be missed from the count if too much were deleted.
    const QList<int> added = env.addConfigs(5);
    TfmConfiguration *form = env.open();
    mark(form, added.mid(0, marks));
    const int before = env.configCount();
    // The refusal comes first and must leave both the rows and the marks untouched. The second run
    // relies on this: it asks the same question with the same count only because the marks
    // survived.
    env.dialogs.answerMessage(win::DialogAnswer::No, question);
    form->acDelete->trigger();
    QCOMPARE(env.configCount(), before);
    QCOMPARE(form->pdbgConfig->GetCount(), marks);
    env.dialogs.answerMessage(win::DialogAnswer::Yes, question);
    form->acDelete->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().last().caption, QStringLiteral("Удаление записи"));
    // With 3 marks, three of the five added configurations go and two stay, so the count falls by
    // exactly 3. The marks must be gone as well, since their records no longer exist.
    QCOMPARE(env.configCount(), before - marks);
    QCOMPARE(form->pdbgConfig->GetCount(), 0);
    QVERIFY(form->LocateConfig(100));
}

void tst_Configuration::deleteCurrentNotCommitted()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(500));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить конфигурацию?"));
    form->acDelete->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // The row is already missing from the window's list although the transaction is still open.
    QVERIFY(!form->LocateConfig(500));
    // Taking the transaction back must bring the row back. A count of 1 below shows that the
    // window deleted the record without committing; after a commit the rollback would have nothing
    // to undo.
    env.session->rollback();
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 500")).toInt(), 1);
}

void tst_Configuration::updateMessageRefreshes()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->UpdateConfigsMessage() >= win::WindowRegistry::FirstRegisteredMessage);
    QVERIFY(form->LocateConfig(500));
    // The row is added after the window has read its list, so configuration 600 can appear only
    // through a refresh.
    env.addConfigs(1);
    win::WindowRegistry &registry = win::WindowRegistry::instance();
    // The first parameter carries the sender's handle. With its own handle there the window must
    // ignore the message, and with 0 below it must reload. The ignored case has to be tried first,
    // because after a reload 600 would be in the list anyway.
    registry.sendMessage(form->WindowHandle(), form->UpdateConfigsMessage(), form->WindowHandle(), 0);
    QVERIFY(!form->LocateConfig(600));
    registry.sendMessage(form->WindowHandle(), form->UpdateConfigsMessage(), 0, 0);
    QVERIFY(form->LocateConfig(600));
    QCOMPARE(registry.findWindow(QStringLiteral("TfmConfiguration"), form->windowTitle()), form->WindowHandle());
    // The template service finds the window by its class, whatever its translated caption.
    QCOMPARE(registry.findWindow(QStringLiteral("TfmConfiguration"), QString()), form->WindowHandle());
}

void tst_Configuration::changeDialogGetsRowAndRefreshes()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    // The callback runs while trigger below is still executing, so capturing locals by reference
    // is sound. Another kind of dialog is rejected before the update is made, and the last
    // comparison then fails.
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *edit = qobject_cast<TfmConfigEdit *>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        // The checks sit in an inner lambda without a result because QVERIFY and QCOMPARE leave
        // with a bare return on failure, which a function returning int does not allow. After a
        // failed check the outer callback still goes on and closes the dialog.
        [&] {
            QVERIFY(form->InEditDialog);
            QVERIFY(!edit->IsView && !edit->IsCopy);
            QCOMPARE(edit->Input.TerminalConfigID.toInt(), 100);
            QCOMPARE(edit->Input.AppBuildID.toInt(), 170);
            QCOMPARE(edit->Input.TemplateConfigID.toInt(), 50);
            QCOMPARE(edit->Input.LoadMode.toInt(), 3);
            // Dates show as dates, the release's load date too.
            edit->show();
            // The whole text must be two digits, two digits and four digits with dots, then a time
            // with seconds. The anchors at both ends also reject a raw number or a date with
            // fractions of a second behind it.
            static const QRegularExpression shown(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
            QVERIFY2(shown.match(edit->edBuildDate->text()).hasMatch(), qPrintable(edit->edBuildDate->text()));
            QVERIFY2(shown.match(edit->edDateCreate->text()).hasMatch(), qPrintable(edit->edDateCreate->text()));
        }();
        // The row is changed by SQL, not through the dialog's fields, and the dialog is then
        // reported as accepted. The new description can reach the window's list only if the window
        // reads the row again after the dialog.
        env.exec(QStringLiteral("UPDATE &schema.TERMINALCONFIG SET TERMINALCONFIGDESC = 'changed' WHERE TERMINALCONFIGID = 100"));
        return int(QDialog::Accepted);
    });
    form->acUpdate->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!form->InEditDialog);
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TERMINALCONFIGDESC")).toString(), QStringLiteral("changed"));
}

void tst_Configuration::templateChangeOffersSiblings()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(500));
    QList<int> offered;
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *picker = qobject_cast<TfmSelectTemplate *>(dialog);
            if (!picker)
                return int(QDialog::Rejected);
            picker->show();
            // All rows are fetched before the walk, so the list of offered templates is complete
            // whatever the size of the first portion.
            picker->qList->fetchAll();
            for (picker->qList->first(); !picker->qList->isEof(); picker->qList->next())
                offered << picker->qList->value(QStringLiteral("TEMPLATECONFIGID")).toInt();
            // The loop has left the query behind its last row. The wanted template must be made
            // current again, because confirming takes the current row.
            picker->qList->locate(QStringLiteral("TEMPLATECONFIGID"), 500);
            picker->OkBtnClick();
            return picker->result();
        })
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Обновление шаблона успешно завершено."));
    // Picker and message are both scripted beforehand, since the command opens them one after the
    // other and returns only when it is finished.
    form->acChangeTemplate->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // The order in which the picker shows its rows is not under test, so the ids are sorted to
    // match the ORDER BY of the query below.
    std::sort(offered.begin(), offered.end());
    // Every version of the same application, without the configuration's own template.
    QList<int> siblings;
    db::Query templates(env.session.get());
    templates.setSql(QStringLiteral("SELECT t.TEMPLATECONFIGID FROM %1.TEMPLATECONFIG t JOIN %1.APPLICATIONVERSION v "
                                    "ON v.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID WHERE v.APPID = 100 "
                                    "AND t.TEMPLATECONFIGID <> 501 ORDER BY 1")
                         .arg(env.server.schema()));
    templates.open();
    for (templates.first(); !templates.isEof(); templates.next())
        siblings << templates.value(QStringLiteral("TEMPLATECONFIGID")).toInt();
    // Without this check two empty lists would compare as equal and the test would prove nothing.
    QVERIFY(siblings.contains(50) && siblings.contains(500));
    QCOMPARE(offered, siblings);
    // Version 111 has one release: it is taken without asking.
    auto other = env.server.connectAdmin();
    // The query runs on a second connection, which sees committed data only. Unlike the deletion
    // above, the template change must be committed by the window itself.
    db::Query q(other.get());
    q.setSql(QStringLiteral("SELECT TEMPLATECONFIGID, APPLICATIONVERSIONID, APPBUILDID FROM %1.TERMINALCONFIG "
                            "WHERE TERMINALCONFIGID = 500").arg(env.server.schema()));
    q.open();
    QCOMPARE(q.value(QStringLiteral("TEMPLATECONFIGID")).toInt(), 500);
    QCOMPARE(q.value(QStringLiteral("APPLICATIONVERSIONID")).toInt(), 111);
    QCOMPARE(q.value(QStringLiteral("APPBUILDID")).toInt(), 170);
    QCOMPARE(form->CurrentConfigId(), 500);
    // The window's own row must show the new release too, so the list was read again and
    // configuration 500 stayed current.
    QCOMPARE(form->OraQuery1->value(QStringLiteral("APPBUILDID")).toInt(), 170);
}

void tst_Configuration::templateChangeFailureKeepsConfig()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(500));
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *picker = qobject_cast<TfmSelectTemplate *>(dialog);
            if (!picker)
                return int(QDialog::Rejected);
            picker->show();
            picker->qList->locate(QStringLiteral("TEMPLATECONFIGID"), 50);
            picker->OkBtnClick();
            // The template goes away before the change is made.
            env.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = 50"));
            // The rows that name the template are removed before the template itself. This happens
            // after the picker was confirmed, so the window goes on with an id that no longer
            // exists.
            env.exec(QStringLiteral("DELETE FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = 50"));
            return picker->result();
        })
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Сменить шаблон конфигурации не удалось."));
    form->acChangeTemplate->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // The old template and the full set of parameters are checked together, because a change
    // broken off halfway could have replaced the one or already removed the other.
    QCOMPARE(env.value(QStringLiteral("SELECT TEMPLATECONFIGID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = 500")).toInt(),
             501);
    // Its three parameters and its terminal-group array.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = 500")).toInt(), 4);
}

void tst_Configuration::searchByTerminal()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->SearchTerminal(10002));
    // The remaining rows are fetched first so that recordCount covers the whole result. Exactly 1
    // means that the list was narrowed to the terminal's configuration and not just moved to it.
    form->OraQuery1->fetchAll();
    QCOMPARE(form->OraQuery1->recordCount(), 1);
    QCOMPARE(form->CurrentConfigId(), 100);
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Конфигурации для терминала №1 не найдено"));
    QVERIFY(!form->SearchTerminal(1));
    QCOMPARE(env.dialogs.remaining(), 0);
    // After a search without a result the list must hold all configurations again, including those
    // hidden by the previous search for 10002.
    form->OraQuery1->fetchAll();
    QCOMPARE(form->OraQuery1->recordCount(), env.configCount());
}

// The terminal list shows each terminal's cache state as the picture the configurations'
// legend explains, not as a number.
void tst_Configuration::terminalListShowsCachePictures()
{
    Env env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    // The two terminals get different states, so the expected pictures also show that each row is
    // drawn from its own state.
    env.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 1 WHERE TERMINALCONFIGID = 100 AND TERMINALID = 10001"));
    env.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 2 WHERE TERMINALCONFIGID = 100 AND TERMINALID = 10002"));
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    QStringList shown;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *list = qobject_cast<TfTerminalGoupView *>(dialog);
        if (!list)
            return int(QDialog::Rejected);
        list->show();
        TPlusDBGrid *grid = list->pdbgrSelectItemVal;
        // If the column is not found, the index stays -1, the loop over the rows does not run and
        // the empty result fails the comparison at the end.
        int cache = -1;
        for (int i = 0; i < grid->ColumnsCount(); ++i)
            if (grid->Columns(i)->FieldName().compare(QLatin1String("CACHE"), Qt::CaseInsensitive) == 0)
                cache = i;
        // The column may lie outside the visible part, and only what is on the screen can be found
        // in the grabbed image.
        if (cache >= 0)
            grid->scrollTo(grid->model()->index(0, cache));
        // visualRect gives positions relative to the viewport, so the viewport is grabbed and not
        // the whole grid with its header. The view and the pictures are brought to one format to
        // make their pixels comparable.
        const QImage view = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; cache >= 0 && row < grid->model()->rowCount(); ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, cache));
            // The cell's text goes in front of the pictures found. A number still drawn beside its
            // picture would give "1picture 1" and fail, and so would a cell that matched more than
            // one picture, as all three are tried.
            QString seen = grid->cellText(row, cache);
            for (int state : {1, 2, 3})
                if (showsPicture(view, cell, TfmConfiguration::CacheImage(state).toImage().convertToFormat(QImage::Format_ARGB32)))
                    seen += QStringLiteral("picture %1").arg(state);
            shown << seen;
        }
        return int(QDialog::Rejected);
    });
    form->acViewTerminalGroup->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shown, (QStringList{"picture 1", "picture 2"}));
}

// A configuration with one terminal caches for it without showing the terminal list;
// a second run finds the document current. The work file is the process's own, not one
// in the program folder, which may be read-only (a file named like the old work folder
// stands in for that here: root writes anywhere).
void tst_Configuration::cacheOneTerminal()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    QFile blocker(QDir(m_programDir.path()).filePath(QStringLiteral("CasheConfig")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This gives configuration 500 its only terminal. It is inserted before the window opens, so
    // the first listing already counts it.
    env.exec(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (500, 10001)"));
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(500));
    // The answers are used in this order: the success belongs to acCacheAdd, and the second text
    // to acCache further down, which must find the stored document still current.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Кэширование конфигурации прошло успешно!"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Конфигурация уже кэширована!"));
    form->acCacheAdd->trigger();
    QCOMPARE(env.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 500")).toInt(), 1);
    QVERIFY(!env.value(QStringLiteral("SELECT CACHEBLOB FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 500")).isNull());
    QCOMPARE(form->CurrentConfigId(), 500);
    // The window's row must show the new state as well, with 500 still the current record, so the
    // list was refreshed without losing its place.
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TGCACHESTATE")).toInt(), 1);
    form->acCache->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
}

// A terminal whose document is current counts as cached: the group run stores the others
// and reports success, with nothing in the error log.
void tst_Configuration::groupCacheKeepsCurrentTerminal()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Only 10001 is set to current. 10002 keeps its state, so the group run meets one terminal to
    // skip and one to store.
    env.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 1 WHERE TERMINALCONFIGID = 100 AND TERMINALID = 10001"));
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Кэширование группы терминалов прошло успешно"));
    form->acGroupCacheAdd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    for (int terminal : {10001, 10002})
        QCOMPARE(env.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 "
                                          "AND TERMINALID = %1")
                               .arg(terminal))
                     .toInt(),
                 1);
    QFile log(QDir(m_programDir.path()).filePath(QStringLiteral("Kiverror.log")));
    // The log need not exist at all, which also counts as no error. If it can be opened, it must
    // not mention the caching step.
    QVERIFY(!log.open(QIODevice::ReadOnly) || !log.readAll().contains("EditTemplateBLOB"));
}

// The wait window of group caching is gone when the summary box comes, so nothing covers
// the summary's start.
void tst_Configuration::groupCacheSummaryAfterWait()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    // The messages are answered by dialogs that also note the wait windows shown meanwhile.
    struct WatchingDialogs : win::ScriptedDialogs
    {
        // The check is made at the moment a message is asked for, before the scripted answer is
        // given. Hidden wait windows do not count, as topLevelWidgets lists them too. What is
        // noted is the message's text, so a failure names the box that came too early.
        win::DialogAnswer showMessage(const win::MessageRequest &request) override
        {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->isVisible() && qobject_cast<TGIFFrm *>(window))
                    waitShown << request.text;
            return ScriptedDialogs::showMessage(request);
        }
        QStringList waitShown;
    };
    {
        // These dialogs live only inside this block and take the place of the Env's own while they
        // do.
        WatchingDialogs dialogs;
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Кэширование группы терминалов прошло успешно"));
        form->acGroupCacheAdd->trigger();
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(dialogs.waitShown, QStringList());
    }
    // The local dialogs are destroyed at the end of the block, so the Env's are set again before
    // anything else, such as closing the window, could ask for them.
    win::Dialogs::setInstance(&env.dialogs);
}

// The terminal list of a configuration opened to look at: Esc closes it, as its close
// button does.
void tst_Configuration::terminalGroupViewClosedByEscape()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    bool closed = false;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *list = qobject_cast<TfTerminalGoupView *>(dialog);
        if (!list)
            return int(QDialog::Rejected);
        list->show();
        QApplication::setActiveWindow(list);
        // A window that does not become active only gives a warning. The key is sent to the grid
        // directly, and whether the list closed decides the test.
        if (!QTest::qWaitForWindowActive(list))
            qWarning("the list is not active");
        list->pdbgrSelectItemVal->setFocus();
        QTest::keyClick(list->pdbgrSelectItemVal, Qt::Key_Escape);
        // The outcome is taken while the dialog still exists, because it may be gone once trigger
        // returns. Being hidden is not enough: the result must be Rejected, so that Esc does not
        // count as a choice.
        closed = !list->isVisible() && list->result() == QDialog::Rejected;
        return list->result();
    });
    form->acViewTerminalGroup->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(closed);
}

void tst_Configuration::deleteTerminalCache_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("state");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":current"))) << engine << 1;
        QTest::newRow(qPrintable(engine + QStringLiteral(":stale"))) << engine << 2;
        QTest::newRow(qPrintable(engine + QStringLiteral(":none"))) << engine << 3;
    }
}

// The operator picks one of several terminals; whatever its state, success is reported
// and the terminal has no cached document afterwards.
void tst_Configuration::deleteTerminalCache()
{
    QFETCH(QString, engine);
    QFETCH(int, state);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Both terminals of configuration 100 get the same state, so afterwards any difference between
    // them comes from the command.
    env.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = %1 WHERE TERMINALCONFIGID = 100").arg(state));
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    env.dialogs.runDialog(chooseTerminal(10002))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Удаление кэшированной конфигурации прошло успешно!"));
    form->acCacheDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 "
                                      "AND TERMINALID = 10002"))
                 .toInt(),
             3);
    // The other terminal must keep its state. The rows with 1 and 2 prove this; in the row with 3
    // both terminals end at 3 in any case.
    QCOMPARE(env.value(QStringLiteral("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 "
                                      "AND TERMINALID = 10001"))
                 .toInt(),
             state);
}

void tst_Configuration::terminalListOfEmptyGroup()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(500));
    // The same message is queued twice, once for the terminal list and once for the export, since
    // both commands need a terminal and the group has none.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Нет доступных терминалов"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Нет доступных терминалов"));
    form->acViewTerminalGroup->trigger();
    form->acExportXML->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Both commands stopped early, and the window must not be left believing that a dialog is
    // still open.
    QVERIFY(!form->InEditDialog);
}

// A title click on the software column orders the list by whether the version has
// software, not by the column's own empty text.
void tst_Configuration::softwareColumnSortsByFlag()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The added configurations belong to version 110, which has no software. The list therefore
    // surely holds several zeros next to the positive value of configuration 100.
    env.addConfigs(2);
    TfmConfiguration *form = env.open();
    form->show();
    TPlusDBGrid *grid = form->pdbgConfig;
    int column = -1;
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        if (grid->Columns(i)->FieldName() == QLatin1String("NF1"))
            column = i;
    QVERIFY(column >= 0);
    grid->pTitleBtnClick(grid, column, form->OraQuery1->findField(QStringLiteral("NF1")));
    QList<int> order;
    for (form->OraQuery1->first(); !form->OraQuery1->isEof(); form->OraQuery1->next())
        order << form->OraQuery1->value(QStringLiteral("EXISTFILE")).toInt();
    // The first click sorts descending; the added configurations' version has none.
    QList<int> descending = order;
    // Comparing with a sorted copy accepts equal neighbours in any order, such as 1, 1, 0, 0, and
    // fails as soon as a larger value follows a smaller one.
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    QCOMPARE(order, descending);
    // A list of equal values would count as sorted under any order. Requiring a positive value
    // first and 0 last shows that the click really separated the two kinds.
    QVERIFY(order.first() > 0);
    QCOMPARE(order.last(), 0);
}

// Rows whose release changed take the legend's colour unless selected; the legend shows
// the mark sample only while a record is marked.
void tst_Configuration::changedReleaseRowsAndLegend()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.exec(QStringLiteral("UPDATE &schema.TERMINALCONFIG SET CHANGEBUILD = 1 WHERE TERMINALCONFIGID = 500"));
    TfmConfiguration *form = env.open();
    form->show();
    // The colour a row is drawn in, read from the grid's pixels beside its name.
    const auto drawn = [form](int config) {
        TPlusDBGrid *grid = form->pdbgConfig;
        db::DataSet *list = form->OraQuery1;
        const int id = list->findField(QStringLiteral("TERMINALCONFIGID"))->index();
        int row = -1;
        // Records are counted from 1 and grid rows from 0, so record 1 is row 0. The search goes
        // through valueAt and not through the cursor, because moving the cursor would change the
        // current record that the checks depend on.
        for (int rec = 1; rec <= list->recordCount() && row < 0; ++rec)
            if (list->valueAt(rec, id).toInt() == config)
                row = rec - 1;
        int column = -1;
        for (int i = 0; i < grid->ColumnsCount(); ++i)
            if (grid->Columns(i)->FieldName() == QLatin1String("TERMINALCONFIGID"))
                column = i;
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        // The point lies 3 pixels in from the cell's right edge and 2 below its top, away from the
        // text and the grid lines, so it shows the background. The image is grabbed anew on each
        // call and follows the latest current record.
        return grid->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.top() + 2);
    };
    const QColor changed = TfmConfiguration::ChangedBuildColor();
    // Whichever record is current, only the changed configuration's row takes the colour.
    QVERIFY(form->LocateConfig(100));
    QCOMPARE(drawn(500), changed);
    // Now the changed configuration is itself the current record. It must keep the colour, and the
    // row of 100, no longer current, must not have it.
    QVERIFY(form->LocateConfig(500));
    QCOMPARE(drawn(500), changed);
    QVERIFY(drawn(100) != changed);
    QVERIFY(form->pnLegend->isVisible());
    QVERIFY(!form->lblMarkSample->isVisible());
    // mark also refreshes the window's states, and that is when the sample in the legend has to
    // appear; just before, without marks, it was hidden.
    mark(form, {100});
    QVERIFY(form->lblMarkSample->isVisible());
    form->acViewLegend->toggle();
    QVERIFY(!form->pnLegend->isVisible());
    // Any state but current and stale is drawn as not prepared.
    QCOMPARE(TfmConfiguration::CacheImage(0).toImage(), TfmConfiguration::CacheImage(3).toImage());
    // The comparison above would also hold if every state had the same picture, so current and
    // stale must differ.
    QVERIFY(TfmConfiguration::CacheImage(1).toImage() != TfmConfiguration::CacheImage(2).toImage());
}

// The terminal list and the pickers open wide enough for their columns.
void tst_Configuration::pickersFitTheirColumns()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The widths of all columns are added up, and the dialog must be wider than the sum, not equal
    // to it, as its borders need room too. The lambda returns nothing, so QVERIFY2 can be used in
    // it.
    const auto check = [](QDialog *dialog, const TPlusDBGrid *grid) {
        int columns = 0;
        for (int i = 0; i < grid->ColumnsCount(); ++i)
            columns += grid->Columns(i)->Width();
        QVERIFY2(dialog->width() > columns, qPrintable(dialog->objectName()));
    };
    // The dialogs are created but not shown, so the width tested is the one they have right after
    // creation. Each is declared after env and is therefore destroyed before the session it uses.
    std::unique_ptr<TfTerminalGoupView> list(CreateForm<TfTerminalGoupView>(nullptr, env.server.schema(), env.session.get()));
    check(list.get(), list->pdbgrSelectItemVal);
    std::unique_ptr<TfmSelectTemplate> templates(CreateForm<TfmSelectTemplate>(nullptr, env.server.schema(), env.session.get()));
    check(templates.get(), templates->grdList);
    std::unique_ptr<TfmSelectBuild> builds(CreateForm<TfmSelectBuild>(nullptr, env.server.schema(), env.session.get()));
    check(builds.get(), builds->grdList);
}

void tst_Configuration::exportParameters_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("fails");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":written"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":failing"))) << engine << true;
    }
}

// The document of the chosen terminal is built, then saved where the operator says,
// under the proposed "<version>_<template>_<schema>.xml"; a failing export writes
// nothing, asks for no file and says so.
void tst_Configuration::exportParameters()
{
    QFETCH(QString, engine);
    QFETCH(bool, fails);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The bits of a byte run from 0 to 7, so index 9 cannot be placed and the document for
    // configuration 100 cannot be built.
    if (fails) // a header bit outside its byte
        env.exec(QStringLiteral("UPDATE &schema.CONFIGPARAM SET POOLHEADERINDEX = 0, POOLHEADERBITINDEX = 9 "
                                "WHERE TERMINALCONFIGID = 100 AND PARAMID = 162"));
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    QVERIFY(form->acExportXMLParam->isEnabled());
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("params.xml"));
    env.dialogs.runDialog(chooseTerminal(10002));
    // Only one of the two answers is scripted. A failing export must end with the message and
    // never reach the question for a file name.
    if (fails)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Ошибка при формировании XML!"));
    else
        env.dialogs.answerSaveFile(target);
    form->acExportXMLParam->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(QFile::exists(target), !fails);
    if (fails)
        return;
    // value(0) gives an empty request if none was made, so the comparisons below fail in an
    // orderly way instead of reading past the end of the list.
    const win::FileDialogRequest asked = env.dialogs.fileRequests().value(0);
    QCOMPARE(asked.title, QStringLiteral("Сохранение файла параметров приложения"));
    // The three parts are the version 1.01, template 50 of configuration 100, and the schema in
    // use, which keeps the files of different schemas apart.
    QCOMPARE(asked.fileName, QStringLiteral("1.01_50_%1.xml").arg(env.server.schema()));
    QCOMPARE(asked.filter, QStringLiteral("XML (*.xml)|*.xml"));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // 10002 is the big-endian terminal of the two, so this byte order shows that the document was
    // built for the terminal chosen in the list.
    QVERIFY(written.readAll().contains("byte_ordering=\"Big_Endian\""));
}

void tst_Configuration::exportSoftware_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fails");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":written"))) << engine << QStringLiteral("TARIFFS.DAT") << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":name leaving the folder")))
            << engine << QStringLiteral("../TARIFFS.DAT") << true;
    }
}

// Every exported file is listed, also one that agents do not load, and the bodies go
// into the folder named like the list, emptied first; a failure is reported with its
// reason.
void tst_Configuration::exportSoftware()
{
    QFETCH(QString, engine);
    QFETCH(QString, fileName);
    QFETCH(bool, fails);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // One statement prepares both cases: load type 0 makes it a file that agents do not load, and
    // the name is either plain or one that points out of the export folder.
    env.execAsAdmin(QStringLiteral("UPDATE &schema.BUILDFILE_VER SET LOADTYPE = 0, FILENAME = '%1' WHERE FILEID = 175").arg(fileName));
    TfmConfiguration *form = env.open();
    QVERIFY(form->LocateConfig(100));
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("soft.xml"));
    const QDir bodies(QDir(dir.path()).filePath(QStringLiteral("soft")));
    // A folder left from an earlier export must have disappeared afterwards, which the exact
    // listing of the folder checks below.
    QVERIFY(QDir().mkpath(bodies.filePath(QStringLiteral("old"))));
    env.dialogs.runDialog(chooseTerminal(10001)).answerSaveFile(target);
    // Here the operator has already chosen the file when the failure comes, so the message follows
    // the save dialog and does not replace it as in exportParameters.
    if (fails)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Ошибка при формировании XML!\r\n"));
    form->acExportXMLSoft->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.fileRequests().value(0).title, QStringLiteral("Сохранение файла описания ПО приложения"));
    if (fails) {
        // Seen from the folder "soft", the name "../TARIFFS.DAT" leads to the folder that holds
        // soft.xml. No file may appear there.
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(QStringLiteral("TARIFFS.DAT"))));
        return;
    }
    QFile list(target);
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray text = list.readAll();
    QVERIFY(text.contains("name=\"KASSA.BIN\"") && text.contains("name=\"TARIFFS.DAT\""));
    // The listing must match exactly, so it proves three things at once: both bodies were written,
    // "old" was removed, and nothing else was added.
    QCOMPARE(bodies.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("KASSA.BIN"),
                                                                                   QStringLiteral("TARIFFS.DAT")}));
    QFile body(bodies.filePath(QStringLiteral("TARIFFS.DAT")));
    QVERIFY(body.open(QIODevice::ReadOnly));
    // The body is compared byte for byte with the stored one, so a change of line ends or encoding
    // on the way to the disk would be noticed.
    QCOMPARE(body.readAll(), env.value(QStringLiteral("SELECT BODY FROM &schema.FILEBODY WHERE BODYID = 177")).toByteArray());
}

// Creates the QApplication that the windows need and runs the slots of the class. The moc file is
// included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_Configuration)
#include "tst_configuration.moc"
