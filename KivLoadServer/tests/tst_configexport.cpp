// The configuration export on both engines: element order, byte order, value types,
// string mapping, header bytes, pools, arrays and the software file list.

#include "loadserverfixture.h"
#include "schemainstaller.h"
#include "testserver.h"
#include "textcodec.h"
#include "uUtilityExportXML.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace lsfixture;

namespace {

// A layout-free text of an element: name(attr=value,...){children} or name{text}.
QString canonical(xmlNodePtr node)
{
    // libxml2 keeps names and contents in UTF-8 whatever the encoding of the file, hence fromUtf8
    // throughout.
    QString out = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
    QStringList attrs;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        // The returned string belongs to the caller and must go to xmlFree. An attribute without a
        // value yields null or an empty string, and both come out as "name=".
        xmlChar *v = xmlNodeListGetString(node->doc, a->children, 1);
        attrs << QString::fromUtf8(reinterpret_cast<const char *>(a->name)) + QLatin1Char('=')
                + QString::fromUtf8(reinterpret_cast<const char *>(v));
        xmlFree(v);
    }
    if (!attrs.isEmpty())
        out += QLatin1Char('(') + attrs.join(QLatin1Char(',')) + QLatin1Char(')');
    QString inner;
    // Text counts only in an element without child elements. So the indentation between children
    // vanishes, and so would text mixed with them, while <type>UINT32</type> becomes type{UINT32}.
    bool hasElements = false;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            hasElements = true;
            inner += canonical(c);
        }
    }
    if (!hasElements) {
        xmlChar *t = xmlNodeGetContent(node);
        inner = QString::fromUtf8(reinterpret_cast<const char *>(t));
        xmlFree(t);
    }
    // An element with neither children nor text gets no braces: <module ID="11"/> becomes
    // module(ID=11).
    if (!inner.isEmpty())
        out += QLatin1Char('{') + inner + QLatin1Char('}');
    return out;
}

// The canonical text of the first element named `name` in the file.
QString canonicalOf(const QString &fileName, const char *name)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QByteArray bytes = f.readAll();
    // The parser takes the encoding from the XML declaration in the bytes. XML_PARSE_NONET keeps
    // it from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc)
        return QStringLiteral("<not XML>");
    // The empty result doubles as "not found yet". A canonical text begins with the element's name
    // and so is not empty, which ends the loops at every level after the first match. If no
    // element matches, the caller gets an empty string.
    QString result;
    // A std::function, because the lambda has to call itself by name. It goes depth first, so
    // "first" means first in document order.
    std::function<void(xmlNodePtr)> find = [&](xmlNodePtr n) {
        for (; n && result.isEmpty(); n = n->next) {
            if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name))
                result = canonical(n);
            else
                find(n->children);
        }
    };
    find(xmlDocGetRootElement(doc));
    // The result is a QString of its own and holds no pointer into the tree, so the document can
    // be freed before returning.
    xmlFreeDoc(doc);
    return result;
}

// Pool 60 of module 1 in version 2, attached to configuration 100, with one parameter tied to it
// through POOLID_REAL. The document shows the configuration's numbers and not the table keys: the
// pool appears as 600 and parameter 520 as 5020.
const char *const AddPool60 =
    "INSERT INTO &schema.POOLHEADER (POOLID, MODULEID, POOLCONFIGID) VALUES (60, 1, 600);"
    "INSERT INTO &schema.POOL_VER (POOLID, APPLICATIONVERSIONID, POOLVERSION) VALUES (60, 10, 2);"
    "INSERT INTO &schema.CONFIGPOOL (TERMINALCONFIGID, MODULEID, POOLID) VALUES (100, 1, 60);"
    "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, TYPIFICATIONCLASS, "
    "BASETYPE, PARAMVALUE) VALUES (100, 1, 520, 5020, 60, 'PARAM', 'UINT8', '3');";

