#include "uUtilityExportXML.h"

#include "diacriticmapper.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int NoIndex = -1;

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(("uUtilityExportXML: " + message).toStdString());
}

// Makes the schema the session's schema for the export and restores the caller's after.
class SchemaScope
{
public:
    SchemaScope(db::Session &session, const QString &schema) : m_session(session), m_previous(session.schema())
    {
        if (!schema.isEmpty() && schema.compare(m_previous, Qt::CaseInsensitive) != 0)
            m_session.setSchema(schema);
    }
    ~SchemaScope()
    {
        if (m_session.schema().compare(m_previous, Qt::CaseInsensitive) != 0) {
            try {
                m_session.setSchema(m_previous);
            } catch (const std::exception &) {
                // The session keeps the export's schema; its next use names it again.
            }
        }
    }

private:
    db::Session &m_session;
    QString m_previous;
};

struct Header
{
    QString appName;
    QString appVer;
    qint64 appVerId = 0;
    qint64 tpid = 0;
    QString tpIdent;
    qint64 ttid = 0;
    QString ttIdent;
    QVariant buildId;
    QString buildConf;
    qint64 templateConfigId = 0;
};

struct ParamRow
{
    qint64 paramId = 0;
    qint64 paramIdConfig = 0;
    int headerIndex = NoIndex;
    int bitIndex = NoIndex;
    QString typificationClass;
    QString baseType;
    int length = 0;
    QString value;
    qint64 poolIdRealAPool = NoIndex;
    int headerIndexAPool = NoIndex;
};

struct ArrayRow
{
    qint64 rowNumber = 0;
    QString typificationClass;
    qint64 paramId = 0;
    qint64 paramIdConfig = 0;
    qint64 arrRLinkId = NoIndex;
    int headerIndex = NoIndex;
    QString baseType;
    QString cellValue;
    int length = 0;
    int bitIndex = NoIndex;
    bool isIncIndex = false;
};

int intOr(const QVariant &v, int fallback)
{
    return v.isNull() ? fallback : int(v.toLongLong());
}

std::unique_ptr<db::Query> openQuery(db::Session &session, const QString &schema, const QString &sql,
                                     const QVariantMap &params)
{
    auto q = std::make_unique<db::Query>(&session);
    q->setSql(sql);
    if (db::Macro *m = q->findMacro(QStringLiteral("shema")))
        m->setValue(schema);
    for (auto it = params.begin(); it != params.end(); ++it)
        q->setParamValue(it.key(), it.value());
    q->open();
    return q;
}

Header readHeader(db::Session &session, const QString &schema, int configId)
{
    auto q = openQuery(session, schema,
                       QStringLiteral("SELECT AppName, AppVer, AppVerID, TerminalPlatformID AS TPID, TPIdent, TTID, TTIdent, "
                                      "BuildID, BuildConf, TemplateConfigID FROM &shema.v_TerminalConfigShort "
                                      "WHERE TerminalConfigID = :AConfig"),
                       {{QStringLiteral("AConfig"), configId}});
    if (q->isEmpty())
        fail(QStringLiteral("configuration %1 is unknown or has no terminal").arg(configId));
    q->first();
    Header h;
    h.appName = q->value(QStringLiteral("APPNAME")).toString();
    h.appVer = q->value(QStringLiteral("APPVER")).toString();
    h.appVerId = q->value(QStringLiteral("APPVERID")).toLongLong();
    h.tpid = q->value(QStringLiteral("TPID")).toLongLong();
    h.tpIdent = q->value(QStringLiteral("TPIDENT")).toString();
    h.ttid = q->value(QStringLiteral("TTID")).toLongLong();
    h.ttIdent = q->value(QStringLiteral("TTIDENT")).toString();
    h.buildId = q->value(QStringLiteral("BUILDID"));
    h.buildConf = q->value(QStringLiteral("BUILDCONF")).toString();
    h.templateConfigId = q->value(QStringLiteral("TEMPLATECONFIGID")).toLongLong();
    return h;
}

// ---- the XML tree ------------------------------------------------------------------

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

xmlNodePtr child(xmlNodePtr parent, const char *name, const QString &text = QString())
{
    const QByteArray t = text.toUtf8();
    xmlNodePtr node = xmlNewNode(nullptr, BAD_CAST name);
    if (!text.isNull())
        xmlNodeAddContent(node, BAD_CAST t.constData());
    return xmlAddChild(parent, node);
}

