// From the import to the terminal: the import's parameter file and software file go
// into a schema, a configuration is made of what they left, and a download agent gets
// over HTTP a parameter document with those parameters and the software files' bodies
// as they were on disk, on both engines.

#include "agentcycle.h"
#include "agentserver.h"
#include "crc32.h"
#include "kivtaskproxy.h"
#include "registry.h"
#include "schemainstaller.h"
#include "query.h"
#include "session.h"
#include "testserver.h"
#include "uImportDbRoutines.h"
#include "uImportErrors.h"
#include "quietoperator.h"
#include "uImportXML.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Both tests give the agent this name, so it has to match the application in the imported files as
// well as the one in the demo database.
const QString AppName = QStringLiteral("Касса Меридиан");
// configure() stores this number as the terminal, and the agent later reports under it; the two
// must agree.
constexpr int Terminal = 4711;
constexpr int Config = 1;

QString fixture(const QString &name)
{
    // KIV_SOURCE_DIR is joined to the path at compile time, so the build must define it as a
    // string literal.
    return QStringLiteral(KIV_SOURCE_DIR "/src/ImportXML/tests/fixtures/") + name;
}

// The QtTest macros return from this function alone, so the caller has to ask whether the test has
// failed. Nothing is committed here until both files are in.
void importFixtures(db::Session &s)
{
    TImportDbRoutines routines(s);
    QuietOperator op;
    {
        // The block ends the first importer before the second begins; the routines and the
        // operator are shared by both.
        TImportXML params(routines, op);
        QVERIFY2(params.ImportParamFile(fixture(QStringLiteral("param_terminal.xml"))), qPrintable(op.errors.join('\n')));
    }
    // The software import can report trouble in two ways, by returning false or by throwing
    // EImportError. Catching the exception here puts its text into the test's result.
    try {
        TImportXML soft(routines, op);
        QVERIFY(soft.ImportSoftFile(fixture(QStringLiteral("soft/soft_terminal.xml"))));
    } catch (const EImportError &e) {
        QFAIL(qPrintable(e.text()));
    }
    s.commit();
}

qint64 id(db::Session &s, const QString &sql, const QVariantMap &params = {})
{
    // A value that is null or not a number becomes 0.
    return s.singleValue(sql, params).toLongLong();
}

// A configuration of version 1.01 and its build for one terminal of a model the
// parameter file named: every plain parameter whose type is a base type or derives
// from one, except texts (the export maps their letters), with its default value,
// every file of the build.
void configure(db::Session &s)
{
    const qint64 version = id(s, QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION "
                                                "WHERE APPVERSION = '1.01'"));
    // There is no WHERE, so this counts on the imported build being the only one in the schema.
    const qint64 build = id(s, QStringLiteral("SELECT APPBUILDID FROM &schema.APPBUILD"));
    // The version may allow several models; MIN settles on one, the same at every run.
    const qint64 model = id(s, QStringLiteral("SELECT MIN(TERMINALTYPEID) FROM &schema.VERSION_TERMINALTYPE "
                                              "WHERE APPLICATIONVERSIONID = :V"), {{QStringLiteral("V"), version}});
    // One map serves all the statements below, though each uses only some of the names.
    const QVariantMap v{{QStringLiteral("V"), version}, {QStringLiteral("B"), build}, {QStringLiteral("M"), model},
                        {QStringLiteral("T"), Terminal}, {QStringLiteral("C"), Config}};
    // Platform and type are copied from the model's own row, so the terminal cannot disagree with
    // its model.
    s.execute(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TTID, TERMINALTYPEID) "
                             "SELECT :T, TERMINALPLATFORMID, TTID, TERMINALTYPEID FROM &schema.TERMINALTYPE "
                             "WHERE TERMINALTYPEID = :M"), v);
    s.execute(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                             "APPBUILDID, LOADMODE) VALUES (:C, 1, :V, :B, 3)"), v);
    s.execute(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID) VALUES (:C, :T)"), v);
    s.execute(QStringLiteral("INSERT INTO &schema.CONFIGMODULE (TERMINALCONFIGID, MODULEID) "
                             "SELECT :C, MODULEID FROM &schema.MODULE_VER WHERE APPLICATIONVERSIONID = :V"), v);
    // pt is the parameter's own type and b its base: pt itself if its kind is BASE, otherwise its
    // parent. Just one step is followed, so a type whose parent is not a base type drops out
    // through b.TYPEKIND. A PARENTID of NULL and one of -1 both count as no parent. The default
    // DEFVAL becomes the configured value.
    s.execute(QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                             "TYPIFICATIONCLASS, BASETYPE, LENGTHVALUE, PARAMVALUE) "
                             "SELECT :C, p.MODULEID, p.PARAMID, p.CONFIGID, 'PARAM', b.TYPENAME, t.LENVAL, t.DEFVAL "
                             "FROM &schema.PARAM p JOIN &schema.PARAM_VER pv ON pv.PARAMID = p.PARAMID "
                             "JOIN &schema.TYPEIF t ON t.TYPEIFID = pv.TYPEIFID "
                             "JOIN &schema.PARAMTYPE pt ON pt.TYPEID = t.TYPEID "
                             "JOIN &schema.PARAMTYPE b ON b.TYPEID = CASE WHEN pt.TYPEKIND = 'BASE' THEN pt.TYPEID "
                             "ELSE pt.PARENTTYPEID END "
                             "WHERE pv.APPLICATIONVERSIONID = :V AND p.PARAMKIND = 'P' AND COALESCE(p.PARENTID, -1) = -1 "
                             "AND p.INARRAY = 0 AND b.TYPEKIND = 'BASE' AND b.TYPENAME <> 'STRING'"), v);
    s.execute(QStringLiteral("INSERT INTO &schema.CONFIGFILE (TERMINALCONFIGID, FILEID) SELECT :C, FILEID "
                             "FROM &schema.BUILDFILE_VER WHERE APPBUILDID = :B AND APPLICATIONVERSIONID = :V"), v);
    // The agent is served over other connections, which see these rows only once they are
    // committed.
    s.commit();
}