// Two rows of one cell each, with the values 9 and 8. %1 is the PARAMID of the array that owns
// them; arg() replaces both places at once.
const char *const ArrayRows =
    "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
    "PARAMID_CONFIG, BASETYPE, CELLVALUE) VALUES (100, %1, 1, 1, 'PARAM', 531, 5031, 'UINT8', '9');"
    "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
    "PARAMID_CONFIG, BASETYPE, CELLVALUE) VALUES (100, %1, 2, 1, 'PARAM', 531, 5031, 'UINT8', '8');";

// The parameter row of an array carries neither base type nor value; those are in its cells. Each
// piece gets its own arg() before they are joined, and the result is again a list of statements
// for run().
QString arrayParam(int paramId)
{
    return QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                          "TYPIFICATIONCLASS) VALUES (100, 1, %1, 5030, 'ARRAY');")
               .arg(paramId)
        + QString::fromLatin1(ArrayRows).arg(paramId);
}

// Cuts at every semicolon, so no literal inside a statement may contain one. The empty piece after
// a last semicolon is skipped, and an empty text merely commits. All statements share one commit
// at the end.
void run(db::Session &s, const QString &statements)
{
    for (const QString &sql : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        s.execute(sql);
    s.commit();
}

// What the fixture's own parameter looks like in canonical form. Cases that leave it in the
// document expect it ahead of whatever they add.
const QString Param42 = QStringLiteral("parameter(ID=5001){type{UINT32}value{42}}");

} // namespace

// Each test builds a server for the engine of its row, installs the schema, fills it, alters rows
// by SQL where the case needs it and exports into a temporary folder. Most then compare the
// canonical form of one element, so layout matters in exactBytes alone. Nothing is shared between
// tests but the registration in initTestCase.
class tst_ConfigExport : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the first test, so the registration is done before any server
    // installs its schema.
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void parameterDocument_data();
    void parameterDocument();
    void conversionArrayRowsOfTheTerminal_data();
    void conversionArrayRowsOfTheTerminal();
    void eachTerminalItsOwnHeader_data();
    void eachTerminalItsOwnHeader();
    void terminalOutsideGroup_data() { kivtest::addEngineRows(); }
    void terminalOutsideGroup();
    void exactBytes_data() { kivtest::addEngineRows(); }
    void exactBytes();
    void failedExportKeepsFormerFile_data() { kivtest::addEngineRows(); }
    void failedExportKeepsFormerFile();
    void currentCacheWritesNothing_data() { kivtest::addEngineRows(); }
    void currentCacheWritesNothing();
    void softwareList_data() { kivtest::addEngineRows(); }
    void softwareList();
};

