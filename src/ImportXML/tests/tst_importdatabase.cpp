#include <QtTest/QtTest>

#include "paramdbserver.h"
#include "quietoperator.h"
#include "uImportDbRoutines.h"
#include "uImportErrors.h"
#include "uImportXML.h"
#include "xmldomdocument.h"

#include "crc32.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

// The fixtures imported into real schemas on both engines, through the
// database packages of the parameter model.

namespace {

const QStringList kTables{"APPLICATION", "APPLICATIONVERSION", "VERSION_TERMINALTYPE", "PARAMTYPE", "PARAMTYPE_VER",
                          "ITEM", "ITEM_VER", "DEFINITION", "DEFINEELEMENT", "DEFINITION_ELEMENT", "MODULE",
                          "MODULE_VER", "POOLHEADER", "POOL_VER", "PARAMSECTION", "SECTION_VER", "PARAM", "TYPEIF",
                          "PARAM_VER", "REFPARAM", "REFPARAM_VER", "ARRAYHEAD", "ARRAYPOOL", "ARRAYROWLINK",
                          "ARRAYROW", "TABLEHEAD", "TABLECELL", "APPBUILD", "APPBUILD_VER", "APPBUILD_TT",
                          "BUILDSECTION", "BUILDSECTION_VER", "BUILDPARAM", "BUILDPARAM_VER", "FILEGROUP",
                          "FILEGROUP_VER", "BUILDFILE", "BUILDFILE_VER", "FILEBODY", "APPTYPE_TERMINALTYPE",
                          "TERMINALTYPE"};

QMap<QString, qint64> snapshot(db::Session &s)
{
    QMap<QString, qint64> counts;
    for (const QString &t : kTables)
        counts[t] = s.singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.") + t).toLongLong();
    return counts;
}

QString fixture(const QString &name)
{
    return QStringLiteral(KIV_CURRENT_SOURCE_DIR "/fixtures/") + name;
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &fi : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + '/' + fi.fileName();
        if (fi.isDir() ? !copyTree(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

// A template of the given version, for the file operations to go into.
void addTemplate(db::Session &s, int id, int version)
{
    s.execute("INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) "
              "VALUES (:ID, :N, :V)",
              {{"ID", id}, {"N", QStringLiteral("Template %1").arg(id)}, {"V", version}});
}

// Imports a parameter file on the session: what the operator was told when it failed,
// else nothing.
QString importParamFile(db::Session &s, const QString &path)
{
    TImportDbRoutines routines(s);
    QuietOperator op;
    TImportXML run(routines, op);
    return run.ImportParamFile(path) ? QString() : op.errors.join(u'\n');
}

} // namespace

class tst_ImportDatabase : public QObject
{
    Q_OBJECT

private slots:
    void paramFileTwice_data();
    void paramFileTwice();
    void softFileTwice_data();
    void softFileTwice();
    void badBodyKeepsNothing_data();
    void badBodyKeepsNothing();
    void fileOperations_data();
    void fileOperations();
    void demoData_data();
    void demoData();
    void demoFilesOfANewVersion_data() { paramFileTwice_data(); }
    void demoFilesOfANewVersion();
    void everyVersionOfARange_data() { paramFileTwice_data(); }
    void everyVersionOfARange();
};

void tst_ImportDatabase::paramFileTwice_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

void tst_ImportDatabase::paramFileTwice()
{
    QFETCH(QString, engine);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    db::Session &s = server.session();
    TImportDbRoutines routines(s);
    QuietOperator op;
    {
        TImportXML engineRun(routines, op);
        QVERIFY2(engineRun.ImportParamFile(fixture("param_terminal.xml")), qPrintable(op.errors.join('\n')));
        QCOMPARE(engineRun.Versions().size(), 2);
    }
    s.commit();
    const auto first = snapshot(s);
    QCOMPARE(first["APPLICATIONVERSION"], 2);
    QCOMPARE(first["PARAM_VER"], 2 * first["PARAM"] - 1);  // the timeout parameter belongs to 1.01 only
    QCOMPARE(first["TABLECELL"], 4 + 1 + 6);
    QCOMPARE(first["ITEM_VER"], 2 + 2 + 1);
    QCOMPARE(first["VERSION_TERMINALTYPE"], 6);
    QCOMPARE(first["REFPARAM"], 1);
    QVERIFY(s.singleValue("SELECT TARGETPARAMID FROM &schema.REFPARAM").toLongLong() > 0);
    // A parameter typed by the application's own enumeration, another by a base type.
    QCOMPARE(s.singleValue("SELECT t.TYPEID FROM &schema.TYPEIF t JOIN &schema.PARAM p ON p.PARAMID = t.PARAMID "
                           "WHERE p.CONFIGID = 100").toLongLong(),
             s.singleValue("SELECT TYPEID FROM &schema.PARAMTYPE WHERE TYPENAME = 'CONNECTION_KIND'").toLongLong());
    QCOMPARE(s.singleValue("SELECT t.TYPEID FROM &schema.TYPEIF t JOIN &schema.PARAM p ON p.PARAMID = t.PARAMID "
                           "WHERE p.CONFIGID = 102").toLongLong(), 7);
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.APPTYPE_TERMINALTYPE WHERE APPLICATIONTYPEID = 1").toInt(), 3);
    QCOMPARE(s.singleValue("SELECT APPVERSION FROM &schema.APPLICATIONVERSION ORDER BY APPVERSION DESC").toString(),
             QStringLiteral("1.01"));

    TImportXML again(routines, op);
    QVERIFY(!again.ImportParamFile(fixture("param_terminal.xml")));
    QCOMPARE(op.errors.last(), QStringLiteral("Версия 1.00 приложения \"Касса Меридиан\" уже загружена!"));
    QCOMPARE(snapshot(s), first);
    QCOMPARE(snapshot(*server.connectOther()), first);
}

void tst_ImportDatabase::softFileTwice_data()
{
    paramFileTwice_data();
}

void tst_ImportDatabase::softFileTwice()
{
    QFETCH(QString, engine);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    db::Session &s = server.session();
    TImportDbRoutines routines(s);
    QuietOperator op;
    const auto before = snapshot(s);
    {
        TImportXML run(routines, op);
        try {
            QVERIFY(run.ImportSoftFile(fixture("soft/soft_terminal.xml")));
        } catch (const EImportError &e) {
            QFAIL(qPrintable(e.text()));
        }
    }
    s.commit();
    const auto first = snapshot(s);
    QCOMPARE(first["APPBUILD"], 1);
    QCOMPARE(first["APPBUILD_VER"], 1);
    QCOMPARE(first["APPBUILD_TT"], 2);
    QCOMPARE(first["FILEBODY"], 4);
    QCOMPARE(first["BUILDFILE_VER"], 4);
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.BUILDFILE_VER WHERE BODYID IS NULL").toInt(), 0);
    QCOMPARE(s.singleValue("SELECT SYNCH FROM &schema.FILEGROUP_VER g JOIN &schema.FILEGROUP f ON f.GROUPID = g.GROUPID "
                           "WHERE f.CONFIGID = 1").toString(), QStringLiteral("1"));
    const QByteArray body = s.singleValue("SELECT BODY FROM &schema.FILEBODY WHERE BODYSIZE = 65536").toByteArray();
    QFile disk(fixture("soft/bin/Kassa.bin"));
    QVERIFY(disk.open(QIODevice::ReadOnly));
    QCOMPARE(body, disk.readAll());
    QVERIFY(first != before);

    TImportXML again(routines, op);
    try {
        again.ImportSoftFile(fixture("soft/soft_terminal.xml"));
        QFAIL("the same build was loaded twice");
    } catch (const EImportMessage &e) {
        QCOMPARE(e.text(), QStringLiteral("Данный релиз ПО загружен с другой версией приложения!"));
    }
    s.rollback();
    QCOMPARE(snapshot(s), first);
}

void tst_ImportDatabase::badBodyKeepsNothing_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("corrupt");  // the body file rewritten
    QTest::addColumn<QString>("message");
    for (const char *e : {"sqlite", "postgres"}) {
        QTest::addRow("%s:size", e) << e << "bin/Fonts.dat" << "имеет размер 4100 вместо требуемого 4099!";
        QTest::addRow("%s:crc", e) << e << "Data/Logo.BMP" << "имеет CRC32";
    }
}

void tst_ImportDatabase::badBodyKeepsNothing()
{
    QFETCH(QString, engine);
    QFETCH(QString, corrupt);
    QFETCH(QString, message);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    QTemporaryDir dir;
    QVERIFY(copyTree(fixture("soft"), dir.path()));
    {
        QFile f(dir.filePath(corrupt));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (corrupt.endsWith(".dat"))
            bytes.append('x');
        else
            bytes[10] = char(bytes[10] ^ 0x55);
        f.seek(0);
        f.write(bytes);
    }
    db::Session &s = server.session();
    const auto before = snapshot(s);
    TImportDbRoutines routines(s);
    QuietOperator op;
    TImportXML run(routines, op);
    try {
        run.ImportSoftFile(dir.filePath("soft_terminal.xml"));
        QFAIL("a bad body was accepted");
    } catch (const EImportMessage &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        QVERIFY(e.text().startsWith(QStringLiteral("Файл \"") + dir.path()));
    }
    s.rollback();
    QCOMPARE(snapshot(s), before);
}

void tst_ImportDatabase::fileOperations_data()
{
    paramFileTwice_data();
}

void tst_ImportDatabase::fileOperations()
{
    QFETCH(QString, engine);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    db::Session &s = server.session();
    TImportDbRoutines routines(s);
    QuietOperator op;
    {
        TImportXML run(routines, op);
        QVERIFY(run.ImportParamFile(fixture("param_terminal.xml")));
    }
    const int version = s.singleValue("SELECT APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION "
                                      "WHERE APPVERSION = '1.00'").toInt();
    addTemplate(s, 5, version);
    addTemplate(s, 6, version);
    for (int pass = 1; pass <= 2; ++pass) {
        TImportXML run(routines, op);
        run.XMLWork().loadFile(fixture("fileops_packer.xml"));
        try {
            QVERIFY(run.ImportParamFile(QString(), true, 5, version));
        } catch (const EImportError &e) {
            QFAIL(qPrintable(e.text()));
        }
        QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = 5").toInt(),
                 20 * pass);
        QCOMPARE(s.singleValue("SELECT COUNT(DISTINCT ROWNUMBER) FROM &schema.TEMPLATEFILEOPERATION").toInt(), 4 * pass);
    }
    // The command collection is defined once, under module 11 of "Kalvoro".
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.PARAM p JOIN &schema.MODULE m ON m.MODULEID = p.MODULEID "
                           "JOIN &schema.APPLICATION a ON a.APPID = m.APPID WHERE a.APPNAME = 'Kalvoro' "
                           "AND a.APPTYPEID = 2 AND m.MODULECONFIGID = 11").toInt(), 6);
    QCOMPARE(s.singleValue("SELECT PARAMNAME FROM &schema.PARAM WHERE PARAMKIND = 'A' AND CONFIGID = 1").toString(),
             QStringLiteral("Collection of parameters"));
    QCOMPARE(s.singleValue("SELECT PARAMVALUE FROM &schema.TEMPLATEFILEOPERATION "
                           "WHERE ROWNUMBER = 2 AND PARAMCONFIGID = 305").toString(),
             QStringLiteral("4B4956"));
    // The first packet carries no data: its value is stored, empty.
    const QVariant empty = s.singleValue("SELECT PARAMVALUE FROM &schema.TEMPLATEFILEOPERATION "
                                         "WHERE TEMPLATECONFIGID = 5 AND ROWNUMBER = 1 AND PARAMCONFIGID = 305");
    QVERIFY(!empty.isNull());
    QCOMPARE(empty.toString(), QString());
    // Every cell is filed under the FTP module, and another template's rows start at 1.
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.TEMPLATEFILEOPERATION t JOIN &schema.MODULE m "
                           "ON m.MODULEID = t.MODULEID WHERE m.MODULECONFIGID = 11").toInt(), 40);
    TImportXML other(routines, op);
    other.XMLWork().loadFile(fixture("fileops_packer.xml"));
    QVERIFY(other.ImportParamFile(QString(), true, 6, version));
    QCOMPARE(s.singleValue("SELECT MIN(ROWNUMBER) FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = 6").toInt(), 1);
    QCOMPARE(s.singleValue("SELECT MAX(ROWNUMBER) FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = 6").toInt(), 4);

    // Rows of a template that does not exist are refused, and the error reaches the caller.
    TImportXML unknown(routines, op);
    unknown.XMLWork().loadFile(fixture("fileops_packer.xml"));
    bool refused = false;
    try {
        unknown.ImportParamFile(QString(), true, 7, version);
    } catch (const std::exception &e) {
        // The import's own errors and the database's both derive from std::exception.
        refused = true;
        QVERIFY(*e.what());
    }
    QVERIFY(refused);
}

