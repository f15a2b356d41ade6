// The import window (parameter and software files, save, undo, cancel and closing) and
// the import service's main window (rights, imports, version deletion) on both engines,
// with scripted dialogs and the import engine's own test files.

#include "uImportXMLForm.h"
#include "uSelectAppType.h"
#include "uSelectTerminalTypes.h"
#include "uSelectBuild_Delete.h"
#include "uViewImportXML.h"
#include "uServiceCommandImages.h"
#include "toolbarpictures.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridTitle.h"

#include "serviceenv.h"
#include "servicemodule.h"

#include "uHostHandshake.h"
#include "uOraQuery.h"
#include "uTranslationModule.h"

#include "uImportErrors.h"
#include "xmldomdocument.h"

#include "dbnavigator.h"
#include "dialogs.h"
#include "keystate.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QStatusTipEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QHeaderView>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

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
    explicit Env(const QString &engine, kivtest::TestServer::Setup setup = kivtest::TestServer::Install,
                 int language = RussianLanguage)
        : ServiceEnv(engine, {.setup = setup, .language = language})
    {
    }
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
    // The first column of every row of a committed query, in order.
    QStringList committedList(const QString &sql, const QVariantMap &params = {})
    {
        if (!other)
            other = server.connectAdmin();
        other->rollback();
        QStringList values;
        other->forEachRow(sql, params, [&](const QVariantList &row) { values << row.value(0).toString(); });
        other->rollback();
        return values;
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

// The test files of a software import copied into a folder of their own (a name that
// may hold "%1"), the build renamed so that the demo database has not loaded it yet.
QString copySoftware(const QTemporaryDir &dir, const QString &folder)
{
    const QString target = dir.filePath(folder);
    QDir().mkpath(target + QStringLiteral("/bin"));
    QDir().mkpath(target + QStringLiteral("/Data"));
    for (const char *name : {"bin/Kassa.bin", "bin/Fonts.dat", "Data/Logo.BMP", "Data/empty.cfg"})
        QFile::copy(fixture("soft/") + QLatin1String(name), target + QLatin1Char('/') + QLatin1String(name));
    QFile in(fixture("soft/soft_terminal.xml"));
    in.open(QIODevice::ReadOnly);
    QFile out(target + QStringLiteral("/soft_terminal.xml"));
    out.open(QIODevice::WriteOnly);
    out.write(in.readAll().replace("build ID=\"5001\"", "build ID=\"5101\""));
    return target + QStringLiteral("/soft_terminal.xml");
}

// The terminal parameter file as another application ("Untyped") that names neither its
// type nor its models, so that the import asks for both.
QString writeUntypedParamFile(const QTemporaryDir &dir)
{
    QFile in(fixture("param_terminal.xml"));
    in.open(QIODevice::ReadOnly);
    QString xml = QString::fromLatin1(in.readAll());
    xml.replace(QRegularExpression(QStringLiteral("<application [^>]*>")), QStringLiteral("<application name=\"Untyped\">"));
    xml.remove(QRegularExpression(QStringLiteral("<platforms>.*</platforms>"), QRegularExpression::DotMatchesEverythingOption));
    const QString name = dir.filePath(QStringLiteral("untyped.xml"));
    QFile out(name);
    out.open(QIODevice::WriteOnly);
    out.write(xml.toLatin1());
    return name;
}

// A double click on a row of a list, as the window system sends it: a click, then the
// second press; Ctrl held or not.
void doubleClickRow(TPlusDBGrid *grid, int row, bool ctrl)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    win::setKeyboardStateSource([mods] { return mods; });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
    win::setKeyboardStateSource({});
}

// Shows a picker the import opened as the operator sees it: modal, over the run's wait
// window.
bool showPicker(QDialog *picker)
{
    picker->setWindowModality(Qt::ApplicationModal);
    picker->show();
    picker->activateWindow();
    return QTest::qWaitForWindowActive(picker);
}

// What a window lacks, in pixels, to show its title whole in a title bar: the title in
// bold type beside the bar's icon and its three buttons. Zero or less when it fits.
int titleLacks(const QWidget *window)
{
    QFont bold = window->font();
    bold.setBold(true);
    const int button = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 4 * button - window->width();
}

