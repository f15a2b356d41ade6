// The build list in pick and view mode, the deletion of builds from a version and from
// every version, and the build routines behind them, on a small data set of both engines.

#include "uBuildBodyEdit.h"
#include "uSelectBuild_Delete.h"

#include "inspector.h"
#include "uOverloadInspClass.h"
#include "uTreeItems.h"

#include "testserver.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

namespace {

// Application 1 with versions 11 and 12; build 31 in both versions (a file with a
// body of its own in version 11, for model 20 there), build 32 in version 11 for model
// 21 and used by a configuration; a template on version 12.
const char *const s_fixture[] = {
    "INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (1, 'Kassa', 'Test', 1)",
    "INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (11, 1, '1.00', '')",
    "INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (12, 1, '1.01', '')",
    "INSERT INTO &schema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (1, 'P1')",
    "INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) VALUES (20, 'M20', 1, 20)",
    "INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) VALUES (21, 'M21', 1, 21)",
    "INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME, APPBUILDDESC) VALUES (31, 1, 1, 'Build A', 'First')",
    "INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME, APPBUILDDESC) VALUES (32, 1, 2, 'Build B', 'Second')",
    "INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (31, 11)",
    "INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (32, 11)",
    "INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (31, 12)",
    "INSERT INTO &schema.APPBUILD_TT (APPBUILDID, APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (31, 11, 20)",
    "INSERT INTO &schema.APPBUILD_TT (APPBUILDID, APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (32, 11, 21)",
    "INSERT INTO &schema.FILEBODY (BODYID, BODYSIZE, CRC32) VALUES (41, 0, '00000000')",
    "INSERT INTO &schema.BUILDFILE (FILEID, APPID, CONFIGID) VALUES (51, 1, 1)",
    "INSERT INTO &schema.BUILDFILE_VER (FILEID, APPBUILDID, APPLICATIONVERSIONID, FILENAME, BODYID) VALUES (51, 31, 11, 'a.bin', 41)",
    "INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (61, 'T', 12)",
    "INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, APPBUILDID, LOADMODE) "
    "VALUES (71, 61, 11, 32, 0)",
};

// The content of build 31 in version 11: sections S1 > S2 (a Boolean and a two-line
// text parameter), S3 empty and S4 > S5 empty; groups G1 (loaded together) > G2, G3
// (one by one, three files) and G4 (fixed). Configuration 72 runs the build and loads
// files 51, 53, 55 and 57.
const char *const s_content[] = {
    "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (81, 1, 1)",
    "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (82, 1, 2)",
    "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (83, 1, 3)",
    "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (86, 1, 6)",
    "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (87, 1, 7)",
    "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME, SECTIONORDER) VALUES (81, 31, 11, 'S1', 1)",
    "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME, SECTIONORDER, PARENTID) VALUES (82, 31, 11, 'S2', 2, 81)",
    "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME, SECTIONORDER) VALUES (83, 31, 11, 'S3', 3)",
    "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME, SECTIONORDER) VALUES (86, 31, 11, 'S4', 4)",
    "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME, SECTIONORDER, PARENTID) VALUES (87, 31, 11, 'S5', 5, 86)",
    "INSERT INTO &schema.BUILDPARAM (BPARAMID, APPID, CONFIGID) VALUES (84, 1, 1)",
    "INSERT INTO &schema.BUILDPARAM (BPARAMID, APPID, CONFIGID) VALUES (85, 1, 2)",
    "INSERT INTO &schema.BUILDPARAM_VER (BPARAMID, APPBUILDID, APPLICATIONVERSIONID, PARAMNAME, BSECTIONID, PARAMTYPE, PARAMVALUE, PARAMORDER) "
    "VALUES (84, 31, 11, 'Flag', 82, 'BOOL', '1', 1)",
    "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (91, 1, 1)",
    "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (92, 1, 2)",
    "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (93, 1, 3)",
    "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (94, 1, 4)",
    "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME, SYNCH, GROUPORDER) VALUES (91, 31, 11, 'G1', '1', 1)",
    "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME, SYNCH, GROUPORDER, PARENTID) VALUES (92, 31, 11, 'G2', '1', 2, 91)",
    "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME, SYNCH, GROUPORDER) VALUES (93, 31, 11, 'G3', '0', 3)",
    "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME, SYNCH, GROUPORDER) VALUES (94, 31, 11, 'G4', '2', 4)",
    "UPDATE &schema.BUILDFILE_VER SET GROUPID = 91, FILESEQ = '1' WHERE FILEID = 51",
    "INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, APPBUILDID, LOADMODE) "
    "VALUES (72, 61, 11, 31, 0)",
};

// File id, group, sequence and whether configuration 72 loads it.
const int s_files[][4] = {{52, 91, 2, 0}, {53, 93, 3, 1}, {54, 93, 4, 0}, {55, 93, 5, 1}, {56, 94, 6, 0}, {57, 92, 7, 1}};

// The world of one test: a server with the fixture installed, one session shared by the test and
// the forms, a queue of scripted answers for dialogs, and the form or viewer under test. Since the
// session is shared, the helpers also see what a form has changed but not committed.
struct Env
{
    // Language 25 is Russian, as the rows of barsShowEveryCommand show; the other tests compare
    // Russian captions and keep this default.
    explicit Env(const QString &engine, int language = 25) : server(engine, kivtest::TestServer::Install)
    {
        // Leaves session null. Tests therefore call KIV_REQUIRE_SERVER right after creating an Env
        // and before any helper that uses the session.
        if (!server.isReady())
            return;
        session = server.connectOperator();
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"),
                             QVariantMap{{QStringLiteral("P_LANG_ID"), language}, {QStringLiteral("P_SUB_ID"), 0}});
        for (const char *sql : s_fixture)
            exec(QString::fromUtf8(sql));
        // Makes the fixture the state that a later rollback, by a test or by a form, returns to.
        session->commit();
        CreateComLanguages(server.schema(), session.get());
    }
    ~Env()
    {
        // The forms are reset by hand because members are destroyed only after this body has run,
        // which would be after the translation module had been released.
        viewer.reset();
        form.reset();
        ReleaseTranslationModule();
    }

