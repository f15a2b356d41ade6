#include <QtTest/QtTest>

#include "importfakes.h"
#include "uImportSoft.h"
#include "uImportXML.h"
#include "xmldomdocument.h"

#include <QtCore/QTemporaryDir>

// The engine's reading of the files, checked against a database that records
// every routine call. The same files against real schemas: tst_importdatabase.

namespace {

const QString kLoadError = QStringLiteral("Загрузка файла параметров|Ошибка загрузки файла параметров.\r\n"
                                          "Проверьте формат загружаемого файла.");

QByteArray app(const QByteArray &inner, const QByteArray &attrs = "name=\"App\" ID=\"5\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application " + attrs + ">" + inner + "</application>";
}

const QByteArray kPlatforms = "<platforms><platform value=\"1\"><model value=\"2\"/></platform></platforms>";
const QByteArray kVersion = "<version><value>1.00</value></version>";

QByteArray module(const QByteArray &sectionBody)
{
    return kVersion + kPlatforms + "<config><module ID=\"1\" name=\"M\"><section name=\"S\" index=\"1\">"
        + sectionBody + "</section></module></config>";
}

QString fixture(const char *name)
{
    return QStringLiteral(KIV_CURRENT_SOURCE_DIR "/fixtures/") + QLatin1String(name);
}

} // namespace

class tst_ImportEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void paramRefused_data();
    void paramRefused();
    void databaseMessageIsNoFormat();
    void versionsOuterModelsInner();
    void closingSteps();
    void pickersAsked();
    void definitionElements();
    void itemVersions();
    void sectionsAndOrders();
    void arrayFlagsOverride();
    void nestedArrayRows();
    void generatedTable();
    void fixtureCounters();

    void softRefused_data();
    void softRefused();
    void bodyLocation_data();
    void bodyLocation();
    void storedBodyReused();
    void groupSynch();
    void buildVersionSubset();

    void fileOperations();
    void fileOperationsLoadedArray();

private:
    bool runParam(const QByteArray &xml);
    void writeFile(const QString &rel, const QByteArray &bytes);
    QString softFile(const QByteArray &builds, const QByteArray &version = kVersion);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingDb> m_db;
    std::unique_ptr<ScriptedOperator> m_op;
    std::unique_ptr<TImportXML> m_engine;
};

void tst_ImportEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<RecordingDb>();
    m_op = std::make_unique<ScriptedOperator>();
    m_engine = std::make_unique<TImportXML>(*m_db, *m_op);
}

void tst_ImportEngine::cleanup()
{
    m_engine.reset();
}

void tst_ImportEngine::writeFile(const QString &rel, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

bool tst_ImportEngine::runParam(const QByteArray &xml)
{
    writeFile("param.xml", xml);
    return m_engine->ImportParamFile(m_dir->filePath("param.xml"));
}

void tst_ImportEngine::paramRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("failing");   // routine answering with a failure or special value
    QTest::addColumn<QString>("message");   // empty: the general load error
    const QString notParam = QStringLiteral("Этот файл не является файлом параметров приложения!\n\rЗагрузка прекращена!");
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><config/>") << QString()
                                << QStringLiteral("Ошибочен формат файла %1!");
    QTest::newRow("software file") << app(kVersion + "<builds/>") << QString() << notParam;
    QTest::newRow("unknown type") << app(module(""), "name=\"App\" ID=\"9\"") << "pck_Type.f_AppClassExists"
                                  << QStringLiteral("Неверный тип терминального ПО (<Application ID=\"9\">: 9 - неподдерживаемое значение)!");
    QTest::newRow("version loaded") << app("<version><value>1.05a</value></version>" + kPlatforms)
                                    << "pck_Config.f_InsAppVer"
                                    << QStringLiteral("Версия 1.05a приложения \"App\" уже загружена!");
    QTest::newRow("bit index 8") << app(module("<parameter name=\"P\" ID=\"1\"><target pool_ID=\"1\" index=\"0\" bit_index=\"8\"/></parameter>"))
                                 << QString() << QStringLiteral("Ошибочно значение атрибута bit_index = 8!");
    QTest::newRow("bit index -1") << app(module("<parameter name=\"P\" ID=\"1\"><target pool_ID=\"1\" index=\"0\" bit_index=\"-1\"/></parameter>"))
                                  << QString() << QStringLiteral("Ошибочно значение атрибута bit_index = -1!");
    QTest::newRow("empty definition") << app(module("<parameter name=\"P\" ID=\"1\"><definition><accept/></definition></parameter>"))
                                      << QString() << QStringLiteral("Открыт тэг \"definition\", должен быть хоть один вложенный тэг!");
    QTest::newRow("foreign pool header") << app(kVersion + kPlatforms + "<config><module ID=\"1\" name=\"M\"><pool_headers><pool/></pool_headers></module></config>")
                                         << QString() << QStringLiteral("Открыт тэг \"pool_headers\", но вложенный тэг не \"pool_header\", а \"pool\"!");
    QTest::newRow("module refused by the database") << app(module("")) << "pck_Config.f_InsModule" << QStringLiteral("ORA-20001: bad module");
    QTest::newRow("foreign platform tag") << app(kVersion + "<platforms><model value=\"1\"/></platforms>") << QString() << QString();
    QTest::newRow("foreign model tag") << app(kVersion + "<platforms><platform value=\"1\"><modell/></platform></platforms>") << QString() << QString();
    QTest::newRow("no version") << app(kPlatforms) << QString() << QString();
    QTest::newRow("version with an item") << app("<version><item>1</item></version>" + kPlatforms) << QString() << QString();
    QTest::newRow("config id not a number") << app(module("<parameter name=\"P\" ID=\"x1\"/>")) << QString() << QString();
    QTest::newRow("broken document") << QByteArray("<application name=\"A\">") << QString() << QString();
}