void tst_ConfigExport::parameterDocument_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("module"); // empty: the export fails and writes no file
    // Added last, so the engine is the last value streamed into every row below. The tests fetch
    // it as "engine".
    kivtest::addEngineColumn();
    // INT and UINT are to come out as INT16 and UINT16. In 'Été' each accented letter becomes its
    // plain letter followed by the text \\xB0, and the length stays the 20 of the column. 'xÁy'
    // ends before the Á and leaves x. Parameter 505 has the class TABLE and must not show up at
    // all.
    const QString plainParams = QStringLiteral(
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, TYPIFICATIONCLASS, BASETYPE, "
        "LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 502, 5002, 'PARAM', 'INT', NULL, '-5');"
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, TYPIFICATIONCLASS, BASETYPE, "
        "LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 503, 5003, 'PARAM', 'UINT', NULL, '7');"
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, TYPIFICATIONCLASS, BASETYPE, "
        "LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 504, 5004, 'PARAM', 'STRING', 20, 'Été');"
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, TYPIFICATIONCLASS, BASETYPE, "
        "LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 506, 5006, 'PARAM', 'STRING', 5, 'xÁy');"
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, TYPIFICATIONCLASS, BASETYPE, "
        "LENGTHVALUE, PARAMVALUE) VALUES (100, 1, 505, 5005, 'TABLE', 'UINT8', NULL, '1');");
    // Three BOOL parameters share byte 4 of the pool header, at bit %1, bit 1 and bit 3. With bit
    // 0 in the first place the byte is 1 + 2 + 8 = 11. It is written once, under the ID of the
    // first parameter, 5010.
    const QString headerBits = QStringLiteral(
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLHEADERINDEX, "
        "POOLHEADERBITINDEX, TYPIFICATIONCLASS, BASETYPE, PARAMVALUE) VALUES (100, 1, 510, 5010, 4, %1, 'PARAM', 'BOOL', '1');"
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLHEADERINDEX, "
        "POOLHEADERBITINDEX, TYPIFICATIONCLASS, BASETYPE, PARAMVALUE) VALUES (100, 1, 511, 5011, 4, 1, 'PARAM', 'BOOL', '1');"
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLHEADERINDEX, "
        "POOLHEADERBITINDEX, TYPIFICATIONCLASS, BASETYPE, PARAMVALUE) VALUES (100, 1, 512, 5012, 4, 3, 'PARAM', 'BOOL', '1');");
    // An array packed into header bytes. The first cell names byte 3; -1 means the current byte,
    // and ISINCINDEX 1 moves on to the next byte after the cell. Byte 3 gets bits 0 and 1, value
    // 3; byte 4 gets bit 2, value 4; byte 5 gets bit 0, value 1. Each byte bears the ID of its
    // first cell's parameter: 5041, 5041, 5042. The row count, 2, goes to index 2 from
    // POOLHEADERINDEX_APOOL.
    const QString apool = QString::fromLatin1(AddPool60) + QStringLiteral(
        "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, POOLID_REAL_APOOL, "
        "POOLHEADERINDEX, POOLHEADERINDEX_APOOL, TYPIFICATIONCLASS) VALUES (100, 1, 540, 5040, 60, 60, 3, 2, 'APOOL');"
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
        "PARAMID_CONFIG, POOLHEADERINDEX, BITINDEX, ISINCINDEX, BASETYPE, CELLVALUE) VALUES (100, 540, 1, 1, 'PARAM', 541, 5041, 3, 0, 0, 'BOOL', '1');"
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
        "PARAMID_CONFIG, POOLHEADERINDEX, BITINDEX, ISINCINDEX, BASETYPE, CELLVALUE) VALUES (100, 540, 1, 2, 'PARAM', 542, 5042, -1, 1, 1, 'BOOL', '1');"
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
        "PARAMID_CONFIG, POOLHEADERINDEX, BITINDEX, ISINCINDEX, BASETYPE, CELLVALUE) VALUES (100, 540, 2, 1, 'PARAM', 541, 5041, -1, 2, 1, 'BOOL', '1');"
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
        "PARAMID_CONFIG, POOLHEADERINDEX, BITINDEX, ISINCINDEX, BASETYPE, CELLVALUE) VALUES (100, 540, 2, 2, 'PARAM', 542, 5042, -1, 0, 1, 'BOOL', '1');");
    const QString header = QStringLiteral("pool_header(ID=600){version{2}}");
    const QString param3 = QStringLiteral("parameter(ID=5020){type{UINT8}value{3}}");
    // The index of each element is the ROWNUMBER of its row, and the ID is the array's
    // PARAMID_CONFIG, the same for both.
    const QString rows = QStringLiteral("array_element_data(ID=5030,index=1){parameter(ID=5031){type{UINT8}value{9}}}"
                                        "array_element_data(ID=5030,index=2){parameter(ID=5031){type{UINT8}value{8}}}");
    // Every case is added once per engine, with the engine's name before the tag, so a failure
    // tells which of them went wrong.
    for (const QString &e : kivtest::engines()) {
        // The return type has to be written out as a reference: the values are streamed into the
        // table's own row, and QTestData cannot be copied.
        auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(e + QLatin1Char(':') + QLatin1String(tag))); };
        row("types and mapping")
            << plainParams
            << QStringLiteral("module(ID=11){pool{%1parameter(ID=5002){type{INT16}value{-5}}"
                              "parameter(ID=5003){type{UINT16}value{7}}"
                              "parameter(ID=5004){type{STRING}length{20}value{E\\\\xB0te\\\\xB0}}"
                              "parameter(ID=5006){type{STRING}length{5}value{x}}}}").arg(Param42) << e;
        // Bits 0, 1 and 3, all within the byte, give the single UINT8 parameter with the value 11.
        row("header byte") << headerBits.arg(0)
                           << QStringLiteral("module(ID=11){pool{%1parameter(ID=5010){type{UINT8}value{11}target(index=4)}}}")
                                  .arg(Param42)
                           << e;
        // A byte has bits 0 to 7, so bit 8 must make the export fail. The empty module text tells
        // the test to expect that.
        row("bit outside the byte") << headerBits.arg(8) << QString() << e;
        // The parameter without a pool comes first, then the header of pool 60, then the pool's
        // own parameter.
        row("pool with header") << QString::fromLatin1(AddPool60)
                                << QStringLiteral("module(ID=11){pool{%1%2}}").arg(header, param3) << e;
        // With application 5 renamed and given type 2, the pool's parameter is expected alone: no
        // pool_header and no parameter 5001. Application 99 first gets a name that merely contains
        // the other one, so a loose match of names could pick the wrong application.
        row("payment application")
            << QString::fromLatin1(AddPool60) + QStringLiteral(
                   "UPDATE &schema.APPLICATION SET APPNAME = 'Old Kalvoro' WHERE APPID = 99;"
                   "UPDATE &schema.APPLICATION SET APPNAME = 'Kalvoro', APPTYPEID = 2 WHERE APPID = 5")
            << QStringLiteral("module(ID=11){pool{%1}}").arg(param3) << e;
        // Pool 61 is attached to the configuration but has no version row and no parameters. It
        // must leave no trace, not even a header.
        row("empty pool") << QString::fromLatin1(AddPool60) + QStringLiteral(
                                 "INSERT INTO &schema.POOLHEADER (POOLID, MODULEID, POOLCONFIGID) VALUES (61, 1, 610);"
                                 "INSERT INTO &schema.CONFIGPOOL (TERMINALCONFIGID, MODULEID, POOLID) VALUES (100, 1, 61)")
                          << QStringLiteral("module(ID=11){pool{%1%2}}").arg(header, param3) << e;
        // The update has no WHERE and switches off every pool of the configuration. What remains
        // is the bare module, without a pool element and without parameter 5001.
        row("pool not wanted") << QString::fromLatin1(AddPool60) + QStringLiteral("UPDATE &schema.CONFIGPOOL SET UNLOAD = 0")
                               << QStringLiteral("module(ID=11)") << e;
        // Array 530 is an ordinary one, so both rows are written, each wrapped in
        // array_element_data.
        row("array") << arrayParam(530) << QStringLiteral("module(ID=11){pool{%1array{%2}}}").arg(Param42, rows) << e;
        // Rows that name no terminal belong to none: nobody is sent another terminal's row.
        row("conversion array without terminal column") << arrayParam(900)
                                                        << QStringLiteral("module(ID=11){pool{%1}}").arg(Param42) << e;
        // Row 2 now has two cells at the same place: the common one with 8 and one for terminal
        // 1001 with 77. The terminal's own cell must win, while row 1 keeps the common 9. The
        // expected rows are copied first because replace() changes the string it is called on.
        row("terminal's own cell") << arrayParam(530) + QStringLiteral(
                                          "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, TERMINALID, "
                                          "ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, BASETYPE, CELLVALUE) "
                                          "VALUES (100, 530, 1001, 2, 1, 'PARAM', 531, 5031, 'UINT8', '77')")
                                   << QStringLiteral("module(ID=11){pool{%1array{%2}}}")
                                          .arg(Param42, QString(rows).replace(QStringLiteral("value{8}"), QStringLiteral("value{77}")))
                                   << e;
        // The entry for the row count stands before the bytes, and the bytes follow in the order
        // of their index. All of them come after the pool's ordinary parameter.
        row("packed table") << apool
                            << QStringLiteral("module(ID=11){pool{%1%2parameter(ID=5040){type{UINT16}value{2}target(index=2)}"
                                              "parameter(ID=5041){type{UINT8}value{3}target(index=3)}"
                                              "parameter(ID=5041){type{UINT8}value{4}target(index=4)}"
                                              "parameter(ID=5042){type{UINT8}value{1}target(index=5)}}}")
                                   .arg(header, param3)
                            << e;
    }
}