// "ID=value" of every parameter of a parameter document, in document order.
QStringList parameterValues(const QByteArray &document)
{
    QStringList out;
    // Latin-1 gives one character per byte and cannot fail. Tags, numbers and IDs are ASCII and
    // come out right; text values in other letters would not, but configure() leaves texts out.
    const QString text = QString::fromLatin1(document);
    // The length element is optional, and \s* passes over the indentation. A parameter 5001 of
    // type UINT32 with the value 42 gives "5001=42". Matching stops at the end of the value, so
    // elements after it do no harm.
    static const QRegularExpression parameter(
        QStringLiteral("<parameter ID=\"(\\d+)\">\\s*<type>[^<]*</type>\\s*(?:<length>[^<]*</length>\\s*)?<value>([^<]*)</value>"));
    for (auto it = parameter.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out << m.captured(1) + QLatin1Char('=') + m.captured(2);
    }
    return out;
}

// Builds the same "ID=value" form from the table, so that the two lists can be compared directly.
QStringList configuredValues(db::Session &s)
{
    QStringList out;
    db::Query q(&s);
    q.setSql(QStringLiteral("SELECT PARAMID_CONFIG, PARAMVALUE FROM &schema.CONFIGPARAM ORDER BY PARAMID_CONFIG"));
    q.open();
    for (q.first(); !q.isEof(); q.next())
        out << q.value(QStringLiteral("PARAMID_CONFIG")).toString() + QLatin1Char('=')
                   + q.value(QStringLiteral("PARAMVALUE")).toString();
    return out;
}

QByteArray diskBody(const QString &relativePath)
{
    QFile f(fixture(relativePath));
    // An unreadable file gives an empty body, which the caller rejects before comparing anything
    // with it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Both tests take the same path: install a schema, start the agent server on it, let
// runAgentCycle() fetch the tasks through the proxy, then examine the report. The first fills the
// schema from the import files, the second uses the demo data.
class tst_ImportToAgent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    // Runs after every test, failed ones included. The store folder is set for the whole process
    // and would otherwise still name a temporary folder that is gone.
    void cleanup() { win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString()); }
    void importedConfigurationReachesAgent_data() { kivtest::addEngineRows(); }
    void importedConfigurationReachesAgent();
    void demoConfigurationReachesAgent_data() { kivtest::addEngineRows(); }
    void demoConfigurationReachesAgent();
};