    void exec(const QString &sql) { session->execute(sql); }
    // Needs the fixture's rows, since it builds on build 31, file 51 and template 61. It is called
    // by the viewer tests before they open the viewer, so the tree is built from the full content.
    void addContent()
    {
        for (const char *sql : s_content)
            exec(QString::fromUtf8(sql));
        // Bound as a parameter because the value contains a carriage return. The one "\r" makes
        // two lines, which viewerNavigation expects as a LineCount of 2.
        session->execute(QStringLiteral("INSERT INTO &schema.BUILDPARAM_VER (BPARAMID, APPBUILDID, APPLICATIONVERSIONID, "
                                        "PARAMNAME, BSECTIONID, PARAMTYPE, PARAMVALUE, PARAMORDER) "
                                        "VALUES (85, 31, 11, 'Text', 82, 'STRING', :V, 2)"),
                         {{QStringLiteral("V"), QStringLiteral("a\rb")}});
        // File 51 already has its build rows from the fixture and needs only its entry in the
        // configuration; the loop creates the other six files whole.
        exec(QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID, FILEEXPORT) VALUES (72, 51, 1)"));
        for (const auto &f : s_files) {
            exec(QStringLiteral("INSERT INTO &schema.BUILDFILE (FILEID, APPID, CONFIGID) VALUES (%1, 1, %1)").arg(f[0]));
            // arg replaces every occurrence of the lowest marker, so the id fills both places. The
            // row {52, 91, 2, 0} becomes file 52 in group 91, named "f52", with sequence '2'.
            exec(QStringLiteral("INSERT INTO &schema.BUILDFILE_VER (FILEID, APPBUILDID, APPLICATIONVERSIONID, GROUPID, FILENAME, FILESEQ) "
                                "VALUES (%1, 31, 11, %2, 'f%1', '%3')")
                     .arg(f[0])
                     .arg(f[1])
                     .arg(f[2]));
            // The fourth column becomes FILEEXPORT: 1 for files 53, 55 and 57, and 0 for 52, 54
            // and 56.
            exec(QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID, FILEEXPORT) VALUES (72, %1, %2)")
                     .arg(f[0])
                     .arg(f[3]));
        }
        // Committed so that a viewer which rolls back on closing returns to this content and does
        // not remove it.
        session->commit();
    }
    int fileExport(int file)
    {
        // Reads through the shared session, so it shows a click in the viewer before anything is
        // applied.
        return int(count(QStringLiteral("SELECT FILEEXPORT FROM &schema.CONFIGFILE WHERE TERMINALCONFIGID = 72 AND FILEID = %1").arg(file)));
    }
    // Opens the viewer on build 31 in version 11, the one addContent fills. The tests pass -1 for
    // plain viewing and 72 to edit that configuration. The viewer stays owned by Env, so the
    // pointer is valid until the next call or the end of the test.
    TfmBuildBodyEdit *openViewer(int config)
    {
        viewer.reset(CreateForm<TfmBuildBodyEdit>(nullptr, server.schema(), session.get()));
        viewer->BuildId = 31;
        viewer->AppVerId = 11;
        viewer->ConfigId = config;
        // Shown without a modal loop, so the test goes on and drives the viewer itself. The ids
        // are set before this call.
        viewer->show();
        return viewer.get();
    }
    qint64 count(const QString &sql) { return session->singleValue(sql).toLongLong(); }
    bool buildInVersion(int build, int version)
    {
        // True for exactly one link row. Deletions that are still uncommitted count as done, which
        // the tests use before and after a rollback.
        return count(QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD_VER WHERE APPBUILDID = %1 "
                                    "AND APPLICATIONVERSIONID = %2")
                         .arg(build)
                         .arg(version))
            == 1;
    }

    // Opens the list without a modal loop and keeps ownership. Tests that go through ShowBuildList
    // or ShowBuildDeleteList do not use this, as those functions create their own form.
    TfmSelectBuild_Delete *open(int mode, const QVariantList &param)
    {
        form.reset(CreateForm<TfmSelectBuild_Delete>(nullptr, server.schema(), session.get()));
        form->Mode = mode;
        form->Param = param;
        form->show();
        return form.get();
    }

    // Members are destroyed in reverse order, so the session goes before the server it is
    // connected to.
    kivtest::TestServer server;
    // Null when the server is not ready.
    std::unique_ptr<db::Session> session;
    // Answers are queued before the action that asks for them. Tests then compare remaining() with
    // 0, which shows that all the expected questions were asked.
    win::ScriptedDialogs dialogs;
    std::unique_ptr<TfmSelectBuild_Delete> form;
    std::unique_ptr<TfmBuildBodyEdit> viewer;
};