void tst_ImportEngine::paramRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, failing);
    QFETCH(QString, message);
    if (failing == QLatin1String("pck_Type.f_AppClassExists"))
        m_db->answer(failing, [](const RecordedCall &) { return QVariantMap{{"RESULT", 0}}; });
    else if (failing == QLatin1String("pck_Config.f_InsAppVer"))
        m_db->answer(failing, [](const RecordedCall &) { return QVariantMap{{"RESULT", 3}, {"AEXISTOUT", 1}}; });
    else if (!failing.isEmpty())
        m_db->fail(failing, message);

    QVERIFY(!runParam(xml));
    QCOMPARE(m_op->errors.size(), 1);
    if (message.isEmpty()) {
        QCOMPARE(m_op->errors.first(), kLoadError);
    } else {
        QCOMPARE(m_op->errors.first(), message.contains("%1") ? message.arg(m_dir->filePath("param.xml")) : message);
        QCOMPARE(m_db->rollbacks, 1);
    }
    QVERIFY(!m_op->waitOpen);
    QCOMPARE(m_op->timings.size(), 1);
    QVERIFY(m_db->callsOf("terminal_binding_pack.bind_term_types_to_software").isEmpty());
}

void tst_ImportEngine::databaseMessageIsNoFormat()
{
    m_db->fail("pck_Config.p_InsParam", "Параметр версии %s приложения %s: %d%n%x");
    QVERIFY(!runParam(app("<version><value>1.05a</value></version>" + kPlatforms
                          + "<config><module ID=\"1\" name=\"M\"><section name=\"S\" index=\"1\">"
                            "<parameter name=\"P\" ID=\"1\"/></section></module></config>")));
    QCOMPARE(m_op->errors, QStringList{QStringLiteral("Параметр версии 1.05a приложения App: %d%n%x")});
}

void tst_ImportEngine::versionsOuterModelsInner()
{
    QVERIFY(runParam(app("<version><value>1.00</value><value>2.00</value></version>"
                         "<platforms><platform value=\"1\"><model value=\"2\"/><model value=\"3\"/></platform></platforms>")));
    QList<RecordedCall> versions = m_db->callsOf("pck_Config.f_InsAppVer");
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions[1].arg("AVER").toString(), QStringLiteral("2.00"));
    const QList<RecordedCall> defines = m_db->callsOf("pck_Terminal.f_DefineTT");
    QCOMPARE(defines.size(), 4);
    QCOMPARE(defines[1].arg("AMODEL").toInt(), 3);
    const QList<RecordedCall> links = m_db->callsOf("pck_Config.p_InsLinkVerTT");
    QCOMPARE(links.size(), 4);
    const QVariant v1 = links[0].arg("AVER"), v2 = links[2].arg("AVER");
    QVERIFY(v1 != v2);
    QCOMPARE(links[1].arg("AVER"), v1);
    QCOMPARE(links[3].arg("AVER"), v2);
}