void tst_ConfigExport::parameterDocument()
{
    QFETCH(QString, setup);
    QFETCH(QString, module);
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    run(*s, setup);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    // Receives the reason when an export fails; an empty text afterwards means it succeeded.
    QString failure;
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, file, QString::number(Terminal), &failure);
    // A failed export has to do both: give a reason and leave no file behind. Returning here skips
    // the checks for a successful one.
    if (module.isEmpty()) {
        QVERIFY(!QFile::exists(file));
        QVERIFY(!failure.isEmpty());
        return;
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(canonicalOf(file, "module"), module);
}

// The conversion array 900 of the version has a row per terminal of the group, its
// terminal in the column of the type TERMLIST: each terminal's document carries its own
// row, without the array's elements, and none of the other terminal's.
void tst_ConfigExport::conversionArrayRowsOfTheTerminal_data()
{
    QTest::addColumn<int>("terminal");
    QTest::addColumn<QString>("rowCells");
    kivtest::addEngineColumn();
    for (const QString &e : kivtest::engines()) {
        // The first row of the array holds 9 and the terminal 1001, the second 8 and the terminal
        // 1002. The cells are expected in CELLSEQ order, header before terminal.
        QTest::newRow(qPrintable(e + QStringLiteral(":first terminal")))
            << Terminal << "parameter(ID=5031){type{UINT8}value{9}}parameter(ID=5032){type{UINT32}value{1001}}" << e;
        QTest::newRow(qPrintable(e + QStringLiteral(":second terminal")))
            << BigEndianTerminal << "parameter(ID=5031){type{UINT8}value{8}}parameter(ID=5032){type{UINT32}value{1002}}" << e;
    }
}