// The captions of a node's children, depth first, each indented by its level.
QStringList treeText(const QTreeWidgetItem *node, int level = 0)
{
    // The node itself is the first line, its children follow one level deeper. Called on the root,
    // this gives "Build A", then " Параметры", then "  S1" with two blanks.
    QStringList lines{QString(level, QLatin1Char(' ')) + node->text(0)};
    for (int i = 0; i < node->childCount(); ++i)
        lines += treeText(node->child(i), level + 1);
    return lines;
}

// The texts of the inspector's rows of one class.
template<typename Row>
QStringList rowTexts(const Inspector *inspector)
{
    QStringList texts;
    for (int i = 0; i < inspector->rowCount(); ++i) {
        // The cast picks rows by class, so back rows and links to groups or sections drop out and
        // the result lists just the values of interest, in row order.
        if (dynamic_cast<const Row *>(inspector->row(i)))
            texts << inspector->row(i)->text();
    }
    return texts;
}

// Clicks the check box of the row that stands for a file.
void clickFile(Inspector *inspector, int file)
{
    for (int i = 0; i < inspector->rowCount(); ++i) {
        // The tag alone is not enough, because rows of other kinds can carry the same number; the
        // row must also be a check row.
        if (inspector->row(i)->tag() == file && dynamic_cast<TConfCheck *>(inspector->row(i))) {
            QTreeWidgetItem *item = inspector->topLevelItem(i);
            // Toggles the value column through the tree item, so the inspector learns of it as it
            // does of a change by the operator.
            item->setCheckState(1, item->checkState(1) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return;
        }
    }
    // QFAIL leaves only this helper. The test is marked as failed but its next statements still
    // run.
    QFAIL("no row for the file");
}

QTestData &engineRow(const QString &engine, const char *tag)
{
    // The engine goes into the first column here, so a data function must call addEngineColumn
    // before adding its own columns, and its rows list only the values after the engine.
    return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
}

QVariantList versionParam(int version, int terminalType = 0, const QVariant &build = {})
{
    // The order is the contract with the list form: build to position on, version, application
    // name, version text, model. An empty build means no position, and model 0 means every model.
    return {build, version, QStringLiteral("Kassa"), QStringLiteral("1.00"), terminalType};
}

} // namespace

// Qt Test runs init and cleanup around each data row, and each test creates its own Env, so no row
// sees the data or saved layout of another.
class tst_Builds : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listOfVersion_data();
    void listOfVersion();
    void pickReturnsCurrentBuild_data();
    void pickReturnsCurrentBuild();
    void deleteFromVersion_data();
    void deleteFromVersion();
    void viewerKeepsListDeletions_data() { kivtest::addEngineRows(); }
    void viewerKeepsListDeletions();
    void deleteFromAllVersions_data() { kivtest::addEngineRows(); }
    void deleteFromAllVersions();
    void deleteButtonsFollowRights_data();
    void deleteButtonsFollowRights();
    void barsShowEveryCommand_data();
    void barsShowEveryCommand();
    void nodeNotEmpty_data();
    void nodeNotEmpty();
    void deleteVersionRoutine_data();
    void deleteVersionRoutine();
    void viewerTreeLeavesOutEmptyNodes_data() { kivtest::addEngineRows(); }
    void viewerTreeLeavesOutEmptyNodes();
    void viewerNavigation_data() { kivtest::addEngineRows(); }
    void viewerNavigation();
    void plainModeIsReadOnly_data() { kivtest::addEngineRows(); }
    void plainModeIsReadOnly();
    void viewStyleList_data() { kivtest::addEngineRows(); }
    void viewStyleList();
    void synchronisedGroupChangesTogether_data() { kivtest::addEngineRows(); }
    void synchronisedGroupChangesTogether();
    void invertAndRules_data() { kivtest::addEngineRows(); }
    void invertAndRules();
    void applyAndCancel_data() { kivtest::addEngineRows(); }
    void applyAndCancel();

private:
    std::unique_ptr<QTemporaryDir> m_programDir;
};

// Dialogs keep the operator's layout beside the program: each test gets a folder of its own.
void tst_Builds::init()
{
    m_programDir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so no test runs with an unusable
    // folder.
    QVERIFY(m_programDir->isValid());
    win::setProgramFolder(m_programDir->path());
}

void tst_Builds::cleanup()
{
    // The program folder is pointed elsewhere first; resetting m_programDir then deletes the
    // directory with its contents.
    win::setProgramFolder(QString());
    m_programDir.reset();
}

void tst_Builds::listOfVersion_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("terminalType");
    // A QVariant, so that a row can leave the position out altogether instead of naming a build.
    QTest::addColumn<QVariant>("positionOn");
    QTest::addColumn<QList<int>>("builds");
    QTest::addColumn<int>("current");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return engineRow(engine, tag); };
        row("every model") << 11 << 0 << QVariant() << QList<int>{31, 32} << 31;
        row("positioned") << 11 << 0 << QVariant(32) << QList<int>{31, 32} << 32;
        // Build 99 is not in the list, so the current row is expected to be the first one, as
        // without a position.
        row("gone build") << 11 << 0 << QVariant(99) << QList<int>{31, 32} << 31;
        // The model narrows the list through APPBUILD_TT, where version 11 has build 31 for model
        // 20 and build 32 for model 21.
        row("model 20") << 11 << 20 << QVariant() << QList<int>{31} << 31;
        row("model 21") << 11 << 21 << QVariant() << QList<int>{32} << 32;
        // Build 31 is the only one linked to version 12.
        row("other version") << 12 << 0 << QVariant() << QList<int>{31} << 31;
        // The empty case: no current build, reported as 0, and an OK button that must be disabled.
        row("unknown model") << 11 << 99 << QVariant() << QList<int>{} << 0;
    }
}