void attr(xmlNodePtr node, const char *name, const QString &value)
{
    xmlNewProp(node, BAD_CAST name, BAD_CAST value.toUtf8().constData());
}

DocPtr newDocument(const char *rootName, xmlNodePtr &root)
{
    DocPtr doc(xmlNewDoc(BAD_CAST "1.0"), &xmlFreeDoc);
    root = xmlNewNode(nullptr, BAD_CAST rootName);
    xmlDocSetRootElement(doc.get(), root);
    return doc;
}

// The whole document is written at the end, in one piece: a failed export leaves no file.
void saveDocument(xmlDocPtr doc, const QString &fileName)
{
    xmlChar *buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, "windows-1251", 1);
    if (!buffer)
        fail(QStringLiteral("the document cannot be encoded in windows-1251"));
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
}

QString typeName(const QString &baseType, int headerIndex, int bitIndex)
{
    if (headerIndex >= 0 && bitIndex >= 0)
        return QStringLiteral("UINT8");
    if (baseType == QLatin1String("INT"))
        return QStringLiteral("INT16");
    if (baseType == QLatin1String("UINT"))
        return QStringLiteral("UINT16");
    return baseType;
}

int bitValue(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        fail(QStringLiteral("bit value '%1' is not an integer").arg(text));
    return v;
}

// Eight bit slots of one pool header byte.
class HeaderByte
{
public:
    void set(int bitIndex, const QString &value)
    {
        if (bitIndex < 0 || bitIndex > 7)
            fail(QStringLiteral("bit index %1 lies outside a header byte").arg(bitIndex));
        m_slots[size_t(bitIndex)] = bitValue(value);
    }
    QString text() const
    {
        qint64 sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += qint64(m_slots[size_t(i)]) << i;
        return QString::number(sum);
    }

private:
    std::array<int, 8> m_slots{};
};

// ---- the parameter document --------------------------------------------------------

class ParameterDocument
{
public:
    ParameterDocument(db::Session &session, const QString &schema, int configId, const QString &terminal)
        : m_session(session), m_schema(schema), m_configId(configId), m_terminal(terminal)
    {
        m_mapper.loadTable();
    }

    void write(const QString &fileName)
    {
        const Header h = readHeader(m_session, m_schema, m_configId);
        m_appVerId = h.appVerId;
        m_payment = isPaymentApplication();
        m_convArrayId = callInt(QStringLiteral("pck_CONFIG.f_GetConvArrayId"),
                                {{QStringLiteral("AppVersionId"), m_appVerId}});
        xmlNodePtr application = nullptr;
        DocPtr doc = newDocument("application", application);
        attr(application, "name", h.appName);
        child(child(application, "version"), "value", h.appVer);
        attr(child(application, "platform"), "byte_ordering",
             h.tpid == 4 ? QStringLiteral("Big_Endian") : QStringLiteral("Little_Endian"));
        xmlNodePtr config = child(application, "config");
        auto modules = openQuery(m_session, m_schema,
                                 QStringLiteral("SELECT cm.ModuleID, mc.ModuleID_Config FROM &shema.v_ConfigModule cm "
                                                "JOIN &shema.v_ModuleConfig mc ON mc.ModuleID = cm.ModuleID "
                                                "WHERE cm.TerminalConfigID = :AConfig ORDER BY 2"),
                                 {{QStringLiteral("AConfig"), m_configId}});
        for (modules->first(); !modules->isEof(); modules->next()) {
            xmlNodePtr module = child(config, "module");
            attr(module, "ID", modules->value(QStringLiteral("MODULEID_CONFIG")).toString());
            writeModule(module, modules->value(QStringLiteral("MODULEID")).toLongLong());
        }
        saveDocument(doc.get(), fileName);
    }

private:
    qint64 callInt(const QString &routine, const QVariantMap &args)
    {
        return db::StoredProc::call(m_session, m_schema + QLatin1Char('.') + routine, args).toLongLong();
    }

