// The import window (parameter and software files, save, undo, cancel and closing) and
// the import service's main window (rights, imports, version deletion) on both engines,
// with scripted dialogs and the import engine's own test files.

#include "uImportXMLForm.h"
#include "uSelectBuild_Delete.h"
#include "uViewImportXML.h"
#include "toolbarpictures.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridTitle.h"

#include "serviceenv.h"
#include "servicemodule.h"

#include "uHostHandshake.h"
#include "uOraQuery.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

constexpr const char16_t *s_guid = u"{6182DA7D-AC5B-4B27-89BA-CE737C4BF341}";

QString fixture(const char *name)
{
    return QStringLiteral(KIV_SOURCE_DIR "/src/ImportXML/tests/fixtures/") + QLatin1String(name);
}

// Application 1 with version 11 (three builds) and version 12 (used by a template).
const char *const s_versions[] = {
    "INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (1, 'Kassa', 'Test', 1)",
    "INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (11, 1, '1.00', '')",
    "INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (12, 1, '1.01', '')",
    "INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME) VALUES (31, 1, 1, 'B1')",
    "INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME) VALUES (32, 1, 2, 'B2')",
    "INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME) VALUES (33, 1, 3, 'B3')",
    "INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (31, 11)",
    "INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (32, 11)",
    "INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (33, 11)",
    "INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (61, 'T', 12)",
};

struct Env : ServiceEnv
{
    explicit Env(const QString &engine) : ServiceEnv(engine, {.setup = kivtest::TestServer::Install}) {}
    ~Env()
    {
        // The import window goes before the main form.
        import.reset();
        main.reset();
    }

    void seedVersions()
    {
        for (const char *sql : s_versions)
            session->execute(QString::fromUtf8(sql));
        session->commit();
    }
    // What another session sees: only what was committed. Its read ends at once, so
    // that it holds nothing the form's session must wait for.
    qint64 committed(const QString &sql)
    {
        if (!other)
            other = server.connectAdmin();
        other->rollback();
        const qint64 value = other->singleValue(sql).toLongLong();
        other->rollback();
        return value;
    }
    TfmImportXML *openImport()
    {
        CreateComLanguages(server.schema(), session.get());
        import.reset(CreateForm<TfmImportXML>(nullptr, server.schema(), session.get()));
        return import.get();
    }
    TfmViewImportXML *openMain(const QString &mode)
    {
        main.reset(CreateForm<TfmViewImportXML>(mode, u"ICONLOADXML", s_guid, &callback));
        main->show();
        return main.get();
    }
    // A parameter file chosen and imported: the file dialog, then the timing box.
    void scriptParamImport(const char *file = "param_terminal.xml")
    {
        dialogs.answerOpenFile(fixture(file)).answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность"));
    }

    std::unique_ptr<db::Session> other;
    std::unique_ptr<TfmImportXML> import;
    std::unique_ptr<TfmViewImportXML> main;
};

const QString s_appCount = QStringLiteral("SELECT COUNT(*) FROM &schema.APPLICATION");

QTestData &engineRow(const QString &engine, const QString &tag)
{
    return QTest::newRow(qPrintable(engine + QLatin1Char(':') + tag)) << engine;
}

// One row per engine and text of the column.
void addTextRows(const char *column, std::initializer_list<const char *> texts)
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>(column);
    for (const QString &engine : kivtest::engines()) {
        for (const char *text : texts)
            engineRow(engine, QLatin1String(text)) << QString::fromLatin1(text);
    }
}

} // namespace

class tst_ImportXml : public QObject
{
    Q_OBJECT
private slots:
    void moduleExports();
    void init();
    void cleanup();
    void toolBarsShowPictures();
    void columnChooserHints();
    void importWindowShowsPictures();
    void parameterFileFilter_data();
    void parameterFileFilter();
    void destroyingRestoresProgramFolder_data() { kivtest::addEngineRows(); }
    void destroyingRestoresProgramFolder();
    void cancelledDialogImportsNothing_data() { kivtest::addEngineRows(); }
    void cancelledDialogImportsNothing();
    void saveKeepsImport_data() { kivtest::addEngineRows(); }
    void saveKeepsImport();
    void pendingImportUndone_data();
    void pendingImportUndone();
    void statisticsKeepPendingImport_data() { kivtest::addEngineRows(); }
    void statisticsKeepPendingImport();
    void labelsFollowTheirFields_data() { kivtest::addEngineRows(); }
    void labelsFollowTheirFields();
    void softwareImportHidesCounters_data() { kivtest::addEngineRows(); }
    void softwareImportHidesCounters();
    void actionsFollowRights_data();
    void actionsFollowRights();
    void loadParamRepositions_data() { kivtest::addEngineRows(); }
    void loadParamRepositions();
    void softwareErrorKeepsLists_data() { kivtest::addEngineRows(); }
    void softwareErrorKeepsLists();
    void deleteVersion_data();
    void deleteVersion();
    void viewBuildsPassesRights_data();
    void viewBuildsPassesRights();

private:
    std::unique_ptr<TemporaryProgramFolder> m_programDir;
    QString m_currentDir;
};