void tst_ConfigExport::conversionArrayRowsOfTheTerminal()
{
    QFETCH(int, terminal);
    QFETCH(QString, rowCells);
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    // Parameter 532 gets its type from TYPEIF row 532, which points to type 960, TERMLIST; that
    // marks the second column as the one naming the terminal. The statements here add the cells
    // with CELLSEQ 2, holding 1001 and 1002. arrayParam(900) adds the array itself and the cells
    // with CELLSEQ 1, holding 9 and 8.
    run(*s, QStringLiteral(
        "INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) VALUES (960, 'TERMLIST', 1, 'EXT', 2);"
        "INSERT INTO &schema.PARAMTYPE_VER (TYPEID, APPLICATIONVERSIONID) VALUES (960, 10);"
        "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, PARAMNAME, INARRAY) "
        "VALUES (900, 1, 5030, NULL, 'A', 'Groups', 0);"
        "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, PARAMNAME, INARRAY) "
        "VALUES (531, 1, 5031, 900, 'P', 'Header', 1);"
        "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, PARAMNAME, INARRAY) "
        "VALUES (532, 1, 5032, 900, 'P', 'Terminal', 1);"
        "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (900, 900, 't900');"
        "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (531, 531, 't531');"
        "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID) VALUES (532, 532, 't532', 960);"
        "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (900, 10, 900);"
        "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (531, 10, 531);"
        "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (532, 10, 532);"
        "INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (900, 531, 1, 1);"
        "INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (900, 532, 2, 1);"
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
        "PARAMID_CONFIG, BASETYPE, CELLVALUE) VALUES (100, 900, 1, 2, 'PARAM', 532, 5032, 'UINT32', '1001');"
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
        "PARAMID_CONFIG, BASETYPE, CELLVALUE) VALUES (100, 900, 2, 2, 'PARAM', 532, 5032, 'UINT32', '1002');")
        + arrayParam(900));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    QString failure;
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, file, QString::number(terminal), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The cells stand directly in the pool. An array or array_element_data element around them, or
    // a cell of the other row, would make the texts differ.
    QCOMPARE(canonicalOf(file, "module"), QStringLiteral("module(ID=11){pool{%1%2}}").arg(Param42, rowCells));
}