    bool isPaymentApplication()
    {
        db::StoredProc proc(&m_session);
        proc.setStoredProcName(m_schema + QStringLiteral(".pck_config.f_GetAppVersion"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("AVersion"), m_appVerId);
        proc.open();
        if (proc.isEmpty())
            return false;
        const qint64 realAppId = proc.value(QStringLiteral("REALAPPID")).toLongLong();
        return realAppId == callInt(QStringLiteral("pck_helpers.f_getKalvoroAppId"), {});
    }

    void writeModule(xmlNodePtr module, qint64 moduleId)
    {
        const QVariantMap key{{QStringLiteral("ACONFIG"), m_configId}, {QStringLiteral("AMODULE"), moduleId}};
        if (callInt(QStringLiteral("pck_ExportXML.f_ExistPools"), key) == 0) {
            writePool(module, moduleId, NoIndex);
            return;
        }
        auto pools = openQuery(m_session, m_schema,
                               QStringLiteral("SELECT DISTINCT PoolHeaderID, POOLHEADERID_CONFIG FROM &shema.v_ConfigPool "
                                              "WHERE TerminalConfigID = :AConfig AND ModuleID = :AModule "
                                              "ORDER BY POOLHEADERID_CONFIG"),
                               {{QStringLiteral("AConfig"), m_configId}, {QStringLiteral("AModule"), moduleId}});
        for (pools->first(); !pools->isEof(); pools->next()) {
            const qint64 pool = pools->value(QStringLiteral("POOLHEADERID")).toLongLong();
            QVariantMap args = key;
            args.insert(QStringLiteral("APOOL"), pool);
            if (callInt(QStringLiteral("pck_exportxml.f_needunloadpool"), args) > 0)
                writePool(module, moduleId, pool);
        }
    }

    std::vector<ParamRow> readParams(qint64 moduleId, qint64 pool)
    {
        auto q = openQuery(m_session, m_schema,
                           QStringLiteral("SELECT ParamID, ParamID_Config, PoolHeaderIndex, PoolHeaderBitIndex, "
                                          "TypificationClass, BaseType, LengthValue, ParamValue, PoolID_Real_APool, "
                                          "PoolHeaderIndex_APool FROM &shema.v_ConfigParam "
                                          "WHERE TerminalConfigID = :AConfig AND ModuleID = :AModule "
                                          "AND (PoolID_Real = :APool OR PoolID_Real_APool = :APool) "
                                          "AND (TypificationClass <> 'ARRAY' OR InArray = 0) "
                                          "ORDER BY PoolHeaderIndex, PoolHeaderBitIndex, ParamID_Config"),
                           {{QStringLiteral("AConfig"), m_configId},
                            {QStringLiteral("AModule"), moduleId},
                            {QStringLiteral("APool"), pool}});
        std::vector<ParamRow> rows;
        for (q->first(); !q->isEof(); q->next()) {
            ParamRow r;
            r.paramId = q->value(QStringLiteral("PARAMID")).toLongLong();
            r.paramIdConfig = q->value(QStringLiteral("PARAMID_CONFIG")).toLongLong();
            r.headerIndex = intOr(q->value(QStringLiteral("POOLHEADERINDEX")), NoIndex);
            r.bitIndex = intOr(q->value(QStringLiteral("POOLHEADERBITINDEX")), NoIndex);
            r.typificationClass = q->value(QStringLiteral("TYPIFICATIONCLASS")).toString();
            r.baseType = q->value(QStringLiteral("BASETYPE")).toString();
            r.length = intOr(q->value(QStringLiteral("LENGTHVALUE")), 0);
            r.value = q->value(QStringLiteral("PARAMVALUE")).toString();
            r.poolIdRealAPool = q->value(QStringLiteral("POOLID_REAL_APOOL")).isNull()
                ? NoIndex
                : q->value(QStringLiteral("POOLID_REAL_APOOL")).toLongLong();
            r.headerIndexAPool = intOr(q->value(QStringLiteral("POOLHEADERINDEX_APOOL")), NoIndex);
            rows.push_back(r);
        }
        return rows;
    }

    void writePool(xmlNodePtr module, qint64 moduleId, qint64 pool)
    {
        const std::vector<ParamRow> rows = readParams(moduleId, pool);
        if (rows.empty())
            return;
        xmlNodePtr poolNode = child(module, "pool");
        if (pool != NoIndex && !m_payment)
            writePoolHeader(poolNode, moduleId, pool);
        for (size_t i = 0; i < rows.size(); ++i) {
            const ParamRow &r = rows[i];
            if (r.typificationClass == QLatin1String("PARAM")) {
                i = writePlainParameter(poolNode, rows, i);
            } else if (r.typificationClass == QLatin1String("ARRAY")) {
                writeArray(poolNode, poolNode, r.paramId, r.paramIdConfig, NoIndex, NoIndex, NoIndex);
            } else if (r.typificationClass == QLatin1String("APOOL")) {
                if (pool == r.poolIdRealAPool && r.paramIdConfig != m_lastPoolCount && r.paramIdConfig != NoIndex) {
                    m_lastPoolCount = r.paramIdConfig;
                    writePoolCount(poolNode, r);
                }
                writeArray(poolNode, poolNode, r.paramId, r.paramIdConfig, r.headerIndex, pool, NoIndex);
            }
        }
    }

    void writePoolHeader(xmlNodePtr poolNode, qint64 moduleId, qint64 pool)
    {
        db::StoredProc proc(&m_session);
        proc.setStoredProcName(m_schema + QStringLiteral(".pck_ExportXML.p_GetPoolHeaderConfig"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("APOOL"), pool);
        proc.setParamValue(QStringLiteral("AMODULE"), moduleId);
        proc.setParamValue(QStringLiteral("AAPPVER"), m_appVerId);
        proc.execProc();
        xmlNodePtr header = child(poolNode, "pool_header");
        attr(header, "ID", proc.paramByName(QStringLiteral("APOOLCONFIG")).asString());
        child(header, "version", proc.paramByName(QStringLiteral("APOOLVER")).asString());
    }

    void writePoolCount(xmlNodePtr poolNode, const ParamRow &r)
    {
        const qint64 count = callInt(QStringLiteral("pck_ExportXML.f_QntArrayRow"),
                                     {{QStringLiteral("APARENT"), r.paramId}, {QStringLiteral("ACONFIG"), m_configId}});
        xmlNodePtr p = child(poolNode, "parameter");
        attr(p, "ID", QString::number(r.paramIdConfig));
        child(p, "type", QStringLiteral("UINT16"));
        child(p, "value", QString::number(count));
        if (r.headerIndexAPool >= 0)
            attr(child(p, "target"), "index", QString::number(r.headerIndexAPool));
    }

    void writeParameter(xmlNodePtr parent, qint64 idConfig, const QString &baseType, int length,
                        const QString &value, int headerIndex, int bitIndex)
    {
        xmlNodePtr p = child(parent, "parameter");
        attr(p, "ID", QString::number(idConfig));
        const QString type = typeName(baseType, headerIndex, bitIndex);
        child(p, "type", type);
        if (type == QLatin1String("STRING") || type == QLatin1String("BINARY"))
            child(p, "length", QString::number(length));
        child(p, "value", value);
        if (headerIndex >= 0)
            attr(child(p, "target"), "index", QString::number(headerIndex));
    }

    QString mappedValue(const QString &baseType, const QString &value, int length) const
    {
        return baseType == QLatin1String("STRING") ? m_mapper.mapString(value, length) : value;
    }

    // A plain parameter; the following rows of the same header index join its byte.
    // Returns the index of the last row taken.
    size_t writePlainParameter(xmlNodePtr poolNode, const std::vector<ParamRow> &rows, size_t i)
    {
        const ParamRow &r = rows[i];
        if (r.headerIndex == NoIndex || r.bitIndex == NoIndex) {
            writeParameter(poolNode, r.paramIdConfig, r.baseType, r.length, mappedValue(r.baseType, r.value, r.length),
                           r.headerIndex, r.bitIndex);
            return i;
        }
        HeaderByte byte;
        byte.set(r.bitIndex, r.value);
        size_t last = i;
        while (last + 1 < rows.size() && rows[last + 1].headerIndex == r.headerIndex) {
            ++last;
            byte.set(rows[last].bitIndex, rows[last].value);
        }
        writeParameter(poolNode, r.paramIdConfig, r.baseType, r.length, byte.text(), r.headerIndex, r.bitIndex);
        return last;
    }

    std::vector<ArrayRow> readArrayRows(qint64 paramId, qint64 poolId, qint64 parentLink)
    {
        db::StoredProc proc(&m_session);
        proc.setStoredProcName(m_schema + QStringLiteral(".pck_exportXML.f_GetArrayRow"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("APID"), paramId);
        proc.setParamValue(QStringLiteral("AConfigID"), m_configId);
        proc.setParamValue(QStringLiteral("ATerminalID"), m_terminal);
        proc.setParamValue(QStringLiteral("AVersion"), m_appVerId);
        proc.setParamValue(QStringLiteral("AParLink"), parentLink);
        proc.setParamValue(QStringLiteral("APHID"), poolId);
        proc.open();
        std::vector<ArrayRow> rows;
        for (proc.first(); !proc.isEof(); proc.next()) {
            ArrayRow r;
            r.rowNumber = proc.value(QStringLiteral("ROWNUMBER")).toLongLong();
            r.typificationClass = proc.value(QStringLiteral("TYPIFICATIONCLASS")).toString();
            r.paramId = proc.value(QStringLiteral("PARAMID")).toLongLong();
            r.paramIdConfig = proc.value(QStringLiteral("PARAMID_CONFIG")).toLongLong();
            r.arrRLinkId = proc.value(QStringLiteral("ARRRLINKID")).isNull()
                ? NoIndex
                : proc.value(QStringLiteral("ARRRLINKID")).toLongLong();
            r.headerIndex = intOr(proc.value(QStringLiteral("POOLHEADERINDEX")), NoIndex);
            r.baseType = proc.value(QStringLiteral("BASETYPE")).toString();
            r.cellValue = proc.value(QStringLiteral("CELLVALUETERMINAL")).toString();
            r.length = intOr(proc.value(QStringLiteral("LENGTHVALUE")), 0);
            r.bitIndex = intOr(proc.value(QStringLiteral("BITINDEX")), NoIndex);
            r.isIncIndex = intOr(proc.value(QStringLiteral("ISINCINDEX")), 0) == 1;
            rows.push_back(r);
        }
        return rows;
    }

    // Array A: its rows under an array element and one array_element_data per row outside a
    // pool header; inside one, its cells go to the pool as parameters of header bytes.
    void writeArray(xmlNodePtr parent, xmlNodePtr poolNode, qint64 paramId, qint64 paramIdConfig, int headerIndex,
                    qint64 poolId, qint64 parentLink)
    {
        const std::vector<ArrayRow> rows = readArrayRows(paramId, poolId, parentLink);
        const bool plainArray = poolId == NoIndex && paramId != m_convArrayId;
        xmlNodePtr arrayNode = nullptr;
        if (!rows.empty() && parentLink == NoIndex && plainArray)
            arrayNode = child(parent, "array");
        xmlNodePtr current = arrayNode ? arrayNode : parent;
        int runningIndex = headerIndex;
        bool first = true;
        qint64 previousRow = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const ArrayRow &r = rows[i];
            if ((first || r.rowNumber != previousRow) && plainArray) {
                current = child(arrayNode ? arrayNode : parent, "array_element_data");
                attr(current, "ID", QString::number(paramIdConfig));
                attr(current, "index", QString::number(r.rowNumber));
            }
            first = false;
            previousRow = r.rowNumber;
            if (r.typificationClass == QLatin1String("ARRAY")) {
                writeArray(current, poolNode, r.paramId, r.paramIdConfig, headerIndex, poolId, r.arrRLinkId);
            } else if (r.typificationClass == QLatin1String("PARAM") && poolId == NoIndex) {
                writeParameter(current, r.paramIdConfig, r.baseType, r.length, r.cellValue, NoIndex, NoIndex);
            } else if (r.typificationClass == QLatin1String("PARAM")) {
                if (r.headerIndex >= 0)
                    runningIndex = r.headerIndex;
                i = writePackedCell(poolNode, rows, i, runningIndex);
                if (rows[i].isIncIndex)
                    ++runningIndex;
            }
        }
    }

    // A cell of a bit-packed table: the cells up to the one that closes the byte join it.
    // A cell that closes its byte itself takes no other cell. Returns the last row taken.
    size_t writePackedCell(xmlNodePtr poolNode, const std::vector<ArrayRow> &rows, size_t i, int headerIndex)
    {
        const ArrayRow &r = rows[i];
        if (headerIndex < 0 || r.bitIndex < 0) {
            writeParameter(poolNode, r.paramIdConfig, r.baseType, r.length,
                           mappedValue(r.baseType, r.cellValue, r.length), headerIndex, r.bitIndex);
            return i;
        }
        HeaderByte byte;
        byte.set(r.bitIndex, r.cellValue);
        size_t last = i;
        while (!rows[last].isIncIndex && last + 1 < rows.size()) {
            ++last;
            byte.set(rows[last].bitIndex, rows[last].cellValue);
        }
        writeParameter(poolNode, r.paramIdConfig, r.baseType, r.length, byte.text(), headerIndex, r.bitIndex);
        return last;
    }

    db::Session &m_session;
    QString m_schema;
    int m_configId;
    QString m_terminal;
    DiacriticMapper m_mapper;
    qint64 m_appVerId = 0;
    bool m_payment = false;
    qint64 m_convArrayId = NoIndex;
    qint64 m_lastPoolCount = 0;
};

// ---- the software file list --------------------------------------------------------

void writeSoftwareList(db::Session &session, const QString &schema, int configId, const QString &fileName,
                       qint64 terminal)
{
    const Header h = readHeader(session, schema, configId);
    xmlNodePtr list = nullptr;
    DocPtr doc = newDocument("file_list", list);
    attr(list, "build_ID", h.buildConf);
    attr(list, "terminal", QString::number(terminal));
    child(child(list, "version"), "value", h.appVer);
    xmlNodePtr platform = child(list, "platform");
    attr(platform, "value", QString::number(h.tpid));
    attr(platform, "ident", h.tpIdent);
    xmlNodePtr model = child(platform, "model");
    attr(model, "value", QString::number(h.ttid));
    attr(model, "ident", h.ttIdent);
    auto files = openQuery(session, schema,
                           QStringLiteral("SELECT ID_file_KIV, FileName, FileSize, FileSeq, FileCRC32 "
                                          "FROM &shema.v_ConfigFiles WHERE ConfigID = :AConfig AND BuildID = :ABuild "
                                          "AND AppVer = :AVersion AND FileExport = 1 AND LoadType = 1 "
                                          "ORDER BY FileSeq, FileName"),
                           {{QStringLiteral("AConfig"), configId},
                            {QStringLiteral("ABuild"), h.buildId},
                            {QStringLiteral("AVersion"), h.appVerId}});
    for (files->first(); !files->isEof(); files->next()) {
        xmlNodePtr file = child(list, "file");
        attr(file, "ID_file_KIV", files->value(QStringLiteral("ID_FILE_KIV")).toString());
        attr(file, "name", files->value(QStringLiteral("FILENAME")).toString());
        attr(file, "size", files->value(QStringLiteral("FILESIZE")).toString());
        attr(file, "sequence", files->value(QStringLiteral("FILESEQ")).toString());
        attr(file, "CRC32", files->value(QStringLiteral("FILECRC32")).toString());
    }
    saveDocument(doc.get(), fileName);
}

} // namespace

bool GetCacheStatus(db::Session &session, const QString &schema, int configId, const QString &terminal)
{
    const SchemaScope scope(session, schema);
    return db::StoredProc::call(session, schema + QStringLiteral(".PCK_HELPERS.F_CACHESTATUS"),
                                QVariantMap{{QStringLiteral("ACONFIG"), configId},
                                            {QStringLiteral("ATERMINAL"), terminal}})
               .toLongLong()
        == 1;
}

void pExportConfiguration(db::Session &session, const QString &schema, int configId, const QString &caption,
                          ExportMode mode, const QString &fileName, const QString &terminal, QString *failure)
{
    Q_UNUSED(caption);
    Q_UNUSED(mode);
    if (failure)
        failure->clear();
    if (GetCacheStatus(session, schema, configId, terminal) == true || fileName.isEmpty())
        return;
    const SchemaScope scope(session, schema);
    try {
        ParameterDocument(session, schema, configId, terminal).write(fileName);
    } catch (const std::exception &e) {
        // A task export reports nothing: the missing file tells the caller.
        if (failure)
            *failure = QString::fromUtf8(e.what());
    }
}

void ExportSoftwareXML(db::Session &session, const QString &schema, int configId, const QString &fileName,
                       qint64 terminal, QString *failure)
{
    if (failure)
        failure->clear();
    if (fileName.isEmpty())
        return;
    const SchemaScope scope(session, schema);
    try {
        writeSoftwareList(session, schema, configId, fileName, terminal);
    } catch (const std::exception &e) {
        if (failure)
            *failure = QString::fromUtf8(e.what());
    }
}

void pExportXmlBlob(db::Session &session, const QString &schema, int configId, const QString &fileName,
                    const QString &terminal)
{
    try {
        const SchemaScope scope(session, schema);
        const QByteArray body = db::StoredProc::call(session, schema + QStringLiteral(".PCK_EXPORTXML.F_GETBLOB"),
                                                     QVariantMap{{QStringLiteral("ACONFIG"), configId},
                                                                 {QStringLiteral("ATERMINAL"), terminal}})
                                    .toByteArray();
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(body);
    } catch (const std::exception &) {
        // The caller checks the file: a missing or empty document is exported afresh.
    }
}