// The module as the host finds it: loaded by file name, its exports looked up by name.
void tst_ImportXml::moduleExports()
{
    ServiceModule module;
    const QString failure = module.load(QStringLiteral("KivImportXML"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const auto list = module.resolve<GetServiceListFn>("GetServiceList");
    const auto attribute = module.resolve<GetServiceAttributeFn>("GetServiceAttribute");
    const auto access = module.resolve<GetAccessListFn>("GetAccessList");
    QCOMPARE(QString::fromUtf16(list()[0]), QString::fromUtf16(s_guid));
    QCOMPARE(list()[1], nullptr);
    TServiceAttribute attr;
    attribute(attr, s_guid);
    QCOMPARE(QString::fromUtf16(attr.Name), QStringLiteral("Загрузка файла параметров и ПО"));
    QCOMPARE(QString::fromUtf16(attr.IconName), QStringLiteral("ICONLOADXML"));
    // Rights are applied by position: the list runs 1 to 6 and then ends.
    const TServiceAccess *rows = access(s_guid);
    QVERIFY(rows);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(rows[i].ID, i + 1);
    QCOMPARE(QString::fromUtf16(rows[5].Caption), QStringLiteral("Удаление релиза из всех версий приложения"));
    QVERIFY(rows[6].ID <= 0);
}

void tst_ImportXml::init()
{
    m_programDir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_programDir->isValid());
    m_currentDir = QDir::currentPath();
}

void tst_ImportXml::cleanup()
{
    QDir::setCurrent(m_currentDir);
    m_programDir.reset();
}

void tst_ImportXml::parameterFileFilter_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("anyFile");
    QTest::addColumn<QString>("filter");
    for (const QString &engine : kivtest::engines()) {
        engineRow(engine, QStringLiteral("xml only")) << false << QStringLiteral("Файлы XML (*.xml)|*.xml");
        engineRow(engine, QStringLiteral("any file")) << true << QStringLiteral("Файлы XML (*.xml)|*.xml|Все файлы (*.*)|*.*");
    }
}

// Every bar's buttons show pictures of their own; their captions are their hints.
void tst_ImportXml::toolBarsShowPictures()
{
    Env env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
    const QStringList navigation{"На первую запись", "На предыдущую запись", "На следующую запись", "На последнюю запись", "Обновить данные"};
    // The commands' captions are whatever the dictionary makes of them.
    const auto captions = [](const QList<QAction *> &actions) {
        QStringList texts;
        for (const QAction *action : actions)
            texts << action->text();
        return texts;
    };
    const std::pair<const char *, QStringList> bars[] = {
        {"barApplications", navigation},
        {"barVersions", navigation},
        {"barData", captions({form->acLoadParam, form->acLoadPO, form->acDelVersion, form->acViewRelease})},
        {"barSettings", captions({form->acViewDescr, form->acViewLegend})}};
    for (const auto &[name, hints] : bars) {
        const auto *bar = form->findChild<QToolBar *>(QLatin1String(name));
        QVERIFY2(bar, name);
        QCOMPARE(pictureButtonHints(bar), hints);
        QCOMPARE(distinctPictures(bar), hints.size());
    }
}

// The column chooser's button of both lists tells what it does in the operator's language.
void tst_ImportXml::columnChooserHints()
{
    Env env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
    for (const TPlusDBGrid *grid : {form->pdbgrApplication, form->pdbgrApplicationVersion})
        QCOMPARE(grid->TitleGrid()->GridEditorHint(), QStringLiteral("Отображаемые столбцы..."));
}