void tst_ImportDatabase::demoData_data()
{
    paramFileTwice_data();
}

// The demo data is what importing the test files leaves: the same files are
// refused as loaded, and every body matches its size and CRC-32.
void tst_ImportDatabase::demoData()
{
    QFETCH(QString, engine);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    try {
        server.runFile(QStringLiteral("demo/0014_param_model.sql"));
    } catch (const db::Error &e) {
        QFAIL(e.what());
    }
    db::Session &s = server.session();
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.V_APPBUILD").toInt(), 1);
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.V_ITEM WHERE APPLICATIONVERSIONID = 111").toInt(), 2);
    for (int id : {176, 177}) {
        const QByteArray body = s.singleValue("SELECT BODY FROM &schema.FILEBODY WHERE BODYID = :ID", {{"ID", id}}).toByteArray();
        QCOMPARE(body.size(), s.singleValue("SELECT BODYSIZE FROM &schema.FILEBODY WHERE BODYID = :ID", {{"ID", id}}).toInt());
        QCOMPARE(rtl::Crc32::textOf(body),
                 s.singleValue("SELECT CRC32 FROM &schema.FILEBODY WHERE BODYID = :ID", {{"ID", id}}).toString());
    }
    TImportDbRoutines routines(s);
    QuietOperator op;
    TImportXML param(routines, op);
    QVERIFY(!param.ImportParamFile(fixture("param_terminal.xml")));
    QCOMPARE(op.errors.last(), QStringLiteral("Версия 1.00 приложения \"Касса Меридиан\" уже загружена!"));
    TImportXML soft(routines, op);
    QVERIFY_THROWS_EXCEPTION(EImportMessage, soft.ImportSoftFile(fixture("soft/soft_terminal.xml")));
    s.rollback();
}