void tst_ImportEngine::closingSteps()
{
    QVERIFY(runParam(app(module("<parameter name=\"P\" ID=\"1\"/>"))));
    const QStringList all = m_db->routines();
    QCOMPARE(all.mid(all.size() - 4),
             (QStringList{"pck_Config.p_FillArray", "pck_Config.p_RestoreRefParams", "pck_config.p_ChangeParam",
                          "terminal_binding_pack.bind_term_types_to_software"}));
    QCOMPARE(m_db->callsOf("pck_Config.p_FillArray").first().arg("AVER"),
             m_db->callsOf("pck_Config.f_InsAppVer").last().out.value("RESULT"));
    QCOMPARE(m_op->timings.size(), 1);
    QVERIFY(m_op->timings.first().contains(QStringLiteral("Продолжительность: ")));
    QCOMPARE(m_db->rollbacks, 0);
}

void tst_ImportEngine::pickersAsked()
{
    m_op->appTypeAnswer = 4;
    m_op->modelsAnswer = TArrTT{{3, 30}, {3, 31}};
    QVERIFY(runParam(app(kVersion, "name=\"App\"")));
    QCOMPARE(m_op->asked, (QStringList{"appType", "models:4"}));
    QCOMPARE(m_db->callsOf("pck_Config.f_InsApp").first().arg("ATYPE").toInt(), 4);
    const QList<RecordedCall> defines = m_db->callsOf("pck_Terminal.f_DefineTT");
    QCOMPARE(defines.size(), 2);
    QCOMPARE(defines[1].arg("APLATFORM").toInt(), 3);
    QCOMPARE(defines[1].arg("AMODEL").toInt(), 31);
    QVERIFY(m_db->callsOf("pck_Type.f_AppClassExists").isEmpty());

    init();
    m_op->appTypeAnswer = 4;
    QVERIFY(!runParam(app(kVersion, "name=\"App\"")));
    QCOMPARE(m_op->errors, QStringList{QStringLiteral("Модели терминалов не определены!")});

    init();
    QVERIFY(!runParam(app(kVersion, "name=\"App\"")));
    QCOMPARE(m_op->errors, QStringList{QStringLiteral("Тип терминального ПО не определен!")});
}

void tst_ImportEngine::definitionElements()
{
    QVERIFY(runParam(app(module("<parameter name=\"P\" ID=\"1\"><definition>"
                                "<accept><range><min>1</min><max>5</max></range><range><min>7</min><max>9</max></range></accept>"
                                "<notation><value>0</value><image>нет</image></notation></definition></parameter>"))));
    const QList<RecordedCall> elements = m_db->callsOf("pck_Config.f_InsDefineElement");
    QCOMPARE(elements.size(), 3);
    QCOMPARE(elements[1].arg("ACLMNF").toString(), QStringLiteral("7"));
    QCOMPARE(elements[2].arg("AACTION").toString(), QStringLiteral("NOTAT"));
    QCOMPARE(elements[2].arg("ACLMNS").toString(), QStringLiteral("нет"));
    QCOMPARE(m_db->callsOf("pck_Config.f_InsDefinition").size(), 1);
    const QList<RecordedCall> after = m_db->callsOf("pck_Config.p_InsDefineAfter");
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.first().arg("ADEFINE"), m_db->callsOf("pck_Config.f_InsDefinition").first().out.value("RESULT"));
    QCOMPARE(after.last().arg("AELEMENT"), elements.last().out.value("RESULT"));
    QCOMPARE(m_db->callsOf("pck_Config.p_InsParam").first().arg("ADEFINE"), after.first().arg("ADEFINE"));
}

void tst_ImportEngine::itemVersions()
{
    QVERIFY(runParam(app("<version><value>1.00</value><value>1.01</value></version>" + kPlatforms
                         + "<typedefs><enums><enum name=\"E\"><type>UINT8</type>"
                           "<item name=\"a\" index=\"0\"><value>0</value></item>"
                           "<item name=\"b\" index=\"1\"><value>1</value><version><value>1.01</value><value>3.00</value></version></item>"
                           "</enum></enums><references><x/></references></typedefs>")));
    const QList<RecordedCall> versions = m_db->callsOf("pck_Config.f_InsAppVer");
    const QList<RecordedCall> links = m_db->callsOf("pck_Config.p_InsLinkVerItem");
    QCOMPARE(links[1].arg("AVER"), versions[1].out.value("RESULT"));
    QCOMPARE(links.size(), 3);
    QCOMPARE(links[0].arg("AITEM"), links[1].arg("AITEM"));
    QVERIFY(links[2].arg("AITEM") != links[0].arg("AITEM"));
    QCOMPARE(links[2].arg("AVER"), links[1].arg("AVER"));  // only 1.01, the second imported version
}