// The import window's commands show pictures of their own, their hints as the buttons' hints.
void tst_ImportXml::importWindowShowsPictures()
{
    Env env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    // The texts are translated when the window is first shown; a button's hint is its
    // command's hint, which is not its caption.
    form->show();
    QStringList hints;
    for (const QAction *action : {form->acImportParam, form->acImportSoft, form->acSave, form->acUnDo})
        hints << action->toolTip();
    QVERIFY(hints.constFirst() != form->acImportParam->text());
    QCOMPARE(pictureButtonHints(form->ToolBar1), hints);
    QCOMPARE(distinctPictures(form->ToolBar1), 4);
}

void tst_ImportXml::parameterFileFilter()
{
    QFETCH(QString, engine);
    QFETCH(bool, anyFile);
    QFETCH(QString, filter);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    form->AnyFileAllowed = anyFile;
    env.dialogs.answerOpenFile(QString());
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.fileRequests().first().filter, filter);
    QCOMPARE(env.dialogs.fileRequests().first().title, QStringLiteral("Выбор файла параметров приложения"));
}

// The file dialogs may leave another current folder; the host loads its modules by
// paths relative to the program folder, so both windows put it back when they go.
void tst_ImportXml::destroyingRestoresProgramFolder()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    QTemporaryDir elsewhere;
    const QString program = QDir(m_programDir->path()).canonicalPath();
    QDir::setCurrent(elsewhere.path());
    env.openImport();
    env.import.reset();
    QCOMPARE(QDir::current().canonicalPath(), program);
    QDir::setCurrent(elsewhere.path());
    env.openMain(QStringLiteral("1111111"));
    env.main.reset();
    QCOMPARE(QDir::current().canonicalPath(), program);
}

// A second attempt whose dialog is cancelled leaves the first run's results alone.
void tst_ImportXml::cancelledDialogImportsNothing()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    env.dialogs.answerOpenFile(QString());
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!form->IsPending());
    QVERIFY(form->acImportParam->isEnabled());
    QCOMPARE(form->lboxVersion->count(), 0);
    QCOMPARE(env.session->singleValue(s_appCount).toInt(), 0);
}

void tst_ImportXml::saveKeepsImport()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    env.scriptParamImport();
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(form->IsPending());
    QVERIFY(form->acUnDo->isEnabled());
    QVERIFY(form->paResult->isEnabled());
    QVERIFY(!form->OkBtn->isEnabled());
    QVERIFY(!form->acImportParam->isEnabled());
    QCOMPARE(form->edAppName->text(), QStringLiteral("Касса Меридиан"));
    QCOMPARE(form->lboxVersion->count(), 2);
    QVERIFY(form->edQntParam->text().toInt() > 0);
    QVERIFY(form->AppId() > 0);
    QCOMPARE(env.committed(s_appCount), qint64(0));

    form->acSave->trigger();
    QCOMPARE(env.committed(s_appCount), qint64(1));
    QVERIFY(!form->IsPending());
    QVERIFY(!form->paResult->isEnabled());
    QVERIFY(!form->CancelBtn->isEnabled());
    QVERIFY(form->OkBtn->isEnabled());
    // The window still shows what was saved.
    QCOMPARE(form->lboxVersion->count(), 2);
    QVERIFY(!form->edQntParam->text().isEmpty());
    form->close();
    QCOMPARE(env.committed(s_appCount), qint64(1));
}

void tst_ImportXml::pendingImportUndone_data()
{
    addTextRows("how", {"undo", "cancel", "close"});
}

void tst_ImportXml::pendingImportUndone()
{
    QFETCH(QString, engine);
    QFETCH(QString, how);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    form->show();
    env.scriptParamImport();
    form->acImportParamExecute();
    QVERIFY(form->IsPending());
    QCOMPARE(env.session->singleValue(s_appCount).toInt(), 1);
    if (how == QLatin1String("undo"))
        form->acUnDo->trigger();
    else if (how == QLatin1String("cancel"))
        form->CancelBtn->click();
    else
        form->close();
    QVERIFY(!form->IsPending());
    QCOMPARE(env.session->singleValue(s_appCount).toInt(), 0);
    QCOMPARE(form->lboxVersion->count(), 0);
    QVERIFY(form->edAppName->text().isEmpty());
}