// The demo's files of the program folder are of a version the demo data lacks, for the
// models of the demo terminals; the import finds the version's conversion array, the top
// array with a column of the terminal-identifier type, as the demo versions have theirs.
void tst_ImportDatabase::demoFilesOfANewVersion()
{
    QFETCH(QString, engine);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    try {
        for (const char *file : {"demo/0014_param_model.sql", "demo/0103_terminal_groups.sql"})
            server.runFile(QLatin1String(file));
    } catch (const db::Error &e) {
        QFAIL(e.what());
    }
    db::Session &s = server.session();
    const QString demoFiles = QStringLiteral(KIV_SOURCE_DIR "/database/demo/files/");
    TImportDbRoutines routines(s);
    QuietOperator op;
    {
        TImportXML param(routines, op);
        QVERIFY2(param.ImportParamFile(demoFiles + "param_meridian_102.xml"), qPrintable(op.errors.join('\n')));
    }
    try {
        TImportXML soft(routines, op);
        QVERIFY(soft.ImportSoftFile(demoFiles + "soft/soft_meridian_102.xml"));
    } catch (const EImportError &e) {
        QFAIL(qPrintable(e.text()));
    }
    s.commit();

    const qint64 version = s.singleValue("SELECT APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION "
                                         "WHERE APPID = 100 AND APPVERSION = '1.02'").toLongLong();
    QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.VERSION_TERMINALTYPE v JOIN &schema.TERMINALTYPE t "
                           "ON t.TERMINALTYPEID = v.TERMINALTYPEID WHERE v.APPLICATIONVERSIONID = :V AND t.TTID IN (7, 8)",
                           {{"V", version}}).toInt(),
             2);
    const auto paramNamed = [&](const char *name) {
        return s.singleValue("SELECT p.PARAMID FROM &schema.PARAM p JOIN &schema.PARAM_VER pv ON pv.PARAMID = p.PARAMID "
                             "WHERE pv.APPLICATIONVERSIONID = :V AND p.PARAMNAME = :N",
                             {{"V", version}, {"N", QString::fromUtf8(name)}}).toLongLong();
    };
    const auto call = [&](const char *routine, const char *arg, qint64 value) {
        return db::StoredProc::call(s, s.schema() + QLatin1Char('.') + QLatin1String(routine), QVariantMap{{QLatin1String(arg), value}})
            .toLongLong();
    };
    QCOMPARE(call("pck_Config.f_GetConvArrayId", "AppVersionId", version), paramNamed("Группы терминалов"));
    QCOMPARE(call("pck_Config.f_GetKivTermIDPapamId", "AVersion", version), paramNamed("Терминал"));
    for (qint64 demoVersion : {110, 111}) {
        QCOMPARE(call("pck_Config.f_GetConvArrayId", "AppVersionId", demoVersion), qint64(961));
        QCOMPARE(call("pck_Config.f_GetKivTermIDPapamId", "AVersion", demoVersion), qint64(964));
    }
    s.rollback();
}

