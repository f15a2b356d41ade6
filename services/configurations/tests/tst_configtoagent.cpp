// From the configurations window to the terminals, on the demo database of both engines:
// two configurations of the demo application, each with terminals of two platforms,
// byte orders and models, are cached by the window's commands and one body is edited in
// its editor; then the load server program, run from the program folder, serves a
// download agent (through the client proxy over HTTP) each terminal's parameter document
// and software list. Each must name its own terminal, carry the edited value (no stale
// cached document) and write the text's accents as the terminals' escape sequences of
// the load server's locale.
//
// Demo data used: configuration 100 of version 1.01 (111) with terminals 10001 (LINUX-ARM,
// little-endian, KIV-T7) and 10002 (BIG-ENDIAN, KIV-T8), template 500, build 170, the
// string parameter 164 (configuration id 102, 15 characters) and terminal 1 (KIV-T7).
// Configuration 100's parameters all lie in the pool "Флаги", so its document carries them.

#include "uConfigBodyEdit.h"
#include "uConfiguration.h"

#include "configfixture.h"

#include "agentcredentials.h"
#include "agentcycle.h"
#include "agentserver.h"
#include "inspector.h"
#include "inspectorrow.h"
#include "kivtaskproxy.h"
#include "loadserveroptions.h"
#include "agentdocument.h"
#include "loadserverprocess.h"
#include "registry.h"
#include "schemainstaller.h"
#include "uTreeItems.h"
#include "bodytree.h"

#include "uOraQuery.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>



namespace {

const QString s_app = QStringLiteral("Касса Меридиан");
constexpr int s_string = 164;      // the demo's string parameter, 15 characters
constexpr int s_stringConfig = 102; // its id in the documents
// A terminal of the second configuration on the big-endian model.
constexpr int s_newTerminal = 7;

struct Env : ConfigEnv
{
    using ConfigEnv::ConfigEnv;
    ~Env() { form.reset(); }

    QVariant call(const QString &routine, const QVariantMap &args) const
    {
        return db::StoredProc::call(*session, server.schema() + QLatin1Char('.') + routine, args);
    }
    void addTerminal(int config, int terminal) const
    {
        call(QStringLiteral("pck_Config.f_SetTerminalGroup"),
             {{QStringLiteral("AConfigId"), config}, {QStringLiteral("ATerminalId"), QString::number(terminal)},
              {QStringLiteral("ATerninalGroupId"), -1}});
    }
    // A configuration of template 500 with build 170, loading parameters and software,
    // made by the routines the configuration dialog calls, with terminal 1 (KIV-T7) and
    // a new big-endian KIV-T8.
    int secondConfiguration() const
    {
        execAsAdmin(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TPIDENT, TTID, TTIDENT, TERMINALTYPEID, "
                            "SERIALNUMBER, TERMINALDESC, ISACTIVE) VALUES (%1, 4, 'BIG-ENDIAN', 8, 'KIV-T8', 3, 'T8-000107', "
                            "'Вторая касса', 1)")
                 .arg(s_newTerminal));
        const int config = create(500);
        call(QStringLiteral("pck_TerminalConfig.p_InsConfigBuildLink"),
             {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("ABUILD"), 170}, {QStringLiteral("AVER"), 111}});
        addTerminal(config, 1);
        addTerminal(config, s_newTerminal);
        call(QStringLiteral("pck_TerminalConfig.p_UpdConfig"),
             {{QStringLiteral("ACONFIG"), config}, {QStringLiteral("ATERM"), QVariant()},
              {QStringLiteral("ADESC"), QStringLiteral("Вторая группа")}, {QStringLiteral("ALOADMODE"), 3},
              {QStringLiteral("AFULLLOAD"), 1}});
        session->commit();
        return config;
    }
    TfmConfiguration *openList()
    {
        form.reset(CreateForm<TfmConfiguration>(nullptr, server.schema(), session.get(), QStringLiteral("1111111111")));
        form->show();
        return form.get();
    }

    std::unique_ptr<TfmConfiguration> form;
};

// Types a value into the row of a parameter of the editor's first section and saves.
void editAndSave(TfmConfigBodyEdit *editor, int param, const QString &text)
{
    editor->SelectNode(BodyTree::findNode(editor->tvTree, 150, tikSection));
    Inspector *inspector = editor->dxinspArea;
    InspectorRow *row = nullptr;
    for (int i = 0; i < inspector->rowCount() && !row; ++i)
        if (!inspector->row(i)->isCategory() && inspector->row(i)->tag() == param && !editor->IsTemplateRow(inspector->row(i)))
            row = inspector->row(i);
    QVERIFY(row);
    inspector->topLevelItem(inspector->indexOf(row))->setText(1, text);
    QApplication::setActiveWindow(editor);
    editor->tvTree->setFocus();
    editor->OkBtn->click();
    QVERIFY(editor->Saved);
}

// What an agent of the terminal gets over HTTP: its parameter document and software list.
struct Fetched
{
    QByteArray parameters;
    QByteArray software;
};

Fetched fetch(const QUrl &url, int terminal, const QString &credential, const QString &appVer, QStringList &problems)
{
    AgentOptions options;
    options.regId = QString::number(terminal);
    options.appName = s_app;
    options.appVer = appVer;
    com::KivTaskProxy proxy(url, credential);
    const AgentReport report = runAgentCycle(proxy, options);
    problems = report.problems;
    Fetched got;
    for (const AgentTask &task : report.tasks)
        (task.type == 1 ? got.parameters : got.software) = task.document;
    return got;
}