void tst_ImportEngine::sectionsAndOrders()
{
    QVERIFY(runParam(app(module("<parameter name=\"P\" ID=\"1\"/>"
                                "<array><array_element_struct name=\"A\" ID=\"2\"/></array>"
                                "<table name=\"T\" ID=\"3\"><colnum><min>1</min><max>1</max></colnum>"
                                "<strnum><min>1</min><max>1</max></strnum><title/><data/></table>"
                                "<section name=\"Inner\" index=\"2\" old_name=\"Old\"/>"))));
    const QList<RecordedCall> sections = m_db->callsOf("pck_Config.f_InsSection");
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections[0].arg("AOLDNAME").toString(), QStringLiteral("S"));
    QCOMPARE(sections[1].arg("AOLDNAME").toString(), QStringLiteral("Old"));
    QCOMPARE(sections[1].arg("AORDER").toInt(), 2);
    QCOMPARE(m_db->callsOf("pck_Config.p_InsParam").first().arg("AORDER").toInt(), 1);
    QCOMPARE(m_db->callsOf("pck_Config.p_InsArrayStruct").first().arg("AORDER").toInt(), 2);
    QCOMPARE(m_db->callsOf("pck_Config.p_InsTable").first().arg("AORDER").toInt(), 3);
    const TImportCounters c = m_engine->Counters();
    QCOMPARE((QList<int>{c.Modules, c.Sections, c.Params, c.Arrays, c.Tables}), (QList<int>{1, 2, 1, 1, 1}));
}

void tst_ImportEngine::arrayFlagsOverride()
{
    QVERIFY(runParam(app(module("<array><array_element_struct name=\"A\" ID=\"2\" hidden=\"1\">"
                                "<parameter name=\"P\" ID=\"3\" template=\"FALSE\"><target_array pool_ID=\"4\" inc_index=\"0\"/></parameter>"
                                "<array_element_struct name=\"N\" ID=\"5\"/></array_element_struct></array>"))));
    const RecordedCall param = m_db->callsOf("pck_Config.p_InsParam").first();
    QCOMPARE(param.arg("ATEMPL").toInt(), 1);
    QCOMPARE(param.arg("AHIDE").toInt(), 1);
    QCOMPARE(param.arg("AINARRAY").toInt(), 1);
    const QList<RecordedCall> structs = m_db->callsOf("pck_Config.p_InsArrayStruct");
    QCOMPARE(structs[1].arg("AHIDE").toInt(), 1);
    const QList<RecordedCall> heads = m_db->callsOf("pck_Config.p_InsArrayHead");
    QCOMPARE(heads.size(), 2);
    QCOMPARE(heads[0].arg("APOOLID").toInt(), 4);
    QCOMPARE(heads[0].arg("AISINCINDEX").toInt(), 0);
    QVERIFY(!heads[0].arg("AISINCINDEX").isNull());
    QCOMPARE(heads[1].arg("APARENT"), structs[0].out.value("APARAMOUT"));
    QCOMPARE(heads[1].arg("ACHILD"), structs[1].out.value("APARAMOUT"));
    QCOMPARE(heads[1].arg("ATYPIF"), structs[0].out.value("ATYPIFOUT"));
}

void tst_ImportEngine::nestedArrayRows()
{
    QVERIFY(runParam(app(module("<array><array_element_struct name=\"A\" ID=\"2\"/>"
                                "<array_element_data ID=\"2\" index=\"4\">"
                                "<array_element_data ID=\"7\" index=\"0\"><parameter ID=\"8\"><value>x</value></parameter></array_element_data>"
                                "</array_element_data></array>"))));
    const QList<RecordedCall> rows = m_db->callsOf("pck_Config.p_InsArrayRow");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].arg("AVAL").toString(), QStringLiteral("x"));
    QCOMPARE(rows[0].arg("APARAM").toInt(), 8);
    QVERIFY(rows[1].arg("AVAL").isNull());
    QCOMPARE(rows[1].arg("APARAM").toInt(), 7);
    QCOMPARE(rows[1].arg("AROWNUM").toInt(), 4);
    const QList<RecordedCall> ids = m_db->callsOf("pck_Config.f_ParamConfigIDToID");
    QVERIFY(ids[0].arg("APARENT").isNull());
    QVERIFY(!ids[1].arg("APARENT").isNull());
}