void tst_Builds::listOfVersion()
{
    QFETCH(QString, engine);
    QFETCH(int, version);
    QFETCH(int, terminalType);
    QFETCH(QVariant, positionOn);
    QFETCH(QList<int>, builds);
    QFETCH(int, current);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmSelectBuild_Delete *form = env.open(TfmSelectBuild_Delete::ModePick, versionParam(version, terminalType, positionOn));
    QList<int> listed;
    // Taken before the loop, which moves the query and with it the current build.
    const int here = form->CurrentBuildId();
    for (form->qBuilds->first(); !form->qBuilds->isEof(); form->qBuilds->next())
        listed << form->CurrentBuildId();
    QCOMPARE(listed, builds);
    QCOMPARE(here, current);
    // There is nothing to return from an empty list.
    QCOMPARE(form->OkBtn->isEnabled(), !builds.isEmpty());
}

void tst_Builds::pickReturnsCurrentBuild_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("byKey");
    for (const QString &engine : kivtest::engines()) {
        engineRow(engine, "OK") << false;
        engineRow(engine, "Ctrl+Enter") << true;
    }
}

void tst_Builds::pickReturnsCurrentBuild()
{
    QFETCH(QString, engine);
    QFETCH(bool, byKey);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Positioned on the second build, so that returning 32 shows the current row was used and not
    // simply the first.
    TfmSelectBuild_Delete *form = env.open(TfmSelectBuild_Delete::ModePick, versionParam(11, 0, 32));
    QVERIFY(form->OkBtn->isVisible());
    // The lower panel starts hidden; shown, it holds the current build's description.
    QVERIFY(form->reDesc->isHidden());
    form->acViewBasement->toggle();
    form->ShowDescription();
    QCOMPARE(form->reDesc->toPlainText(), QStringLiteral("Second"));
    // Only the release of the key is sent, so this checks that the list accepts on the release of
    // Ctrl+Enter.
    if (byKey)
        QTest::keyRelease(form->grBuilds, Qt::Key_Return, Qt::ControlModifier);
    else
        form->OkBtn->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // Param goes in with the five values of versionParam and comes back replaced by four. The
    // first three are the build's id, name and description.
    QCOMPARE(form->Param.size(), 4);
    QCOMPARE(form->Param.at(0).toInt(), 32);
    QCOMPARE(form->Param.at(1).toString(), QStringLiteral("Build B"));
    QCOMPARE(form->Param.at(2).toString(), QStringLiteral("Second"));
}

void tst_Builds::deleteFromVersion_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("build");
    // Answers in the order the questions come, stored as numbers and turned back into DialogAnswer
    // when they are queued.
    QTest::addColumn<QList<int>>("answers");
    // An empty text means that the row does not check the last message.
    QTest::addColumn<QString>("lastMessage");
    QTest::addColumn<bool>("kept");
    const int yes = int(win::DialogAnswer::Yes);
    const int no = int(win::DialogAnswer::No);
    const int ok = int(win::DialogAnswer::Ok);
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return engineRow(engine, tag); };
        // Yes to the question, then Ok to the message of success. Only this row really removes the
        // build.
        row("unused, yes") << 31 << QList<int>{yes, ok} << QStringLiteral("Релиз успешно удален!") << false;
        row("unused, no") << 31 << QList<int>{no} << QString() << true;
        // A build in use asks a second time; the database then refuses to drop it from
        // the version its configuration runs.
        row("used, no the second time") << 32 << QList<int>{yes, no} << QStringLiteral("Выбранный релиз используется") << true;
        // Configuration 71 runs build 32 in version 11. Both questions are confirmed, the database
        // refuses, and the third answer closes the message about the failure.
        row("used, refused") << 32 << QList<int>{yes, yes, ok} << QStringLiteral("Во время удаления произошел сбой!") << true;
    }
}

void tst_Builds::deleteFromVersion()
{
    QFETCH(QString, engine);
    QFETCH(int, build);
    QFETCH(QList<int>, answers);
    QFETCH(QString, lastMessage);
    QFETCH(bool, kept);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmSelectBuild_Delete *form = env.open(TfmSelectBuild_Delete::ModeView, versionParam(11, 0, build));
    // Queued in advance because the deletion asks its questions before it returns.
    for (int answer : answers)
        env.dialogs.answerMessage(win::DialogAnswer(answer));
    form->acDeleteBuildExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    if (!lastMessage.isEmpty())
        QVERIFY2(env.dialogs.messages().last().text.contains(lastMessage), qPrintable(env.dialogs.messages().last().text));
    // The table and the list must agree: a deleted build is gone from both, and a refused or
    // declined one is still in both.
    QCOMPARE(env.buildInVersion(build, 11), kept);
    QCOMPARE(form->qBuilds->locate(QStringLiteral("APPBUILDID"), build), kept);
    // The other version keeps its copy; a body no build ships any more goes with it.
    QVERIFY(env.buildInVersion(31, 12));
    // Body 41 belongs to file 51, which build 31 ships in version 11 alone. So the count is 0 just
    // for the confirmed deletion of build 31, and 1 in the other three rows.
    QCOMPARE(env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.FILEBODY WHERE BODYID = 41")), qint64(build == 31 && !kept ? 0 : 1));
    // Nothing is committed by the list.
    env.session->rollback();
    QVERIFY(env.buildInVersion(build, 11));
}

// The viewer opened from the list undoes only its own work when it is closed: a deletion
// made in the list before, which the operator was told had succeeded, stays.
void tst_Builds::viewerKeepsListDeletions()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmSelectBuild_Delete *form = env.open(TfmSelectBuild_Delete::ModeView, versionParam(11, 0, 31));
    env.dialogs.answerMessage(win::DialogAnswer::Yes).answerMessage(win::DialogAnswer::Ok, QStringLiteral("Релиз успешно удален!"));
    form->acDeleteBuildExecute();
    QVERIFY(!env.buildInVersion(31, 11));
    // The list moves on to the remaining build, the one Choose opens below.
    QCOMPARE(form->CurrentBuildId(), 32);
    int shownBuild = 0;
    // The callback runs in place of the modal loop when Choose opens its dialog, and its result is
    // returned as the dialog's result.
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *viewer = qobject_cast<TfmBuildBodyEdit *>(dialog);
        // Another kind of dialog is rejected and shownBuild stays 0, so the comparison after
        // Choose fails.
        if (!viewer)
            return int(QDialog::Rejected);
        viewer->show();
        shownBuild = viewer->BuildId;
        // Cancel is the path that undoes the viewer's work, and so the one that could take the
        // earlier deletion with it.
        viewer->CancelBtn->click();
        return viewer->result();
    });
    form->Choose();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shownBuild, 32);
    // Checked once inside the open transaction and again after the commit, so that the deletion is
    // known to be what gets stored.
    QVERIFY(!env.buildInVersion(31, 11));
    env.session->commit();
    QVERIFY(!env.buildInVersion(31, 11));
    QVERIFY(env.buildInVersion(32, 11));
}