// Points the registry at the test's database and writes the load server's settings (the
// test's login, any free port, working folders in programDir rather than beside the
// shared program, whose other runs empty theirs) into registryDir.
void prepareLoadServer(const ConfigEnv &env, const QString &registryDir, const QString &programDir)
{
    kivtest::taskEnvironment(env.server, programDir);
    LoadServerSettings settings;
    settings.dbUser = env.server.adminUser();
    settings.dbPassword = env.server.adminPassword();
    settings.port = 0;
    settings.workFolder = programDir;
    settings.write(QDir(registryDir).filePath(QStringLiteral("KivLoadServer.secret")));
}

struct Expected
{
    int terminal;
    const char *byteOrder;
    const char *platform;
    const char *model;
};

} // namespace

class tst_ConfigToAgent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void cleanup()
    {
        win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString());
        win::setProgramFolder(QString());
    }
    void eachTerminalItsOwnDocuments_data();
    void eachTerminalItsOwnDocuments();
};

void tst_ConfigToAgent::eachTerminalItsOwnDocuments_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":western locale")))
            << engine << QStringLiteral("en_US.UTF-8") << QStringLiteral("Été") << QStringLiteral("E\\\\xB0te\\\\xB0");
        QTest::newRow(qPrintable(engine + QStringLiteral(":russian locale")))
            << engine << QStringLiteral("ru_RU.UTF-8") << QStringLiteral("Ёлка") << QStringLiteral("E\\\\xB6лка");
    }
}

void tst_ConfigToAgent::eachTerminalItsOwnDocuments()
{
    QFETCH(QString, engine);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QTemporaryDir programDir;
    QTemporaryDir registryDir;
    win::setProgramFolder(programDir.path());
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int second = env.secondConfiguration();

    // Both groups are cached by the window's command, then configuration 100's body is
    // edited: its cached documents are outdated.
    TfmConfiguration *form = env.openList();
    for (int config : {100, second}) {
        QVERIFY(form->LocateConfig(config));
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Кэширование группы терминалов прошло успешно"));
        form->acGroupCacheAdd->trigger();
        QCOMPARE(env.dialogs.remaining(), 0);
    }
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE CACHESTATE = 1")).toInt(), 4);
    QVERIFY(form->LocateConfig(100));
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TfmConfigBodyEdit *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        editAndSave(editor, s_string, typed);
        return int(QDialog::Accepted);
    });
    form->acEditBody->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Whatever the window does next, the edit and its marks are the database's.
    env.session->rollback();

    QHash<int, QByteArray> cached;
    for (int terminal : {1, s_newTerminal})
        cached.insert(terminal, env.value(QStringLiteral("SELECT CACHEBLOB FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C "
                                                         "AND TERMINALID = :T"),
                                          {{QStringLiteral("C"), second}, {QStringLiteral("T"), terminal}})
                                    .toByteArray());
    env.session->rollback();

    // Each terminal's agent has its own credential, issued before the server starts.
    QHash<int, QString> credentials;
    const auto admin = env.server.connectAdmin();
    for (int terminal : {10001, 10002, 1, s_newTerminal})
        credentials.insert(terminal, AgentCredentials::issue(*admin, terminal));
    prepareLoadServer(env, registryDir.path(), programDir.path());
    kivtest::LoadServerProcess loadServer(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"), registryDir.path(), locale);
    const QUrl url = loadServer.waitListening();
    QVERIFY(url.isValid());

    const Expected expected[] = {
        {10001, "Little_Endian", "value=2,ident=LINUX-ARM", "value=7,ident=KIV-T7"},
        {10002, "Big_Endian", "value=4,ident=BIG-ENDIAN", "value=8,ident=KIV-T8"},
        {1, "Little_Endian", "value=2,ident=LINUX-ARM", "value=7,ident=KIV-T7"},
        {s_newTerminal, "Big_Endian", "value=4,ident=BIG-ENDIAN", "value=8,ident=KIV-T8"},
    };
    for (const Expected &e : expected) {
        const QString terminal = QString::number(e.terminal);
        QStringList problems;
        const Fetched got = fetch(url, e.terminal, credentials.value(e.terminal), QStringLiteral("1.01"), problems);
        QVERIFY2(problems.isEmpty(), qPrintable(terminal + QStringLiteral(": ") + problems.join(QLatin1Char('\n'))));
        const QByteArray &parameters = got.parameters;
        const QByteArray &software = got.software;
        const kivtest::AgentDocument doc(parameters);
        const kivtest::AgentDocument list(software);
        QVERIFY2(doc.isValid() && list.isValid(), qPrintable(terminal));
        QCOMPARE(doc.attributes("platform"), QStringLiteral("byte_ordering=%1").arg(QLatin1String(e.byteOrder)));
        QVERIFY2(list.attributes("file_list").endsWith(QStringLiteral(",terminal=") + terminal), qPrintable(terminal));
        QCOMPARE(list.attributes("platform"), QLatin1String(e.platform));
        QCOMPARE(list.attributes("model"), QLatin1String(e.model));
        if (e.terminal >= 10001) {
            // Configuration 100 was edited after caching: its documents are exported afresh.
            QCOMPARE(doc.parameterValue(s_stringConfig), sent);
        } else {
            // The second configuration's documents are still current: the cached ones.
            QCOMPARE(parameters, cached.value(e.terminal));
        }
    }
}

QTEST_MAIN(tst_ConfigToAgent)
#include "tst_configtoagent.moc"