void tst_ImportToAgent::importedConfigurationReachesAgent()
{
    QFETCH(QString, engine);
    // Declared before the server objects and so destroyed after them: the folders last as long as
    // anything that works in them.
    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    QTemporaryDir outDir;
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto admin = server.connectAdmin();
    importFixtures(*admin);
    // A failed check inside importFixtures() ended that function but not this one.
    if (QTest::currentTestFailed())
        return;
    configure(*admin);
    const QStringList configured = configuredValues(*admin);
    // Guards the comparison at the end, which two empty lists would pass.
    QVERIFY2(configured.size() >= 3, qPrintable(configured.join(QLatin1Char(' '))));

    kivtest::AgentServer objects(server, exeDir.path());

    AgentOptions options;
    options.regId = QString::number(Terminal);
    options.appName = AppName;
    options.appVer = QStringLiteral("1.01");
    // The last check of this test looks for the same 3 in TASKSTATE of both tasks.
    options.status = 3;
    options.outFolder = outDir.path();
    com::KivTaskProxy proxy(objects.url(), objects.issue(Terminal));
    const AgentReport report = runAgentCycle(proxy, options);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QLatin1Char('\n'))));
    QCOMPARE(report.tasks.size(), 2);

    // The software task is expected first and the parameter task second; type 2 is the software
    // here and type 1 the parameters.
    const AgentTask &soft = report.tasks.at(0);
    QCOMPARE(soft.type, 2);
    // Only the files the software file marks for remote loading, with the bodies the
    // import read from disk.
    QCOMPARE(soft.files.size(), 2);
    const QStringList expected{QStringLiteral("soft/bin/Kassa.bin"), QStringLiteral("soft/bin/Fonts.dat")};
    for (int i = 0; i < expected.size(); ++i) {
        const QByteArray disk = diskBody(expected.at(i));
        QVERIFY(!disk.isEmpty());
        // The checksum is computed afresh from the file on disk, so this tests the value that came
        // through the import and the database, apart from the body itself.
        QCOMPARE(soft.files.at(i).expectedCrc, rtl::Crc32::textOf(disk));
        // The agent's file name is made of the task's number and the file's name, so equal names
        // in two tasks do not collide.
        QFile got(QDir(outDir.path()).filePath(QStringLiteral("task_%1_%2").arg(soft.id).arg(soft.files.at(i).name)));
        QVERIFY2(got.open(QIODevice::ReadOnly), qPrintable(got.fileName()));
        QCOMPARE(got.readAll(), disk);
    }

    const AgentTask &params = report.tasks.at(1);
    QCOMPARE(params.type, 1);
    QVERIFY(params.document.contains("<application name="));
    QVERIFY(params.document.contains("<value>1.01</value>"));
    // The document has its own order and the table is read by number. Sorting both as texts makes
    // them comparable, and a missing, extra or repeated parameter still shows.
    QStringList written = parameterValues(params.document);
    written.sort();
    QStringList wanted = configured;
    wanted.sort();
    QCOMPARE(written, wanted);
    // Read through the administrator's connection, so the state of both tasks must have reached
    // the database and not just the agent's report.
    QCOMPARE(admin->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.KIVTASK WHERE TASKSTATE = 3")).toInt(), 2);
}

// The demo database serves its demo terminal: a parameter document of the demo
// version with its pool header, and the demo build's bodies, each as the list says.
void tst_ImportToAgent::demoConfigurationReachesAgent()
{
    QFETCH(QString, engine);
    QTemporaryDir registryDir;
    QTemporaryDir exeDir;
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, registryDir.path());
    // InstallDemo brings the application, the configuration and terminal 10001 with it, so there
    // is no import and no configure() here.
    kivtest::TestServer server(engine, kivtest::TestServer::InstallDemo);
    KIV_REQUIRE_SERVER(server);
    kivtest::AgentServer objects(server, exeDir.path());

    AgentOptions options;
    options.regId = QStringLiteral("10001");
    options.appName = AppName;
    options.appVer = QStringLiteral("1.01");
    com::KivTaskProxy proxy(objects.url(), objects.issue(10001));
    const AgentReport report = runAgentCycle(proxy, options);
    QVERIFY2(report.problems.isEmpty(), qPrintable(report.problems.join(QLatin1Char('\n'))));
    QCOMPARE(report.tasks.size(), 2);
    QCOMPARE(report.tasks.at(0).files.size(), 2);
    // Two telling pieces of the document are enough here: the pool header and one parameter value
    // of the demo data.
    QVERIFY(report.tasks.at(1).document.contains("<pool_header ID=\"7\">"));
    QVERIFY(report.tasks.at(1).document.contains("<value>19200</value>"));
}

QTEST_GUILESS_MAIN(tst_ImportToAgent)
#include "tst_importtoagent.moc"