void tst_Builds::deleteFromAllVersions()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmSelectBuild_Delete *form = env.open(TfmSelectBuild_Delete::ModeView, versionParam(11, 0, 31));
    // The expected wording tells this question apart from the one for a single version, so a
    // mix-up of the two commands would show here.
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("из всех версий приложения"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Релиз успешно удален из всех версий!"));
    form->acDeleteBuildFromAllVersionsExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!env.buildInVersion(31, 11));
    QVERIFY(!env.buildInVersion(31, 12));
    // With its last version gone, the build's own row must go too, not just its links to versions
    // 11 and 12.
    QCOMPARE(env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD WHERE APPBUILDID = 31")), qint64(0));
    QVERIFY(env.buildInVersion(32, 11));
}

void tst_Builds::deleteButtonsFollowRights_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("canDeleteAll");
    QTest::addColumn<bool>("canDeleteBuild");
    for (const QString &engine : kivtest::engines()) {
        // Two flags give four rows for each engine, so a right that enabled the wrong command, or
        // both, would be noticed.
        for (const bool all : {false, true}) {
            for (const bool one : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1:all %2, one %3").arg(engine).arg(all).arg(one)))
                    << engine << all << one;
        }
    }
}

void tst_Builds::deleteButtonsFollowRights()
{
    QFETCH(QString, engine);
    QFETCH(bool, canDeleteAll);
    QFETCH(bool, canDeleteBuild);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Set at the end of the checks in the callback. It stays false when the dialog is of another
    // class or one of the checks fails.
    bool checked = false;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TfmSelectBuild_Delete *>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        // QCOMPARE and QVERIFY leave their function with a plain return, which a callback that
        // returns int does not allow. The checks therefore sit in a void lambda that is called at
        // once.
        [&] {
            QCOMPARE(form->acDeleteBuild->isEnabled(), canDeleteBuild);
            QCOMPARE(form->acDeleteBuildFromAllVersions->isEnabled(), canDeleteAll);
            // In this mode the deletion commands are on show even without the right, when they are
            // merely disabled, while viewing and OK are hidden.
            QVERIFY(form->acDeleteBuild->isVisible());
            QVERIFY(!form->acViewBuildBody->isVisible());
            QVERIFY(!form->OkBtn->isVisible());
            QCOMPARE(form->windowTitle(), QStringLiteral("Релизы ПО - Приложение \"Kassa\" версии 1.00"));
            // Version 11 holds builds 31 and 32.
            QCOMPARE(form->BuildCount(), 2);
            checked = true;
        }();
        return int(QDialog::Rejected);
    });
    // Returns when the callback has rejected the dialog. The right for all versions comes before
    // the right for one version.
    ShowBuildDeleteList(versionParam(11), env.session.get(), env.server.schema(), canDeleteAll, canDeleteBuild);
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(checked);
}

void tst_Builds::barsShowEveryCommand_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("deletion");
    for (const QString &engine : kivtest::engines()) {
        // Captions differ in length between the languages, and with them the width the bars need.
        for (const auto &[name, language] : {std::pair{"Russian", 25}, std::pair{"English", 9}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1:%2, with deletion").arg(engine, QLatin1String(name))))
                << engine << language << true;
            QTest::newRow(qPrintable(QStringLiteral("%1:%2, view").arg(engine, QLatin1String(name))))
                << engine << language << false;
        }
    }
}