// Both terminals stay in the group: each document names its own terminal's platform,
// byte order and model, whichever terminal the group lists first.
void tst_ConfigExport::eachTerminalItsOwnHeader_data()
{
    QTest::addColumn<int>("terminal");
    QTest::addColumn<QString>("ordering");
    QTest::addColumn<QString>("platform");
    kivtest::addEngineColumn();
    for (const QString &e : kivtest::engines()) {
        // Plain literals are enough for the text columns, because QTestData turns a const char *
        // into a QString.
        QTest::newRow(qPrintable(e + QStringLiteral(":platform 2"))) << Terminal << "Little_Endian"
                                                                     << "platform(value=2,ident=PLAT2){model(value=7,ident=MODEL7)}" << e;
        QTest::newRow(qPrintable(e + QStringLiteral(":platform 4"))) << BigEndianTerminal << "Big_Endian"
                                                                     << "platform(value=4,ident=PLAT4){model(value=8,ident=MODEL8)}" << e;
    }
}

void tst_ConfigExport::eachTerminalItsOwnHeader()
{
    QFETCH(int, terminal);
    QFETCH(QString, ordering);
    QFETCH(QString, platform);
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("doc.xml"));
    const QString soft = dir.filePath(QStringLiteral("soft.xml"));
    QString failure;
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, doc, QString::number(terminal), &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Both documents have an element named platform, but with different contents: here it tells
    // just the byte order, while the software list gives the platform's number, its identifier and
    // the model.
    QCOMPARE(canonicalOf(doc, "platform"), QStringLiteral("platform(byte_ordering=%1)").arg(ordering));
    ExportSoftwareXML(*s, server.schema(), Config, soft, terminal, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(canonicalOf(soft, "platform"), platform);
}

// A terminal outside the configuration's group gets no document.
void tst_ConfigExport::terminalOutsideGroup()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    // Terminal 1002 loses its place in the group and nothing else, so the missing membership is
    // what the exports have to refuse.
    run(*s, QStringLiteral("DELETE FROM &schema.TERMINALGROUP WHERE TERMINALID = 1002"));
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("doc.xml"));
    const QString soft = dir.filePath(QStringLiteral("soft.xml"));
    QString failure;
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, doc, QString::number(BigEndianTerminal),
                         &failure);
    QVERIFY(!failure.isEmpty());
    QVERIFY(!QFile::exists(doc));
    ExportSoftwareXML(*s, server.schema(), Config, soft, BigEndianTerminal, &failure);
    QVERIFY(!failure.isEmpty());
    QVERIFY(!QFile::exists(soft));
}