void tst_ImportEngine::generatedTable()
{
    QVERIFY(runParam(app(module("<table name=\"T\" ID=\"100\" data_auto=\"1\"><colnum><min>2</min><max>3</max></colnum>"
                                "<strnum><min>1</min><max>2</max></strnum><target pool_ID=\"7\" first_index=\"10\"/>"
                                "<title><head name=\"A\" column=\"1\"><value>5</value><target pool_ID=\"7\"/></head>"
                                "<head name=\"B\" column=\"2\" hidden=\"1\"/><head name=\"C\" column=\"3\"/></title></table>"))));
    const QList<RecordedCall> params = m_db->callsOf("pck_Config.p_InsParam");
    QCOMPARE(params.size(), 6);
    QList<int> configs;
    QStringList pools;
    for (const auto &p : params)
        configs << p.arg("ACONFIG").toInt();
    QCOMPARE(configs, (QList<int>{101, 102, 103, 104, 105, 106}));
    QCOMPARE(params[0].arg("AACTUALVAL").toString(), QStringLiteral("5"));
    QCOMPARE(params[3].arg("AACTUALVAL").toString(), QStringLiteral("5"));
    QCOMPARE(params[0].arg("APOOLIND").toString(), QStringLiteral("10"));
    QCOMPARE(params[3].arg("APOOLIND").toString(), QStringLiteral("11"));
    QVERIFY(params[1].arg("APOOLID").isNull());
    QCOMPARE(params[1].arg("AHIDE").toInt(), 1);
    QCOMPARE(params[2].arg("AHIDE").toInt(), 0);
    const QList<RecordedCall> cells = m_db->callsOf("pck_Config.p_InsTableCell");
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cells[5].arg("ACOLNO").toInt(), 3);
    QCOMPARE(cells[5].arg("ASTRNO").toInt(), 2);
    QCOMPARE(cells[5].arg("APADD").toString(), QString());
}

void tst_ImportEngine::fixtureCounters()
{
    QVERIFY(m_engine->ImportParamFile(fixture("param_terminal.xml")));
    QCOMPARE(m_engine->AppName(), QStringLiteral("Касса Меридиан"));
    QCOMPARE(m_engine->Versions().size(), 2);
    const TImportCounters c = m_engine->Counters();
    // Parameters: 4 plain in sections (the reference is not counted), 3 in the
    // arrays, 4 written cells, 6 generated cells.
    QCOMPARE((QList<int>{c.Modules, c.Sections, c.Params, c.Arrays, c.Tables}), (QList<int>{1, 3, 17, 2, 3}));
    QCOMPARE(m_db->callsOf("pck_Config.p_InsLinkVerTT").size(), 6);
    QCOMPARE(m_db->callsOf("pck_Config.f_InsRefParam").size(), 1);
    // The cell holding a nested table passes the outer table's versions on.
    const QList<RecordedCall> tables = m_db->callsOf("pck_Config.p_InsTable");
    QCOMPARE(tables[1].arg("AINTABLE").toInt(), 1);
    QCOMPARE(tables[1].arg("APARENT"), tables[0].out.value("APARAMOUT"));
    const QList<RecordedCall> cells = m_db->callsOf("pck_Config.p_InsTableCell");
    QCOMPARE(cells[2].arg("APADD").toString(), QStringLiteral("-"));
}

// ---- software files

QString tst_ImportEngine::softFile(const QByteArray &builds, const QByteArray &version)
{
    writeFile("soft/soft.xml", app(version + "<builds>" + builds + "</builds>"));
    return m_dir->filePath("soft/soft.xml");
}

namespace {

QByteArray build(const QByteArray &files, const QByteArray &extra = {})
{
    return "<build ID=\"50\" name=\"B\">" + extra + "<platforms><platform value=\"1\"><model value=\"2\"/></platform></platforms>"
           "<section ID=\"1\" name=\"root\"/><files><group ID=\"1\" name=\"g\">" + files + "</group></files></build>";
}

QByteArray fileElement(const QByteArray &name, const QByteArray &size, const QByteArray &crc, const QByteArray &path)
{
    return "<file ID=\"1\" name=\"" + name + "\" size=\"" + size + "\" CRC32=\"" + crc
        + "\" sequence=\"1\"><remote_load>1</remote_load><path>" + path + "</path></file>";
}

} // namespace