// The list opens wide enough for every command of its bars: none waits behind a bar's
// arrow.
void tst_Builds::barsShowEveryCommand()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QFETCH(bool, deletion);
    Env env(engine, language);
    KIV_REQUIRE_SERVER(env.server);
    QStringList hidden;
    int bars = 0;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TfmSelectBuild_Delete *>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        // Lets the pending layout work finish; before that, the bars have not settled which
        // buttons fit.
        QCoreApplication::processEvents();
        // The search goes through all levels of child widgets, so bars inside nested panels are
        // found too.
        for (QToolBar *bar : form->findChildren<QToolBar *>()) {
            if (!bar->isVisible())
                continue;
            ++bars;
            for (QAction *action : bar->actions()) {
                const QWidget *button = bar->widgetForAction(action);
                // A bar that is too narrow hides the buttons that do not fit although their
                // actions remain visible. Separators and actions that are hidden on purpose do not
                // count.
                if (action->isVisible() && !action->isSeparator() && (!button || !button->isVisible()))
                    hidden << bar->objectName() + u'/' + action->text();
            }
        }
        return int(QDialog::Rejected);
    });
    // Both entry points are modal and end when the callback returns Rejected.
    if (deletion)
        ShowBuildDeleteList(versionParam(11), env.session.get(), env.server.schema(), true, true);
    else
        ShowBuildList(versionParam(11), env.session.get(), env.server.schema());
    QCOMPARE(env.dialogs.remaining(), 0);
    // Guards the loop itself: if no bar were found, the list of hidden commands would be empty and
    // the test would pass for nothing.
    QCOMPARE(bars, 3);
    // On failure the message names each hidden command as bar/caption.
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u',')));
}

void tst_Builds::nodeNotEmpty_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("node");
    QTest::addColumn<int>("expected");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return engineRow(engine, tag); };
        row("section with a parameter") << QStringLiteral("f_SecNotEmpty") << 82 << 1;
        // Section 81 has no parameter of its own and counts as filled through section 82 below it.
        row("section holding it") << QStringLiteral("f_SecNotEmpty") << 81 << 1;
        row("empty section") << QStringLiteral("f_SecNotEmpty") << 83 << 0;
        // The same for groups: the file sits in group 92, and group 91 is asked.
        row("group holding a file's group") << QStringLiteral("f_GroupNotEmpty") << 91 << 1;
        row("empty group") << QStringLiteral("f_GroupNotEmpty") << 93 << 0;
    }
}

// Sections 81 > 82 (one parameter) and 83 (nothing); groups 91 > 92 (one file) and 93.
void tst_Builds::nodeNotEmpty()
{
    QFETCH(QString, engine);
    QFETCH(QString, function);
    QFETCH(int, node);
    QFETCH(int, expected);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Rows of its own instead of addContent, which puts files 53, 54 and 55 into group 93; here
    // that group has to be empty.
    const char *const rows[] = {
        "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (81, 1, 1)",
        "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (82, 1, 2)",
        "INSERT INTO &schema.BUILDSECTION (BSECTIONID, APPID, CONFIGID) VALUES (83, 1, 3)",
        "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME) VALUES (81, 31, 11, 'S1')",
        "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME, PARENTID) VALUES (82, 31, 11, 'S2', 81)",
        "INSERT INTO &schema.BUILDSECTION_VER (BSECTIONID, APPBUILDID, APPLICATIONVERSIONID, SECTIONNAME) VALUES (83, 31, 11, 'S3')",
        "INSERT INTO &schema.BUILDPARAM (BPARAMID, APPID, CONFIGID) VALUES (84, 1, 1)",
        "INSERT INTO &schema.BUILDPARAM_VER (BPARAMID, APPBUILDID, APPLICATIONVERSIONID, PARAMNAME, BSECTIONID) VALUES (84, 31, 11, 'P', 82)",
        "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (91, 1, 1)",
        "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (92, 1, 2)",
        "INSERT INTO &schema.FILEGROUP (GROUPID, APPID, CONFIGID) VALUES (93, 1, 3)",
        "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME) VALUES (91, 31, 11, 'G1')",
        "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME, PARENTID) VALUES (92, 31, 11, 'G2', 91)",
        "INSERT INTO &schema.FILEGROUP_VER (GROUPID, APPBUILDID, APPLICATIONVERSIONID, GROUPNAME) VALUES (93, 31, 11, 'G3')",
        "UPDATE &schema.BUILDFILE_VER SET GROUPID = 92 WHERE FILEID = 51",
    };
    for (const char *sql : rows)
        env.exec(QString::fromUtf8(sql));
    // The two functions name their node argument differently. The arguments are passed by name, so
    // the key has to match the function.
    const QString node_ = function == QLatin1String("f_SecNotEmpty") ? QStringLiteral("ASEC") : QStringLiteral("AGROUP");
    // Nothing has been committed; the call sees the rows because it runs on the session that
    // inserted them.
    const QVariant result = db::StoredProc::call(*env.session, env.server.schema() + QStringLiteral(".pck_AppBuild.") + function,
                                                 QVariantMap{{QStringLiteral("ABUILD"), 31}, {QStringLiteral("AVER"), 11}, {node_, node}});
    QCOMPARE(result.toInt(), expected);
}

void tst_Builds::deleteVersionRoutine_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("deleted");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return engineRow(engine, tag); };
        // Template 61 of the fixture is on version 12.
        row("used by a template") << 12 << false;
        row("still holding builds") << 11 << false;
        // Version 13 is created by the test itself, with a model but without builds or templates.
        row("free") << 13 << true;
    }
}