// The first visible column of a grid whose title is cut, or whose cells run past the
// grid's edge; empty when every column shows whole.
QString cutColumn(const TPlusDBGrid *grid)
{
    int right = 0;
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        const TPlusDBColumn *column = grid->Columns(i);
        if (!column->Visible())
            continue;
        right += column->Width();
        if (column->Width() < grid->horizontalHeader()->fontMetrics().horizontalAdvance(column->Caption()) + 4
            || right > grid->viewport()->width())
            return column->Caption();
    }
    return {};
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
    void titlesOfAReopenedWindow_data() { kivtest::addEngineRows(); }
    void titlesOfAReopenedWindow();
    void importWindowShowsPictures();
    void legendShowsMarks();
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
    void versionsKeepTheirRows_data();
    void versionsKeepTheirRows();
    void inputRefusedDuringImport_data();
    void inputRefusedDuringImport();
    void waitWindowOverTheImportWindow_data() { kivtest::addEngineRows(); }
    void waitWindowOverTheImportWindow();
    void softwareBodiesOfTheFolder_data();
    void softwareBodiesOfTheFolder();
    void databaseFailureShown_data();
    void databaseFailureShown();
    void oversizedFileRefused_data();
    void oversizedFileRefused();
    void statisticsKeepPendingImport_data() { kivtest::addEngineRows(); }
    void statisticsKeepPendingImport();
    void labelsFollowTheirFields_data() { kivtest::addEngineRows(); }
    void labelsFollowTheirFields();
    void softwareImportHidesCounters_data() { kivtest::addEngineRows(); }
    void softwareImportHidesCounters();
    void importResultsAsShown_data();
    void importResultsAsShown();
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
    void pickersOfAnUntypedFile_data();
    void pickersOfAnUntypedFile();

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
    QTest::addColumn<QString>("shown");  // what the file dialog offers: each pattern once, every file
    for (const QString &engine : kivtest::engines()) {
        engineRow(engine, QStringLiteral("xml only")) << false << QStringLiteral("Файлы XML (*.xml)|*.xml")
                                                      << QStringLiteral("Файлы XML (*.xml)");
        engineRow(engine, QStringLiteral("any file")) << true << QStringLiteral("Файлы XML (*.xml)|*.xml|Все файлы (*.*)|*.*")
                                                      << QStringLiteral("Файлы XML (*.xml);;Все файлы (*)");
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

// In English the lists' titles and the bars' captions are the same when the service is
// opened again: a caption translated once is not taken for the translation of another.
void tst_ImportXml::titlesOfAReopenedWindow()
{
    QFETCH(QString, engine);
    Env env(engine, kivtest::TestServer::Install, 9);
    KIV_REQUIRE_SERVER(env.server);
    const auto titles = [&] {
        TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
        QStringList texts;
        for (const TPlusDBGrid *grid : {form->pdbgrApplication, form->pdbgrApplicationVersion})
            for (int i = 0; i < grid->ColumnsCount(); ++i)
                texts << grid->Columns(i)->Caption();
        for (const QToolBar *bar : form->findChildren<QToolBar *>())
            texts << bar->windowTitle();
        env.main.reset();
        return texts;
    };
    const QStringList first = titles();
    QVERIFY2(first.contains(QStringLiteral("Date")), qPrintable(first.join(u',')));
    QCOMPARE(titles(), first);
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

// The legend explains the versions' two marks: each picture, then what it means.
void tst_ImportXml::legendShowsMarks()
{
    Env env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    TfmViewImportXML *form = env.openMain(QStringLiteral("1111111"));
    form->show();
    QStringList texts;
    QList<QImage> pictures;
    for (const QLabel *label : form->laLegend->findChildren<QLabel *>()) {
        if (!label->pixmap().isNull())
            pictures << label->pixmap().toImage();
        else
            texts << label->text();
    }
    QCOMPARE(texts, (QStringList{"ПО/Параметры доступны", "ПО/Параметры недоступны"}));
    QCOMPARE(pictures, (QList<QImage>{ServiceStateImage(true).pixmap(16, 16).toImage(), ServiceStateImage(false).pixmap(16, 16).toImage()}));
}

void tst_ImportXml::parameterFileFilter()
{
    QFETCH(QString, engine);
    QFETCH(bool, anyFile);
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *form = env.openImport();
    form->AnyFileAllowed = anyFile;
    env.dialogs.answerOpenFile(QString());
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.fileRequests().first().filter, filter);
    QCOMPARE(win::Dialogs::qtFilter(filter), shown);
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

void tst_ImportXml::versionsKeepTheirRows_data()
{
    addTextRows("window", {"same window", "new window"});
}

// Two versions of one application whose array and table are described alike, imported
// one after the other into the demo database and saved: each keeps the default rows its
// own file gave, whether the second run was started in the window of the first or in a
// new one, and a template made of each version takes that version's rows.
void tst_ImportXml::versionsKeepTheirRows()
{
    QFETCH(QString, engine);
    QFETCH(QString, window);
    Env env(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(env.server);
    for (const char *file : {"param_rows_100.xml", "param_rows_101.xml"}) {
        TfmImportXML *form = env.import && window == QLatin1String("same window") ? env.import.get() : env.openImport();
        env.scriptParamImport(file);
        form->acImportParamExecute();
        QCOMPARE(env.dialogs.remaining(), 0);
        QVERIFY(form->IsPending());
        form->acSave->trigger();
    }
    const QString ofVersion = QStringLiteral(
        "JOIN &schema.PARAM_VER pv ON pv.PARAMID = %1.PARAMID AND pv.TYPEIFID = %1.TYPEIFID "
        "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = pv.APPLICATIONVERSIONID "
        "JOIN &schema.APPLICATION a ON a.APPID = v.APPID WHERE a.APPNAME = 'Касса Строки' AND v.APPVERSION = :V ");
    const QString arrayRows = QStringLiteral("SELECT r.VAL FROM &schema.ARRAYROW r JOIN &schema.ARRAYROWLINK l "
                                             "ON l.LINKID = r.LINKID ") + ofVersion.arg(QStringLiteral("l"))
        + QStringLiteral("ORDER BY l.ROWNUM_");
    const QString tableRows = QStringLiteral("SELECT tc.STRNO FROM (SELECT PARENTID AS PARAMID, TYPEIFID, STRNO "
                                             "FROM &schema.TABLECELL) tc ") + ofVersion.arg(QStringLiteral("tc"))
        + QStringLiteral("ORDER BY tc.STRNO");
    QCOMPARE(env.committedList(arrayRows, {{"V", "1.00"}}), QStringList({"7", "8"}));
    QCOMPARE(env.committedList(arrayRows, {{"V", "1.01"}}), QStringList({"9"}));
    QCOMPARE(env.committedList(tableRows, {{"V", "1.00"}}), QStringList({"1", "2"}));
    QCOMPARE(env.committedList(tableRows, {{"V", "1.01"}}), QStringList({"1"}));

    for (const auto &[version, rows] : {std::pair{"1.00", QStringList{"7", "8"}}, std::pair{"1.01", QStringList{"9"}}}) {
        const QVariant versionId = env.value(QStringLiteral("SELECT v.APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION v "
                                                            "JOIN &schema.APPLICATION a ON a.APPID = v.APPID "
                                                            "WHERE a.APPNAME = 'Касса Строки' AND v.APPVERSION = :V"),
                                             {{"V", QString::fromLatin1(version)}});
        const QString package = env.server.schema() + QStringLiteral(".PCK_TEMPLATE.");
        const QVariant templateId = db::StoredProc::call(*env.session, package + QStringLiteral("f_InsTemplate"),
            QVariantMap{{"ANAME", QStringLiteral("Шаблон %1").arg(QLatin1String(version))}, {"ADESC", QString()},
                        {"VERID", versionId}});
        db::StoredProc::call(*env.session, package + QStringLiteral("p_InsTemplateBody"),
                             QVariantMap{{"AVERSION", versionId}, {"ATEMPLATE", templateId}});
        env.session->commit();
        QCOMPARE(env.committedList(QStringLiteral("SELECT CELLVALUE FROM &schema.TEMPLATEARRAYROW "
                                                  "WHERE TEMPLATECONFIGID = :T ORDER BY ROWNUMBER"),
                                   {{"T", templateId}}),
                 rows);
        // The values the file gave the table's cells (the captions under "Надпись").
        QCOMPARE(env.committedList(QStringLiteral("SELECT tp.PARAMVALUE FROM &schema.TEMPLATEPARAM tp "
                                                  "JOIN &schema.PARAM p ON p.PARAMID = tp.PARAMID "
                                                  "WHERE tp.TEMPLATECONFIGID = :T AND p.CONFIGID IN (301, 302) "
                                                  "ORDER BY p.CONFIGID"),
                                   {{"T", templateId}}),
                 QString::fromLatin1(version) == QLatin1String("1.00") ? QStringList({"Оплата", "Баланс"})
                                                                       : QStringList({"Оплата"}));
    }
}

void tst_ImportXml::inputRefusedDuringImport_data()
{
    addTextRows("input", {"Ctrl+P in the import window", "Del in the service window",
                          "a click on the version deletion", "the window system closes the service"});
}

// While a parameter file is imported the windows paint but take no input: a shortcut
// would start a second import inside the first, a deletion would commit the half-done
// run, closing the service would free its window under the engine. The input arrives
// while the run lets the windows draw, as the operator's would; the wait window stays
// up, modal.
void tst_ImportXml::inputRefusedDuringImport()
{
    QFETCH(QString, engine);
    QFETCH(QString, input);
    Env env(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(env.server);
    TfmViewImportXML *main = env.openMain(QStringLiteral("1111111"));
    QVERIFY(main->qVersion->recordCount() > 0);
    const qint64 versionsBefore = env.committed(QStringLiteral("SELECT COUNT(*) FROM &schema.APPLICATIONVERSION"));
    const bool inImportWindow = input.startsWith(QLatin1String("Ctrl+P"));
    TfmImportXML *window = nullptr;
    if (inImportWindow) {
        window = env.openImport();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else {
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->pdbgrApplicationVersion->setFocus();
    }
    bool delivered = false;
    bool waitWindowModal = false;
    QTimer::singleShot(0, main, [&] {
        const QWidget *modal = QApplication::activeModalWidget();
        waitWindowModal = modal && modal->isVisible() && modal != window;
        if (inImportWindow) {
            QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        } else if (input.startsWith(QLatin1String("Del"))) {
            QTest::keyClick(main->pdbgrApplicationVersion, Qt::Key_Delete);
        } else if (input.startsWith(QLatin1String("a click"))) {
            const auto *bar = main->findChild<QToolBar *>(QStringLiteral("barData"));
            QTest::mouseClick(bar->widgetForAction(main->acDelVersion), Qt::LeftButton);
        } else {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            QApplication::sendEvent(main, &close);
        }
        delivered = true;
    });
    env.scriptParamImport("param_rows_100.xml");
    if (inImportWindow) {
        window->acImportParam->trigger();
        QVERIFY(window->IsPending());
        window->acSave->trigger();
    } else {
        env.dialogs.runDialog([](QDialog *dialog) {
            auto *import = qobject_cast<TfmImportXML *>(dialog);
            if (!import)
                return int(QDialog::Rejected);
            import->acSave->trigger();
            return int(QDialog::Accepted);
        });
        main->acLoadParam->trigger();
    }
    QVERIFY(delivered);
    QVERIFY(waitWindowModal);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.unexpected(), 0);
    QVERIFY(main->isVisible());
    // One import, saved once; no version was deleted meanwhile.
    QCOMPARE(env.committed(QStringLiteral("SELECT COUNT(*) FROM &schema.APPLICATIONVERSION")), versionsBefore + 1);
    // Once the run is over the windows take input again.
    if (!inImportWindow) {
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->pdbgrApplicationVersion->setFocus();
        env.dialogs.answerMessage(win::DialogAnswer::No, QStringLiteral("Вы уверены"));
        QTest::keyClick(main->pdbgrApplicationVersion, Qt::Key_Delete);
        QCOMPARE(env.dialogs.remaining(), 0);
    }
}

void tst_ImportXml::softwareBodiesOfTheFolder_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("folder");   // of the software file, in a temporary folder
    QTest::addColumn<QString>("change");   // made to the copy of the test files
    QTest::addColumn<QString>("named");    // the body the refusal names, as the file names it
    QTest::addColumn<QString>("refusal");  // the message's end; empty when imported
    const QString outside = QStringLiteral("\" лежит вне папки файла ПО!");
    for (const QString &engine : kivtest::engines()) {
        engineRow(engine, QStringLiteral("as given")) << "soft" << "" << "" << "";
        engineRow(engine, QStringLiteral("link inside the folder")) << "soft" << "link inside" << "" << "";
        engineRow(engine, QStringLiteral("file link out of the folder"))
            << "soft" << "file link out" << "bin/fonts.dat" << outside;
        // The first body of the file is refused.
        engineRow(engine, QStringLiteral("folder link out of the folder"))
            << "soft" << "folder link out" << "bin/Kassa.bin" << outside;
        engineRow(engine, QStringLiteral("wrong size, %1 in the path"))
            << "soft %1 %2" << "grown" << "bin/Fonts.dat" << "\" имеет размер 4100 вместо требуемого 4099!";
    }
}

// A body is read only from inside the software file's folder, whatever links lie on the
// way, and its messages name it as it is.
void tst_ImportXml::softwareBodiesOfTheFolder()
{
    QFETCH(QString, engine);
    QFETCH(QString, folder);
    QFETCH(QString, change);
    QFETCH(QString, named);
    QFETCH(QString, refusal);
    Env env(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(env.server);
    QTemporaryDir dir;
    const QString xml = copySoftware(dir, folder);
    const QString soft = dir.filePath(folder);
    const QString fonts = soft + QStringLiteral("/bin/Fonts.dat");
    QDir().mkpath(dir.filePath(QStringLiteral("outside")));
    if (change == QLatin1String("link inside")) {
        QVERIFY(QFile::rename(fonts, soft + QStringLiteral("/Data/fonts.real")));
        QVERIFY(QFile::link(QStringLiteral("../Data/fonts.real"), fonts));
    } else if (change == QLatin1String("file link out")) {
        QVERIFY(QFile::rename(fonts, dir.filePath(QStringLiteral("outside/Fonts.dat"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/Fonts.dat")), fonts));
    } else if (change == QLatin1String("folder link out")) {
        QVERIFY(QDir().rename(soft + QStringLiteral("/bin"), dir.filePath(QStringLiteral("outside/bin"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/bin")), soft + QStringLiteral("/bin")));
    } else if (change == QLatin1String("grown")) {
        QFile f(fonts);
        QVERIFY(f.open(QIODevice::Append));
        f.write("x");
    }
    const QString builds = QStringLiteral("SELECT COUNT(*) FROM &schema.APPBUILD");
    const qint64 before = env.session->singleValue(builds).toLongLong();
    TfmImportXML *form = env.openImport();
    env.dialogs.answerOpenFile(xml);
    if (refusal.isEmpty()) {
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность"));
        form->acImportSoftExecute();
        QVERIFY(form->IsPending());
        QCOMPARE(env.session->singleValue(builds).toLongLong(), before + 1);
        return;
    }
    try {
        form->acImportSoftExecute();
        QFAIL("the body was read");
    } catch (const EImportMessage &e) {
        QCOMPARE(e.text(), QStringLiteral("Файл \"") + soft + QLatin1Char('/') + named + refusal);
    }
    QVERIFY(!form->IsPending());
    QCOMPARE(env.session->singleValue(builds).toLongLong(), before);
}

void tst_ImportXml::databaseFailureShown_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("databaseText");  // part of what the database says
    // (A lock another session holds is felt on SQLite only after its busy timeout of ten
    // seconds, too long for a test; a lost connection takes the operator's translated texts
    // with it. Both reach the same handling as a table gone.)
    for (const QString &engine : kivtest::engines())
        engineRow(engine, QStringLiteral("table missing")) << "table missing" << "ARRAYROW";
}

// A run the database stops (here: a table gone) tells the operator what the database said, not to check the file; nothing of
// the run stays.
void tst_ImportXml::databaseFailureShown()
{
    QFETCH(QString, engine);
    QFETCH(QString, failure);
    QFETCH(QString, databaseText);
    Env env(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(env.server);
    const qint64 apps = env.committed(s_appCount);
    // The schema's owner changes its tables; the operator's session does not.
    auto other = env.server.connectOwner();
    other->setSchema(env.server.schema());
    if (failure == QLatin1String("table missing")) {
        other->execute(QStringLiteral("ALTER TABLE &schema.ARRAYROW RENAME TO ARRAYROW_GONE"));
        other->commit();
    }
    TfmImportXML *form = env.openImport();
    env.dialogs.answerOpenFile(fixture("param_rows_100.xml"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Ошибка загрузки файла параметров."))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность"));
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    const QString shown = env.dialogs.messages().at(0).text;
    QCOMPARE(env.dialogs.messages().at(0).caption, QStringLiteral("Загрузка файла параметров"));
    QVERIFY2(shown.contains(databaseText, Qt::CaseInsensitive), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Проверьте формат")), qPrintable(shown));
    QVERIFY(!form->IsPending());
    other->rollback();
    QCOMPARE(env.committed(s_appCount), apps);
}

void tst_ImportXml::oversizedFileRefused_data()
{
    addTextRows("file", {"too large", "too many elements"});
}

// A parameter file beyond the documented bounds is refused before it fills the memory:
// one too large is not read at all, one of too many elements is given up while parsed.
void tst_ImportXml::oversizedFileRefused()
{
    QFETCH(QString, engine);
    QFETCH(QString, file);
    Env env(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(env.server);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.xml"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (file == QLatin1String("too large")) {
        // Holes only: the size is what counts.
        QVERIFY(f.resize(XmlDomDocument::MaxFileSize + 1));
    } else {
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><application name=\"Big\" ID=\"1\">");
        const QByteArray empty = QByteArray("<a/>").repeated(100000);
        for (int i = 0; i <= XmlDomDocument::MaxNodes / 100000; ++i)
            f.write(empty);
        f.write("</application>");
    }
    f.close();
    const QString refusal = file == QLatin1String("too large")
        ? QStringLiteral("Файл \"%1\" слишком велик: допускается не более 64 МБ!").arg(name)
        : QStringLiteral("Файл \"%1\" содержит слишком много элементов: допускается не более 1000000!").arg(name);
    TfmImportXML *form = env.openImport();
    env.dialogs.answerOpenFile(name)
        .answerMessage(win::DialogAnswer::Ok, refusal)
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Продолжительность"));
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().at(0).text, refusal);
    QVERIFY(!form->IsPending());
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

void tst_ImportXml::importResultsAsShown_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("language");
    for (const QString &engine : kivtest::engines()) {
        engineRow(engine, QStringLiteral("Russian")) << int(RussianLanguage);
        engineRow(engine, QStringLiteral("English")) << 9;
    }
}

// The results of a parameter file, then of a software file, as the service shows them,
// each saved: the run's timing box titled with the import in the operator's language;
// the counters filled beside the versions after the parameter file; the versions in the
// counters' place after the software file; both windows at the size of one that has
// imported nothing. In one window that offers both imports, a parameter file after a
// software file shows its counters again.
void tst_ImportXml::importResultsAsShown()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    const bool english = language == 9;
    const QString timing = english ? QStringLiteral("Duration") : QStringLiteral("Продолжительность");
    Env env(engine, kivtest::TestServer::Install, language);
    KIV_REQUIRE_SERVER(env.server);
    const auto timingCaption = [&] {
        const QList<win::MessageRequest> shown = env.dialogs.messages();
        return shown.isEmpty() ? QString() : shown.constLast().caption;
    };
    env.seedVersions();
    TfmViewImportXML *main = env.openMain(QStringLiteral("1111111"));
    QSize idle;
    {
        TfmImportXML *empty = env.openImport();
        empty->show();
        QCoreApplication::processEvents();
        idle = empty->size();
        env.import.reset();
    }
    // What a shown window's results look like: the counters' group shown or hidden, the
    // versions' left edge and right edge, the window's size.
    struct Results
    {
        bool counters = false;
        QString modules;
        int versionsLeft = -1;
        int versionsRight = -1;
        int countersLeft = -1;
        int countersRight = -1;
        QSize size;
    };
    const auto look = [](TfmImportXML *import) {
        Results r;
        r.counters = import->pgboxQntElement->isVisible();
        r.modules = import->edQntModule->text();
        r.versionsLeft = import->lboxVersion->x();
        r.versionsRight = import->lboxVersion->geometry().right();
        r.countersLeft = import->pgboxQntElement->x();
        r.countersRight = import->pgboxQntElement->geometry().right();
        r.size = import->size();
        return r;
    };
    Results shown;
    const auto showAndSave = [&](QDialog *dialog) {
        auto *import = qobject_cast<TfmImportXML *>(dialog);
        if (!import)
            return int(QDialog::Rejected);
        import->show();
        QCoreApplication::processEvents();
        shown = look(import);
        import->acSave->trigger();
        return int(QDialog::Accepted);
    };
    env.dialogs.answerOpenFile(fixture("param_terminal.xml")).answerMessage(win::DialogAnswer::Ok, timing).runDialog(showAndSave);
    main->acLoadParam->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(timingCaption(), english ? QStringLiteral("Loading a parameter file") : QStringLiteral("Загрузка файла параметров"));
    QVERIFY(shown.counters);
    QVERIFY(!shown.modules.isEmpty());
    QVERIFY(shown.versionsLeft > shown.countersRight);
    QCOMPARE(shown.size, idle);
    const int versionsRight = shown.versionsRight;

    env.dialogs.answerOpenFile(fixture("soft/soft_terminal.xml")).answerMessage(win::DialogAnswer::Ok, timing).runDialog(showAndSave);
    main->acLoadPO->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(timingCaption(), english ? QStringLiteral("Loading a software file") : QStringLiteral("Загрузка файла ПО"));
    QVERIFY(!shown.counters);
    QCOMPARE(shown.versionsLeft, shown.countersLeft);
    QVERIFY2(shown.versionsRight <= versionsRight && shown.versionsRight >= shown.countersRight,
             qPrintable(QStringLiteral("versions end at %1").arg(shown.versionsRight)));
    QCOMPARE(shown.size, idle);

    // One window, both imports: the software file's layout does not stay.
    TfmImportXML *both = env.openImport();
    both->show();
    QTemporaryDir dir;
    env.dialogs.answerOpenFile(copySoftware(dir, QStringLiteral("soft"))).answerMessage(win::DialogAnswer::Ok, timing);
    both->acImportSoft->trigger();
    QVERIFY(both->IsPending());
    both->acSave->trigger();
    env.dialogs.answerOpenFile(fixture("param_rows_100.xml")).answerMessage(win::DialogAnswer::Ok, timing);
    both->acImportParam->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(both->IsPending());
    const Results again = look(both);
    QVERIFY(again.counters);
    QVERIFY(!again.modules.isEmpty());
    QVERIFY(again.versionsLeft > again.countersRight);
    QCOMPARE(again.versionsRight, versionsRight);
    QCOMPARE(again.size, idle);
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

// The wait window of a parameter import stands over the import window, wherever that is.
void tst_ImportXml::waitWindowOverTheImportWindow()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmImportXML *window = env.openImport();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->move(window->screen()->availableGeometry().topLeft() + QPoint(300, 200));
    QRect waitArea;
    QRect windowArea;
    QTimer::singleShot(0, window, [&] {
        if (const QWidget *wait = QApplication::activeModalWidget(); wait && wait != window)
            waitArea = wait->frameGeometry();
        windowArea = window->frameGeometry();
    });
    env.scriptParamImport();
    window->acImportParam->trigger();
    QVERIFY2(waitArea.isValid(), "no wait window while the file was imported");
    QVERIFY2(windowArea.contains(waitArea.center()), qPrintable(QStringLiteral("wait at %1,%2, window at %3,%4 %5x%6")
                                                                    .arg(waitArea.center().x()).arg(waitArea.center().y())
                                                                    .arg(windowArea.x()).arg(windowArea.y())
                                                                    .arg(windowArea.width()).arg(windowArea.height())));
    QCOMPARE(env.dialogs.remaining(), 0);
}

QTEST_MAIN(tst_ImportXml)
#include "tst_importxml.moc"

void tst_ImportXml::pickersOfAnUntypedFile_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("how");
    for (const QString &engine : kivtest::engines()) {
        for (const char *how : {"Ctrl+Enter, two models marked", "double clicks", "type cancelled",
                                "Ctrl held, none marked, cancelled"})
            engineRow(engine, QLatin1String(how)) << RussianLanguage << QString::fromLatin1(how);
        engineRow(engine, QStringLiteral("English: Ctrl+Enter, two models marked"))
            << 9 << QStringLiteral("Ctrl+Enter, two models marked");
    }
}

// A parameter file naming neither its application type nor its models, imported into
// the demo database: the import asks for the type, then for the models the type allows,
// in the operator's language. A double click without Ctrl, or Ctrl+Enter, on a list
// confirms as OK does; cancelling either picker stops the import with nothing kept.
void tst_ImportXml::pickersOfAnUntypedFile()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QFETCH(QString, how);
    const bool english = language == 9;
    const auto text = [english](const char *ru, const char *en) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ru);
    };
    Env env(engine, kivtest::TestServer::InstallDemo, language);
    KIV_REQUIRE_SERVER(env.server);
    QTemporaryDir dir;
    TfmImportXML *form = env.openImport();

    QStringList listedTypes, listedModels;
    env.dialogs.answerOpenFile(writeUntypedParamFile(dir))
        .answerMessage(win::DialogAnswer::Ok, text("Тип терминального ПО не определен!", "type of terminal software is not defined"));
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *picker = qobject_cast<TfmSelectAppType *>(dialog);
        if (!picker || !showPicker(picker))
            return int(QDialog::Rejected);
        for (picker->qAppType->first(); !picker->qAppType->isEof(); picker->qAppType->next())
            listedTypes << picker->qAppType->value(QStringLiteral("APPTYPENAME")).toString();
        picker->qAppType->first();
        [&] {
            QCOMPARE(picker->windowTitle(), text("Выбор типа терминального ПО", "Choosing the terminal software type"));
            QCOMPARE(picker->OkBtn->text(), text("Продолжить", "Continue"));
            QCOMPARE(picker->CancelBtn->text(), text("Прервать загрузку", "Stop loading"));
            QCOMPARE(picker->grdAppType->Columns(1)->Caption(), text("Название", "Name"));
            QVERIFY(!(picker->windowFlags() & Qt::WindowCloseButtonHint));
            QCOMPARE(picker->grdAppType->contextMenuPolicy(), Qt::NoContextMenu);
            // The navigator under the list, its hints in the status bar.
            QVERIFY(picker->navAppType->isVisible());
            QAbstractButton *next = picker->navAppType->button(TDBNavigator::nbNext);
            QCOMPARE(next->toolTip(), text("На следующую запись", "To the next record"));
            QStatusTipEvent tip(next->statusTip());
            QApplication::sendEvent(next, &tip);
            QCOMPARE(picker->StatusBar->currentMessage(), next->toolTip());
            next->click();
            QTRY_COMPARE(picker->qAppType->value(QStringLiteral("APPTYPEID")).toInt(), 2);
        }();
        picker->qAppType->first();
        if (how.startsWith(QLatin1String("Ctrl+Enter")))
            QTest::keyClick(picker->grdAppType, Qt::Key_Return, Qt::ControlModifier);
        else if (how.startsWith(QLatin1String("type cancelled")))
            picker->CancelBtn->click();
        else
            doubleClickRow(picker->grdAppType, 0, false);
        return picker->result();
    });
    if (how == QLatin1String("type cancelled")) {
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Тип терминального ПО не определен!"));
    } else {
        env.dialogs.answerMessage(win::DialogAnswer::Ok, text("Модели терминалов не определены!", "Terminal models are not defined"));
        env.dialogs.runDialog([&](QDialog *dialog) {
            auto *picker = qobject_cast<TfmSelectTerminalTypes *>(dialog);
            if (!picker || !showPicker(picker))
                return int(QDialog::Rejected);
            TOraQuery *list = picker->qTerminalTypes;
            for (list->first(); !list->isEof(); list->next())
                listedModels << list->value(QStringLiteral("TERMINALTYPENAME")).toString();
            [&] {
                QCOMPARE(picker->windowTitle(), text("Выбор моделей терминалов", "Choosing terminal models"));
                QCOMPARE(picker->grdTerminalTypes->Columns(0)->Caption(), text("Выбрать", "Choose"));
                QCOMPARE(picker->grdTerminalTypes->Columns(1)->Caption(), text("Название модели терминала", "Terminal model name"));
                QVERIFY(picker->DBNavigator3->isVisible());
                QVERIFY(picker->actSelectAll->isVisible());
                // It opens wide enough for its title and its columns.
                QVERIFY2(titleLacks(picker) <= 0, qPrintable(QStringLiteral("%1 px").arg(picker->width())));
                QCOMPARE(cutColumn(picker->grdTerminalTypes), QString());
            }();
            if (how.startsWith(QLatin1String("Ctrl+Enter"))) {
                // Marked last to first, by Space and by a click in the mark column: the
                // choice still comes in list order.
                list->setRecNo(4);
                QTest::keyClick(picker->grdTerminalTypes, Qt::Key_Space);
                const QRect mark = picker->grdTerminalTypes->visualRect(picker->grdTerminalTypes->model()->index(1, 0));
                QTest::mouseClick(picker->grdTerminalTypes->viewport(), Qt::LeftButton, {}, mark.center());
                // Each row's mark column shows that model's own mark: the unmarked rows alike,
                // a marked row that is not the current one otherwise.
                const auto markCell = [&](int row) {
                    TPlusDBGrid *grid = picker->grdTerminalTypes;
                    return grid->viewport()->grab(grid->visualRect(grid->model()->index(row, 0))).toImage();
                };
                [&] {
                    QCOMPARE(list->recNo(), 2);
                    QCOMPARE(markCell(0), markCell(2));
                    QVERIFY(markCell(3) != markCell(0));
                }();
                QTest::keyClick(picker->grdTerminalTypes, Qt::Key_Enter, Qt::ControlModifier);
            } else if (how == QLatin1String("double clicks")) {
                doubleClickRow(picker->grdTerminalTypes, 2, false);
            } else {
                doubleClickRow(picker->grdTerminalTypes, 2, true);
                [&] { QVERIFY(picker->isVisible()); }();
                // OK without a mark keeps the picker open.
                picker->OkBtn->click();
                [&] { QVERIFY(picker->isVisible()); }();
                picker->CancelBtn->click();
            }
            return picker->result();
        });
        if (how.startsWith(QLatin1String("Ctrl held"))) {
            env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Не отмечены записи"))
                .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Модели терминалов не определены!"));
        }
    }
    // The run's timing, whether it ended well or not.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, text("Продолжительность", "Duration"));
    form->acImportParamExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.unexpected(), 0);
    QCOMPARE(listedTypes, (QStringList{QStringLiteral("Платёжный терминал"), QStringLiteral("Файловые операции")}));

    const QString untyped = QStringLiteral("SELECT %1 FROM &schema.APPLICATION WHERE APPNAME = 'Untyped'");
    if (how.contains(QLatin1String("cancelled"))) {
        QVERIFY(!form->IsPending());
        QCOMPARE(env.session->singleValue(untyped.arg(QStringLiteral("COUNT(*)"))).toInt(), 0);
        return;
    }
    // Only the models type 1 allows, by platform and model.
    QCOMPARE(listedModels, (QStringList{QStringLiteral("Меридиан М10"), QStringLiteral("Меридиан М20"),
                                        QStringLiteral("KIV-T7"), QStringLiteral("KIV-T8")}));
    QVERIFY(form->IsPending());
    QCOMPARE(env.session->singleValue(untyped.arg(QStringLiteral("APPTYPEID"))).toInt(), 1);
    QStringList linked;
    env.session->forEachRow(QStringLiteral("SELECT DISTINCT vt.TERMINALTYPEID FROM &schema.VERSION_TERMINALTYPE vt "
                                           "JOIN &schema.APPLICATIONVERSION v ON v.APPLICATIONVERSIONID = vt.APPLICATIONVERSIONID "
                                           "JOIN &schema.APPLICATION a ON a.APPID = v.APPID WHERE a.APPNAME = 'Untyped' ORDER BY 1"),
                            {}, [&](const QVariantList &row) { linked << row.value(0).toString(); });
    // Marked: М20 (121) and KIV-T8 (3); double clicked with nothing marked: KIV-T7 (2).
    const QStringList expected = how.startsWith(QLatin1String("Ctrl+Enter")) ? QStringList{"3", "121"} : QStringList{"2"};
    QCOMPARE(linked, expected);
}