void tst_ImportEngine::softRefused_data()
{
    QTest::addColumn<QByteArray>("builds");
    QTest::addColumn<QString>("special");
    QTest::addColumn<QString>("message");
    // "abc" has the CRC-32 352441C2.
    QTest::newRow("wrong size") << build(fileElement("a.bin", "4", "352441C2", "")) << QString()
                                << QStringLiteral("Файл \"%1/a.bin\" имеет размер 3 вместо требуемого 4!");
    QTest::newRow("wrong crc") << build(fileElement("a.bin", "3", "352441C3", "")) << QString()
                               << QStringLiteral("Файл \"%1/a.bin\" имеет CRC32 \"352441C2\" вместо требуемого \"352441C3\"!");
    QTest::newRow("seven digits") << build(fileElement("a.bin", "3", "52441C2", "")) << QString()
                                  << QStringLiteral("Файл \"%1/a.bin\" имеет CRC32 \"352441C2\" вместо требуемого \"52441C2\"!");
    QTest::newRow("missing body") << build(fileElement("b.bin", "3", "352441C2", "\\bin")) << QString()
                                  << QStringLiteral("Файл \"%1/bin/b.bin\" не найден!");
    QTest::newRow("no platforms") << QByteArray("<build ID=\"50\" name=\"B\"><section ID=\"1\" name=\"r\"/><files/></build>") << QString()
                                  << QStringLiteral("Сборка № 50 \"B\" не имеет определения моделей терминалов!");
    QTest::newRow("no section") << QByteArray("<build ID=\"50\" name=\"B\"><platforms/><files/></build>") << QString()
                                << QStringLiteral("Сборка № 50 \"B\" не имеет корневую секцию параметров!");
    QTest::newRow("no files") << QByteArray("<build ID=\"50\" name=\"B\"><platforms/><section ID=\"1\" name=\"r\"/></build>") << QString()
                              << QStringLiteral("Сборка № 50 \"B\" не имеет файлов!");
    QTest::newRow("foreign group") << QByteArray("<build ID=\"50\" name=\"B\"><platforms/><section ID=\"1\" name=\"r\"/><files><file/></files></build>")
                                   << QString() << QStringLiteral("Открыт тэг \"files\", но вложенный тэг не \"group\", а \"file\"!");
    QTest::newRow("foreign build") << QByteArray("<release/>") << QString()
                                   << QStringLiteral("Открыт тэг \"builds\", но вложенный тэг не \"build\", а \"release\"!");
    QTest::newRow("build loaded") << build("") << "loaded" << QStringLiteral("Данный релиз ПО загружен с другой версией приложения!");
    QTest::newRow("build check fails") << build("") << "checkFails" << QStringLiteral("Ошибка загрузки ПО");
    QTest::newRow("no version") << build("") << "noVersion" << QStringLiteral("Не указана версия приложения!");
    QTest::newRow("parameter file") << QByteArray() << "paramFile"
                                    << QStringLiteral("Этот файл не является файлом ПО!\n\rЗагрузка прекращена!");
}

void tst_ImportEngine::softRefused()
{
    QFETCH(QByteArray, builds);
    QFETCH(QString, special);
    QFETCH(QString, message);
    writeFile("soft/a.bin", "abc");
    QString file = softFile(builds, special == QLatin1String("noVersion") ? QByteArray() : kVersion);
    if (special == QLatin1String("paramFile")) {
        writeFile("soft/soft.xml", app(kVersion));
    } else if (special == QLatin1String("loaded")) {
        m_db->answer("PCK_EXPORTXML.F_ISBUILD", [](const RecordedCall &) { return QVariantMap{{"RESULT", 1}}; });
    } else if (special == QLatin1String("checkFails")) {
        m_db->fail("PCK_EXPORTXML.F_ISBUILD", "ORA-00942");
    }
    try {
        m_engine->ImportSoftFile(file);
        QFAIL("the software file was accepted");
    } catch (const EImportMessage &e) {
        QCOMPARE(e.text(), message.contains("%1") ? message.arg(m_dir->filePath("soft")) : message);
    }
    QVERIFY(!m_op->waitOpen);
    QVERIFY(m_op->timings.isEmpty());
    QVERIFY(m_db->callsOf("pck_ConfigSoft.f_InsFileBody").isEmpty());
    if (special == QLatin1String("loaded"))
        QVERIFY(m_db->callsOf("pck_Config.f_InsApp").isEmpty());
}

void tst_ImportEngine::bodyLocation_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");  // empty: refused
    QTest::newRow("leading backslash") << "bin/a.bin" << "\\bin" << "a.bin" << "bin/a.bin";
    QTest::newRow("empty path") << "a.bin" << "" << "a.bin" << "a.bin";
    QTest::newRow("trailing backslash") << "bin/a.bin" << "bin\\" << "a.bin" << "bin/a.bin";
    QTest::newRow("nested path") << "x/y/a.bin" << "x\\y" << "a.bin" << "x/y/a.bin";
    QTest::newRow("other case") << "Bin/A.Bin" << "BIN" << "a.bin" << "Bin/A.Bin";
    QTest::newRow("exact name wins") << "bin/a.bin" << "bin" << "a.bin" << "bin/a.bin";
    QTest::newRow("parent folder") << "a.bin" << "..\\soft" << "a.bin" << "";
    QTest::newRow("climbs out midway") << "bin/a.bin" << "bin\\..\\..\\soft" << "a.bin" << "";
    QTest::newRow("name climbs out") << "a.bin" << "" << "..\\soft\\a.bin" << "";
    QTest::newRow("drive letter") << "a.bin" << "C:\\soft" << "a.bin" << "";
    QTest::newRow("missing") << "a.bin" << "" << "b.bin" << "";
}