void tst_Builds::deleteVersionRoutine()
{
    QFETCH(QString, engine);
    QFETCH(int, version);
    QFETCH(bool, deleted);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.exec(QStringLiteral("INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) "
                            "VALUES (13, 1, '1.02', '')"));
    env.exec(QStringLiteral("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (13, 20)"));
    // Adds up the version's own row and its model rows, so that one number covers both tables. For
    // version 13 that is 1 + 1 = 2 before the call and 0 after it.
    const auto versionRows = [&] {
        return env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.APPLICATIONVERSION WHERE APPLICATIONVERSIONID = %1").arg(version))
            + env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.VERSION_TERMINALTYPE WHERE APPLICATIONVERSIONID = %1").arg(version));
    };
    const qint64 before = versionRows();
    // A refusal arrives as a database error; code 0 means that the routine ran through.
    const int code = kivtest::errorCodeOf([&] {
        db::StoredProc::call(*env.session, env.server.schema() + QStringLiteral(".PCK_EXPORTXML.P_DELAPPVERSION"),
                             QVariantMap{{QStringLiteral("AVERSION"), version}});
    });
    QCOMPARE(code == 0, deleted);
    // A refused deletion must leave the rows as they were, so a routine that removed the models
    // before failing would be caught.
    QCOMPARE(versionRows(), deleted ? qint64(0) : before);
}

void tst_Builds::viewerTreeLeavesOutEmptyNodes()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addContent();
    // Without a configuration the tree shows the build's whole content.
    TfmBuildBodyEdit *viewer = env.openViewer(-1);
    QCOMPARE(viewer->tvTree->topLevelItemCount(), 1);
    // The leading blanks are the levels from treeText. S3 is missing, and so are S4 and S5, as
    // there is no parameter in or below them. S1 stays because of S2, which has two parameters.
    // All four groups hold files.
    const QStringList expected{QStringLiteral("Build A"), QStringLiteral(" Параметры"), QStringLiteral("  S1"),
                               QStringLiteral("   S2"),  QStringLiteral(" Файлы"),     QStringLiteral("  G1"),
                               QStringLiteral("   G2"),  QStringLiteral("  G3"),       QStringLiteral("  G4")};
    QCOMPARE(treeText(viewer->tvTree->topLevelItem(0)), expected);
    QVERIFY(viewer->windowTitle().endsWith(QStringLiteral("Приложение \"Kassa\" версии 1.00")));
    // The sections folder is selected first, with its path below.
    QCOMPARE(viewer->statbarPathTree->text(), QStringLiteral("Build A\\Параметры"));
}

void tst_Builds::viewerNavigation()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addContent();
    TfmBuildBodyEdit *viewer = env.openViewer(-1);
    Inspector *inspector = viewer->dxinspArea;
    viewer->tvTree->setCurrentItem(viewer->tvTree->topLevelItem(0));
    // The build node shows one row for each of its two folders and no back row, since there is
    // nothing above it.
    QCOMPARE(inspector->rowCount(), 2);
    QVERIFY(dynamic_cast<TConfBuild *>(inspector->row(0)));
    // Row 1 is the files folder. Opening a row moves the tree's selection, which the next check
    // relies on.
    viewer->OpenRow(inspector->row(1));
    QCOMPARE(TTreeNode::ItemOf(viewer->tvTree->currentItem())->Kind, quint8(tikBuildGroups));
    // Groups folder: back, then G1, G3, G4; open G3 (row 2) and come back to it.
    QVERIFY(dynamic_cast<TConfBack *>(inspector->row(0)));
    QVERIFY(dynamic_cast<TConfGroup *>(inspector->row(2)));
    // Focused first, as a click on the row would do, so that there is a position for GoBack to
    // return to.
    inspector->setFocusedRow(inspector->row(2));
    viewer->OpenRow(inspector->row(2));
    QCOMPARE(viewer->tvTree->currentItem()->text(0), QStringLiteral("G3"));
    // The heading of the value column changes with the node: loading for a group's files here,
    // while a section has headings for its parameters.
    QCOMPARE(viewer->laHeader_Value->text(), QStringLiteral("Выгружать"));
    viewer->GoBack();
    QCOMPARE(TTreeNode::ItemOf(viewer->tvTree->currentItem())->Kind, quint8(tikBuildGroups));
    // The row must be found again after the inspector has been refilled, by what it stands for and
    // not by an old pointer.
    QCOMPARE(inspector->indexOf(inspector->focusedRow()), 2);
    // A section row with the tag of a group opens the section, not the group.
    viewer->tvTree->setCurrentItem(viewer->FindNode(tikSection, 81));
    // In section S1, row 0 leads back and row 1 is the section below it.
    viewer->OpenRow(inspector->row(1));
    QCOMPARE(viewer->tvTree->currentItem()->text(0), QStringLiteral("S2"));
    // Flag is the one Boolean parameter of S2, with the value '1'.
    QCOMPARE(rowTexts<TConfCheck>(inspector), QStringList{QStringLiteral("1")});
    const auto *text = dynamic_cast<TConfText *>(inspector->row(2));
    QVERIFY(text);
    QCOMPARE(text->LineCount(), 2);
    QCOMPARE(viewer->laHeader_Name->text(), QStringLiteral("Название параметра"));
    // The value header follows the divider.
    viewer->dxinspArea->header()->resizeSection(0, 150);
    // The label starts 21 pixels beyond the width of the first column: 150 + 21 = 171.
    QCOMPARE(viewer->laHeader_Value->x(), 171);
}

void tst_Builds::plainModeIsReadOnly()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addContent();
    TfmBuildBodyEdit *viewer = env.openViewer(-1);
    // Without a configuration there is nothing to edit, so neither the edit bar nor OK is offered.
    QVERIFY(viewer->bEdit->isHidden());
    QVERIFY(!viewer->OkBtn->isVisible());
    viewer->tvTree->setCurrentItem(viewer->FindNode(tikFileGroup, 93));
    // With no configuration each of the three files of G3 reads 1. File 54 does too, although
    // configuration 72 does not load it.
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), QStringList(3, QStringLiteral("1")));
    // Starts at 1 because row 0 leads back and holds no value.
    for (int i = 1; i < viewer->dxinspArea->rowCount(); ++i)
        QVERIFY(viewer->dxinspArea->row(i)->isReadOnly());
    // Closing rolls the shared session back, also what was done before the viewer opened.
    env.exec(QStringLiteral("DELETE FROM &schema.CONFIGFILE WHERE FILEID = 53"));
    viewer->CancelBtn->click();
    // addContent committed file 53 with the value 1, so reading 1 again shows that the uncommitted
    // delete was undone.
    QCOMPARE(env.fileExport(53), 1);
}