// Compares the raw bytes and so covers what the canonical form ignores: the XML declaration, the
// encoding, two spaces of indentation per level, bare line feeds and the self-closed platform
// element.
void tst_ConfigExport::exactBytes()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    // Without a WHERE this turns the fixture's parameter 5001 into a text. Its length is to be
    // written as the column's 10, although the word has four letters.
    run(*s, QStringLiteral("UPDATE &schema.CONFIGPARAM SET BASETYPE = 'STRING', LENGTHVALUE = 10, PARAMVALUE = 'Тест'"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, file, QString::number(Terminal));
    QFile f(file);
    // Opened without QIODevice::Text, so line ends are not translated and reach the comparison as
    // they are in the file.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Encoded as the declaration says, in windows-1251: every Cyrillic letter is one byte, where
    // UTF-8 would take two.
    const QByteArray expected = rtl::toCp1251(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        "<application name=\"KivPay\">\n"
        "  <version>\n"
        "    <value>1.0</value>\n"
        "  </version>\n"
        "  <platform byte_ordering=\"Little_Endian\"/>\n"
        "  <config>\n"
        "    <module ID=\"11\">\n"
        "      <pool>\n"
        "        <parameter ID=\"5001\">\n"
        "          <type>STRING</type>\n"
        "          <length>10</length>\n"
        "          <value>Тест</value>\n"
        "        </parameter>\n"
        "      </pool>\n"
        "    </module>\n"
        "  </config>\n"
        "</application>\n"));
    QCOMPARE(f.readAll(), expected);
}

// The document is written as it is built: one that fails half way must neither replace the
// document already there nor leave a part of itself beside it.
void tst_ConfigExport::failedExportKeepsFormerFile()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    // The same fault as "bit outside the byte" above: bit 8 does not fit into the header byte, and
    // the export has to give up on parameter 510.
    run(*s, QStringLiteral("INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, "
                           "POOLHEADERINDEX, POOLHEADERBITINDEX, TYPIFICATIONCLASS, BASETYPE, PARAMVALUE) "
                           "VALUES (100, 1, 510, 5010, 4, 8, 'PARAM', 'BOOL', '1')"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    const QByteArray former("<former document/>");
    {
        // The inner block closes the file, and so flushes it, before the export works on the same
        // path.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(former) == former.size());
    }
    QString failure;
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, file, QString::number(Terminal), &failure);
    QVERIFY(!failure.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), former);
    // The folder may hold nothing but the former document, so a leftover partial file under any
    // other name fails the test as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.xml")});
}

void tst_ConfigExport::currentCacheWritesNothing()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    // The cache must first count as out of date; otherwise the check after the update would prove
    // nothing.
    QVERIFY(!GetCacheStatus(*s, server.schema(), Config, QString::number(Terminal)));
    // CACHESTATE 1 marks the document as current, here for every terminal of every group.
    s->execute(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 1"));
    s->commit();
    QVERIFY(GetCacheStatus(*s, server.schema(), Config, QString::number(Terminal)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.xml"));
    // The status has just been found current, so the export is expected to return without creating
    // the file.
    pExportConfiguration(*s, server.schema(), Config, QString(), ExportMode::Task, file, QString::number(Terminal));
    QVERIFY(!QFile::exists(file));
}

void tst_ConfigExport::softwareList()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    fill(*s, 3);
    // Files go in the order of their numbers, not of their texts.
    s->execute(QStringLiteral("UPDATE &schema.BUILDFILE_VER SET FILESEQ = '10' WHERE FILEID = 801"));
    s->commit();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("soft.xml"));
    QString failure;
    ExportSoftwareXML(*s, server.schema(), Config, file, Terminal, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The whole element is compared, including the version and the platform ahead of the files.
    // The empty file is still listed, with size 0, and file 801 with sequence 10 follows 803 with
    // sequence 3.
    QCOMPARE(canonicalOf(file, "file_list"),
             QStringLiteral("file_list(build_ID=7001,terminal=1001){version{value{1.0}}"
                            "platform(value=2,ident=PLAT2){model(value=7,ident=MODEL7)}"
                            "file(ID_file_KIV=803,name=empty.bin,size=0,sequence=3,CRC32=ABCDEF01)"
                            "file(ID_file_KIV=801,name=boot.bin,size=3000,sequence=10,CRC32=ABCDEF01)}"));
}

QTEST_GUILESS_MAIN(tst_ConfigExport)
#include "tst_configexport.moc"