void tst_ImportEngine::bodyLocation()
{
    QFETCH(QString, onDisk);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, found);
    writeFile("soft/" + onDisk, "abc");
    const QString folder = m_dir->filePath("soft");
    if (found.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EImportMessage, TImportSoft::LocateBody(folder, path, name));
        return;
    }
    QCOMPARE(TImportSoft::LocateBody(folder, path, name), folder + "/" + found);
}

void tst_ImportEngine::storedBodyReused()
{
    writeFile("soft/a.bin", "abc");
    m_db->answer("pck_ConfigSoft.f_FileExists", [](const RecordedCall &) { return QVariantMap{{"RESULT", 1}, {"ABODYID", 77}}; });
    QVERIFY(m_engine->ImportSoftFile(softFile(build(fileElement("a.bin", "3", "352441c2", "")),
                                              "<version><value>1.00</value><value>1.01</value></version>")));
    QVERIFY(m_db->callsOf("pck_ConfigSoft.f_InsFileBody").isEmpty());
    QCOMPARE(m_db->callsOf("pck_ConfigSoft.f_FileExists").first().arg("ACRC32").toString(), QStringLiteral("352441C2"));
    const QList<RecordedCall> links = m_db->callsOf("pck_ConfigSoft.p_InsFileBodyLink");
    QCOMPARE(links.size(), 2);
    QCOMPARE(links[0].arg("ABODYID").toInt(), 77);
    QCOMPARE(links[1].arg("ABODYID").toInt(), 77);
    QCOMPARE(m_op->timings.size(), 1);
}