// The view bar's style list sets the inspector's paint style by position.
void tst_Builds::viewStyleList()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmBuildBodyEdit *viewer = env.openViewer(-1);
    // Found by object name, since the viewer is asked for its bar and not for the list itself.
    QComboBox *styles = viewer->barView->findChild<QComboBox *>(QStringLiteral("dxbarInspStyle"));
    QVERIFY(styles);
    QCOMPARE(styles->count(), 5);
    styles->setCurrentIndex(2);
    // Position 2, the third entry, must map to Extended; a change in the order of the list would
    // break this pairing.
    QCOMPARE(viewer->dxinspArea->paintStyle(), InspectorPaintStyle::Extended);
}

void tst_Builds::synchronisedGroupChangesTogether()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addContent();
    TfmBuildBodyEdit *viewer = env.openViewer(72);
    viewer->tvTree->setCurrentItem(viewer->FindNode(tikFileGroup, 91));
    // The files of G1 itself: 51 is loaded and 52 is not. File 57 belongs to G2 below and has no
    // check row here.
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    // Inverting 1 and 0 would give 0 and 1, still a mixed group, while G1 is to be loaded as a
    // whole. Setting all its files to one value remains possible.
    QVERIFY(!viewer->acCheckInvert->isEnabled());
    QVERIFY(viewer->acCheckTrue->isEnabled());
    // Switching on file 52 switches the whole group on; the group below follows.
    clickFile(viewer->dxinspArea, 52);
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    QCOMPARE(env.fileExport(51), 1);
    // Read from the table as well, so the change is known to have reached the configuration and
    // not just the display.
    QCOMPARE(env.fileExport(52), 1);
    // Switching file 51 off switches both off, and the file of the group below as well.
    clickFile(viewer->dxinspArea, 51);
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(env.fileExport(51), 0);
    QCOMPARE(env.fileExport(52), 0);
    // File 57 started at 1, so 0 can only come from the change having been passed down to G2.
    QCOMPARE(env.fileExport(57), 0);
    // There are changes to apply now; applyAndCancel covers the untouched state, where the button
    // is disabled.
    QVERIFY(viewer->OkBtn->isEnabled());
}

void tst_Builds::invertAndRules()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addContent();
    TfmBuildBodyEdit *viewer = env.openViewer(72);
    viewer->tvTree->setCurrentItem(viewer->FindNode(tikFileGroup, 93));
    QVERIFY(viewer->acCheckInvert->isEnabled());
    // Files 53, 54 and 55 in the order of their sequence, with the values from s_files.
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), (QStringList{"1", "0", "1"}));
    viewer->acCheckInvert->trigger();
    // Each file takes its own opposite, which is possible because the files of G3 are independent
    // of one another.
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), (QStringList{"0", "1", "0"}));
    QCOMPARE(env.fileExport(53), 0);
    QCOMPARE(env.fileExport(54), 1);
    // One file on its own changes alone.
    clickFile(viewer->dxinspArea, 55);
    // File 55 goes from 0 back to 1; its neighbours keep what the inversion gave them.
    QCOMPARE(rowTexts<TConfCheck>(viewer->dxinspArea), (QStringList{"0", "1", "1"}));
    // A fixed group can be neither clicked nor changed in bulk.
    viewer->tvTree->setCurrentItem(viewer->FindNode(tikFileGroup, 94));
    // Row 1 is file 56, the only file of G4; row 0 leads back.
    QVERIFY(viewer->dxinspArea->row(1)->isReadOnly());
    QVERIFY(!viewer->acCheckTrue->isEnabled());
    QVERIFY(!viewer->acCheckInvert->isEnabled());
}

void tst_Builds::applyAndCancel()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addContent();
    TfmBuildBodyEdit *viewer = env.openViewer(72);
    QVERIFY(!viewer->OkBtn->isEnabled());
    viewer->tvTree->setCurrentItem(viewer->FindNode(tikFileGroup, 93));
    // File 53 goes from 1 to 0; this is the change that is going to be applied.
    clickFile(viewer->dxinspArea, 53);
    viewer->tvTree->setFocus();
    viewer->OkBtn->click();
    // OK works as an apply button here: it keeps the viewer open and is disabled again until the
    // next change.
    QVERIFY(viewer->isVisible());
    QVERIFY(!viewer->OkBtn->isEnabled());
    // File 54 goes from 0 to 1 and is left unapplied when Cancel is clicked.
    clickFile(viewer->dxinspArea, 54);
    viewer->CancelBtn->click();
    // Apply kept the first change; Cancel undid only the second.
    QCOMPARE(env.fileExport(53), 0);
    // Back at its original 0. Had Cancel returned to the state at opening instead, file 53 above
    // would read 1.
    QCOMPARE(env.fileExport(54), 0);
    // The result follows the button that closed the viewer, even though a change was applied
    // before.
    QCOMPARE(viewer->result(), int(QDialog::Rejected));
}

QTEST_MAIN(tst_Builds)
#include "tst_builds.moc"