// Refreshing statistics after a first import neither ends nor commits the run.
void tst_ImportXml::statisticsKeepPendingImport()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    env.scriptParamImport();
    form->acImportParamExecute();
    QVERIFY(form->IsPending());
    QVERIFY(!form->IsSingleAppVersion());
    form->ComputeStats();
    QCOMPARE(env.session->singleValue(s_appCount).toInt(), 1);
    QCOMPARE(env.committed(s_appCount), qint64(0));
    form->acUnDo->trigger();
    QCOMPARE(env.session->singleValue(s_appCount).toInt(), 0);
}

// A label whose text grew ends 5 pixels left of its field; one without a field beside
// it stays.
void tst_ImportXml::labelsFollowTheirFields()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    const QPoint versions = form->laVersions->pos();
    form->laAppName->setText(QStringLiteral("A much longer caption:"));
    form->AlignLabels();
    QCOMPARE(form->laAppName->x() + form->laAppName->width(), form->edAppName->x() - 5);
    // The versions label has no field beside it.
    QCOMPARE(form->laVersions->pos(), versions);
}

void tst_ImportXml::softwareImportHidesCounters()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    const QRect list = form->lboxVersion->geometry();
    const QRect counters = form->pgboxQntElement->geometry();
    env.dialogs.answerOpenFile(fixture("soft/soft_terminal.xml"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность"));
    form->acImportSoftExecute();
    QVERIFY(form->SoftFileChosen);
    QVERIFY(form->IsPending());
    QVERIFY(form->pgboxQntElement->isHidden());
    QCOMPARE(form->lboxVersion->x(), counters.x());
    QCOMPARE(form->lboxVersion->width(), list.width() + counters.width());
    QCOMPARE(form->laVersions->x(), counters.x());
    QCOMPARE(form->lboxVersion->count(), 2);
    QCOMPARE(env.session->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD")).toInt(), 1);
}

void tst_ImportXml::actionsFollowRights_data()
{
    addTextRows("mode", {"1111111", "1000000", "1100100", "1011000"});
}

void tst_ImportXml::actionsFollowRights()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.seedVersions();
    TfmViewImportXML *form = env.openMain(mode);
    // Right n is character n of the mode, after its leading "1".
    const auto right = [&](int n) { return mode.at(n) == QLatin1Char('1'); };
    QCOMPARE(form->acLoadParam->isEnabled(), right(1));
    QCOMPARE(form->acLoadPO->isEnabled(), right(2));
    QCOMPARE(form->CanChooseAnyFile, right(3));
    QCOMPARE(form->acDelVersion->isEnabled(), right(4));
    QVERIFY(form->acViewRelease->isEnabled());
    QCOMPARE(form->qVersion->recordCount(), 2);
    // Without versions nothing can be viewed or deleted.
    QVERIFY(form->qApplication->locate(QStringLiteral("APPID"), 1));
    form->qVersion->close();
    form->qVersion->setParamValue(QStringLiteral("ID"), -1);
    form->qVersion->open();
    QVERIFY(!form->acViewRelease->isEnabled());
    QVERIFY(!form->acDelVersion->isEnabled());
    // A double click on the empty list asks for a version instead.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Укажите версию приложения!"));
    form->acViewReleaseExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().last().caption, QStringLiteral("Версия"));
}

void tst_ImportXml::loadParamRepositions()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.seedVersions();
    TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
    env.scriptParamImport();
    env.dialogs.runDialog([](QDialog *dialog) {
        auto *import = qobject_cast<TfmImportXML *>(dialog);
        if (!import)
            return int(QDialog::Rejected);
        [&] {
            QCOMPARE(import->windowTitle(), QStringLiteral("Загрузка файла параметров"));
            QVERIFY(!import->SoftAllowed);
        }();
        import->acSave->trigger();
        return int(QDialog::Accepted);
    });
    form->acLoadParam->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(form->qApplication->value(QStringLiteral("APPNAME")).toString(), QStringLiteral("Касса Меридиан"));
    QCOMPARE(form->qVersion->recordCount(), 2);
    QCOMPARE(env.committed(s_appCount), qint64(2));
}