void tst_ImportEngine::groupSynch()
{
    QVERIFY(m_engine->ImportSoftFile(softFile(
        "<build ID=\"50\" name=\"B\"><platforms/><section ID=\"1\" name=\"r\"><section ID=\"2\" name=\"s\"/></section><files>"
        "<group ID=\"1\" name=\"top\" synch=\"2\"><group ID=\"2\" name=\"in\" synch=\"2\"/></group>"
        "<group ID=\"3\" name=\"plain\" synch=\"0\"><group ID=\"4\" name=\"in0\" synch=\"2\"/></group>"
        "</files></build>")));
    const QList<RecordedCall> groups = m_db->callsOf("pck_ConfigSoft.p_FillGroup");
    QStringList synch;
    QList<int> orders;
    for (const auto &g : groups) {
        synch << g.arg("ASYNCH").toString();
        orders << g.arg("AORDER").toInt();
    }
    QCOMPARE(synch, (QStringList{"1", "2", "0", "1"}));
    // Sections and groups share one counter, restarted before the files.
    QCOMPARE(orders, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(m_db->callsOf("pck_ConfigSoft.p_FillSection").last().arg("AORDER").toInt(), 2);
}

void tst_ImportEngine::buildVersionSubset()
{
    writeFile("soft/a.bin", "");
    QVERIFY(m_engine->ImportSoftFile(softFile(build(fileElement("a.bin", "0", "00000000", ""),
                                                    "<version><value>1.01</value></version>"),
                                              "<version><value>1.00</value><value>1.01</value></version>")));
    const QVariant second = m_db->callsOf("pck_Config.f_InsAppVer").at(1).out.value("RESULT");
    for (const char *routine : {"pck_ConfigSoft.p_InsLinkVerBuild", "pck_ConfigSoft.p_InsLinkTTBuild",
                                "pck_ConfigSoft.p_FillSection", "pck_ConfigSoft.p_FillGroup", "pck_ConfigSoft.p_FillFile",
                                "pck_ConfigSoft.p_InsFileBodyLink", "pck_ConfigSoft.p_ReDefineConfig"}) {
        const QList<RecordedCall> calls = m_db->callsOf(routine);
        QVERIFY2(calls.size() == 1, routine);
        QCOMPARE(calls.first().arg("AVER"), second);
    }
    const RecordedCall body = m_db->callsOf("pck_ConfigSoft.f_InsFileBody").first();
    QCOMPARE(body.arg("ASIZE").toInt(), 0);
    QCOMPARE(body.arg("ABODY").toByteArray(), QByteArray());
    QVERIFY(m_db->callsOf("terminal_binding_pack.bind_term_types_to_software").isEmpty());
}

// ---- file operations of a template

void tst_ImportEngine::fileOperations()
{
    m_db->answer("pck_ftp.f_GetXMLParamId1", [](const RecordedCall &) { return QVariantMap{{"RESULT", 1}}; });
    m_db->answer("pck_ftp.f_getFtpModuleId", [](const RecordedCall &) { return QVariantMap{{"RESULT", 900}}; });
    m_db->answer("pck_Config.f_InsModule", [](const RecordedCall &) { return QVariantMap{{"RESULT", 900}}; });
    m_db->answer("pck_ftp.f_getApplicationVersion", [](const RecordedCall &) { return QVariantMap{{"RESULT", "1.05"}}; });
    m_db->fail("pck_Config.p_InsLinkVersionModule", "ORA-00001: already linked");
    m_db->rowAnswer = [](const QString &) {
        return QList<QVariantMap>{{{"VERSIONLETTER", "a"}, {"APPLICATIONVERSIONID", 42}, {"APPID", 3}}};
    };
    m_engine->XMLWork().loadFile(fixture("fileops_packer.xml"));
    try {
        QVERIFY(m_engine->ImportParamFile(QString(), true, 8, 42));
    } catch (const EImportError &e) {
        QFAIL(qPrintable(e.text()));
    }

    const RecordedCall appCall = m_db->callsOf("pck_Config.f_InsApp").first();
    QCOMPARE(appCall.arg("ANAME").toString(), QStringLiteral("Kalvoro"));
    QCOMPARE(appCall.arg("ATYPE").toInt(), 2);
    QVERIFY(m_db->callsOf("pck_Config.f_InsAppVer").isEmpty());
    QVERIFY(m_db->callsOf("pck_Config.p_FillArray").isEmpty());
    QCOMPARE(m_db->callsOf("pck_Config.p_InsArrayStruct").first().arg("ANAME").toString(),
             QStringLiteral("Collection of parameters"));
    QCOMPARE(m_db->callsOf("pck_template.f_GetFileOperationNextRowId").size(), 4);
    const QList<RecordedCall> rows = m_db->callsOf("pck_TEMPLATE.p_AddFileOperationArrayRow");
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows[0].arg("ARowNum"), rows[4].arg("ARowNum"));
    QVERIFY(rows[4].arg("ARowNum") != rows[5].arg("ARowNum"));
    QCOMPARE(rows[0].arg("ATemplate").toInt(), 8);
    QCOMPARE(rows[4].arg("AParam_Config").toInt(), 305);
    QCOMPARE(rows[4].arg("AValue").toString(), QString());
    QCOMPARE(rows[9].arg("AValue").toString(), QStringLiteral("4B4956"));
    QCOMPARE(rows[9].arg("AModule").toInt(), 900);
    QVERIFY(m_db->callsOf("pck_Config.p_InsArrayRow").isEmpty());
    QCOMPARE(m_db->routines().last(), QStringLiteral("terminal_binding_pack.bind_term_types_to_software"));
    QCOMPARE(m_db->callsOf("pck_Config.p_InsParam").first().arg("AAPPVER").toInt(), 42);
}

void tst_ImportEngine::fileOperationsLoadedArray()
{
    m_db->answer("pck_config.f_ParamIsLoaded", [](const RecordedCall &) { return QVariantMap{{"RESULT", true}}; });
    m_db->rowAnswer = [](const QString &) {
        return QList<QVariantMap>{{{"VERSIONLETTER", ""}, {"APPLICATIONVERSIONID", 42}, {"APPID", 3}}};
    };
    m_engine->XMLWork().loadFile(fixture("fileops_packer.xml"));
    QVERIFY(m_engine->ImportParamFile(QString(), true, 8, 42));
    QVERIFY(m_db->callsOf("pck_Config.p_InsParam").isEmpty());
    QVERIFY(m_db->callsOf("pck_Config.p_InsLinkVerParamDef").isEmpty());
    QCOMPARE(m_db->callsOf("pck_TEMPLATE.p_AddFileOperationArrayRow").size(), 20);

    // A failure reaches the caller and closes the wait window.
    init();
    m_db->fail("pck_ftp.f_GetXMLParamId1", "ORA-06576");
    m_engine->XMLWork().loadFile(fixture("fileops_packer.xml"));
    QVERIFY_THROWS_EXCEPTION(TImportDbError, m_engine->ImportParamFile(QString(), true, 8, 42));
    QVERIFY(!m_op->waitOpen);
}

QTEST_GUILESS_MAIN(tst_ImportEngine)
#include "tst_importengine.moc"