// A file of a range of versions gives each of them what a file of that version alone
// would: its types with their definitions, lengths and limits, its terminal-group array
// and its loaded mark, the first version as the last.
void tst_ImportDatabase::everyVersionOfARange()
{
    QFETCH(QString, engine);
    ParamDbServer server(engine);
    QVERIFY2(server.isReady(), qPrintable(server.failure()));
    db::Session &s = server.session();
    QCOMPARE(importParamFile(s, fixture("param_range.xml")), QString());
    s.commit();

    const auto call = [&](const char *routine, const char *arg, qint64 value) {
        return db::StoredProc::call(s, s.schema() + QLatin1Char('.') + QLatin1String(routine),
                                    QVariantMap{{QLatin1String(arg), value}})
            .toLongLong();
    };
    const auto paramNamed = [&](const char *name) {
        return s.singleValue("SELECT PARAMID FROM &schema.PARAM WHERE PARAMNAME = :N", {{"N", QString::fromUtf8(name)}})
            .toLongLong();
    };
    // What a version holds of each type, in one text to compare versions by.
    const auto typesOf = [&](qint64 version) {
        QStringList types;
        db::Query q(&s);
        q.setSql("SELECT t.TYPENAME, (SELECT p.TYPENAME FROM &schema.PARAMTYPE p WHERE p.TYPEID = tv.PARENTTYPEID), tv.LENVAL, tv.MINVAL, tv.MAXVAL, "
                 "(SELECT COUNT(*) FROM &schema.DEFINITION_ELEMENT d WHERE d.DEFINEID = tv.DEFINEID) AS RULES "
                 "FROM &schema.PARAMTYPE_VER tv JOIN &schema.PARAMTYPE t ON t.TYPEID = tv.TYPEID "
                 "WHERE tv.APPLICATIONVERSIONID = :V ORDER BY t.TYPENAME");
        q.paramByName("V").setValue(version);
        for (q.open(); !q.isEof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.field(i)->asString();
            types << row.join(u'/');
        }
        return types;
    };
    const QString versionOf = QStringLiteral(
        "SELECT v.APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION v JOIN &schema.APPLICATION a ON a.APPID = v.APPID "
        "WHERE a.APPNAME = :A AND v.APPVERSION = :V");
    const QStringList lastTypes = typesOf(s.singleValue(versionOf, {{"A", QStringLiteral("Касса Рубеж")}, {"V", "1.04"}})
                                              .toLongLong());
    QCOMPARE(lastTypes, (QStringList{"CONNECTION_KIND/UINT8/1/0/1/0", "PORT_SPEED/UINT32/4/9600/19200/2", "TERMLIST/UINT32/4///0"}));
    for (const char *text : {"1.03", "1.04"}) {
        const qint64 version = s.singleValue(versionOf, {{"A", QStringLiteral("Касса Рубеж")}, {"V", text}}).toLongLong();
        QVERIFY2(version > 0, text);
        QCOMPARE(typesOf(version), lastTypes);
        QCOMPARE(call("pck_Type.geTTERMLISTID", "AVersionId", version),
                 s.singleValue("SELECT TYPEID FROM &schema.PARAMTYPE WHERE TYPENAME = 'TERMLIST'").toLongLong());
        QCOMPARE(call("pck_Config.f_GetConvArrayId", "AppVersionId", version), paramNamed("Группы терминалов"));
        QCOMPARE(call("pck_Config.f_GetKivTermIDPapamId", "AVersion", version), paramNamed("Терминал"));
        QCOMPARE(s.singleValue("SELECT PARAMSLOADED FROM &schema.APPLICATIONVERSION WHERE APPLICATIONVERSIONID = :V",
                               {{"V", version}}).toInt(), 1);
        QCOMPARE(s.singleValue("SELECT COUNT(*) FROM &schema.ITEM_VER WHERE APPLICATIONVERSIONID = :V", {{"V", version}})
                     .toInt(), 2);
    }
}

QTEST_MAIN(tst_ImportDatabase)
#include "tst_importdatabase.moc"