// A software file whose build is loaded already is refused: the window's error handling
// shows why, nothing is imported and the lists stay where they were.
void tst_ImportXml::softwareErrorKeepsLists()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.seedVersions();
    TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
    const auto saveImport = [](QDialog *dialog) {
        auto *import = qobject_cast<TfmImportXML *>(dialog);
        if (!import)
            return int(QDialog::Rejected);
        import->acSave->trigger();
        return int(QDialog::Accepted);
    };
    env.dialogs.answerOpenFile(fixture("soft/soft_terminal.xml"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность"))
        .runDialog(saveImport);
    form->acLoadPO->trigger();
    QCOMPARE(form->qApplication->value(QStringLiteral("APPNAME")).toString(), QStringLiteral("Касса Меридиан"));
    QVERIFY(form->qApplication->locate(QStringLiteral("APPID"), 1));
    QVERIFY(form->qVersion->locate(QStringLiteral("APPLICATIONVERSIONID"), 12));
    const QString builds = QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD");
    const qint64 before = env.committed(builds);

    env.dialogs.answerOpenFile(fixture("soft/soft_terminal.xml"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Данный релиз ПО загружен"));
    form->acLoadPO->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(form->qApplication->value(QStringLiteral("APPID")).toInt(), 1);
    QCOMPARE(form->qVersion->value(QStringLiteral("APPLICATIONVERSIONID")).toInt(), 12);
    QCOMPARE(env.session->singleValue(builds).toLongLong(), before);
}

void tst_ImportXml::deleteVersion_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("version");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("lastCaption");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<bool>("deleted");
    const int yes = int(win::DialogAnswer::Yes);
    const int no = int(win::DialogAnswer::No);
    const int ok = int(win::DialogAnswer::Ok);
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return engineRow(engine, QLatin1String(tag)); };
        row("used by a template") << 12 << QList<int>{yes, ok} << QStringLiteral("Удаление релиза")
                                  << QStringLiteral("Удаление невозможно!") << false;
        row("not sure") << 11 << QList<int>{no} << QStringLiteral("Удаление версии") << QStringLiteral("Вы уверены") << false;
        row("keep the builds") << 11 << QList<int>{yes, no} << QStringLiteral("Удаление версии")
                               << QStringLiteral("Удалить вместе с релизами") << false;
        row("with its builds") << 11 << QList<int>{yes, yes, ok} << QStringLiteral("Удаление версии")
                               << QStringLiteral("Версия удалена успешно!") << true;
    }
}

void tst_ImportXml::deleteVersion()
{
    QFETCH(QString, engine);
    QFETCH(int, version);
    QFETCH(QList<int>, answers);
    QFETCH(QString, lastCaption);
    QFETCH(QString, lastText);
    QFETCH(bool, deleted);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.seedVersions();
    TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
    QVERIFY(form->qVersion->locate(QStringLiteral("APPLICATIONVERSIONID"), version));
    for (int answer : answers)
        env.dialogs.answerMessage(win::DialogAnswer(answer));
    form->acDelVersion->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().last().caption, lastCaption);
    QVERIFY2(env.dialogs.messages().last().text.contains(lastText), qPrintable(env.dialogs.messages().last().text));
    const QString versionRows = QStringLiteral("SELECT COUNT(*) FROM &schema.APPLICATIONVERSION WHERE APPLICATIONVERSIONID = %1").arg(version);
    QCOMPARE(env.committed(versionRows), qint64(deleted ? 0 : 1));
    QCOMPARE(form->qVersion->locate(QStringLiteral("APPLICATIONVERSIONID"), version), !deleted);
    // Builds are deleted only together with their version.
    QCOMPARE(env.committed(QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD_VER WHERE APPLICATIONVERSIONID = 11")),
             qint64(deleted ? 0 : 3));
}

void tst_ImportXml::viewBuildsPassesRights_data()
{
    addTextRows("mode", {"1111111", "1111100", "1111010"});
}

void tst_ImportXml::viewBuildsPassesRights()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.seedVersions();
    TfmViewImportXML *form = env.openMain(mode);
    QVERIFY(form->qVersion->locate(QStringLiteral("APPLICATIONVERSIONID"), 11));
    bool seen = false;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *list = qobject_cast<TfmSelectBuild_Delete *>(dialog);
        if (!list)
            return int(QDialog::Rejected);
        list->show();
        [&] {
            QCOMPARE(list->acDeleteBuild->isEnabled(), mode.at(5) == QLatin1Char('1'));
            QCOMPARE(list->acDeleteBuildFromAllVersions->isEnabled(), mode.at(6) == QLatin1Char('1'));
            QCOMPARE(list->BuildCount(), 3);
            seen = true;
        }();
        return int(QDialog::Rejected);
    });
    form->acViewRelease->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(seen);
}

QTEST_MAIN(tst_ImportXml)
#include "tst_importxml.moc"
