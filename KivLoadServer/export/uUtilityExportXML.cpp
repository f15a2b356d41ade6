/*
 * Exports a terminal configuration from the database as Windows-1251 XML: the parameter document,
 * or the software file list with or without the file bodies. The entry points at the end switch
 * the session's schema, run the export and turn its exceptions into a failure text.
 * ParameterDocument walks modules, pools, parameters and arrays. A pool's plain rows are written
 * on a BatchPipe worker while the session still reads; rows that need queries wait until that
 * worker has ended. XmlOut holds the output back until save, so a document that fails earlier
 * never replaces the target file.
 */
#include "uUtilityExportXML.h"

#include "batchpipe.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "uDiacriticMapper.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <libxml/xmlwriter.h>

#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Stands for a null index, for "no pool" and for "no parent link" alike. Zero is a real header or
// bit index, so tests for a missing one compare with -1 or check for a negative number.
constexpr int NoIndex = -1;

// The message is stored as UTF-8, which is why the entry points read what() back with
// QString::fromUtf8.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(("uUtilityExportXML: " + message).toStdString());
}

// Makes the schema the session's schema for the export and restores the caller's after.
class SchemaScope
{
public:
    // The caller's schema is taken in the initializer list, before the switch below can change it.
    // An empty schema, or one that differs only in case, leaves the session as it is.
    SchemaScope(db::Session &session, const QString &schema) : m_session(session), m_previous(session.schema())
    {
        if (!schema.isEmpty() && schema.compare(m_previous, Qt::CaseInsensitive) != 0)
            m_session.setSchema(schema);
    }
    ~SchemaScope()
    {
        // Compares with the schema the session has now, so a scope that changed nothing issues no
        // switch. The catch is needed because an exception leaving a destructor would end the
        // program.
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

// One row of v_TerminalConfigShort, shared by both kinds of document. buildId stays a QVariant so
// that it goes back into the file query just as the server delivered it.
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

// The typification classes the export tells apart, read once per row.
enum class RowKind { Param, Array, APool, Other };

// The match is exact and case-sensitive. Anything else, null text included, becomes Other, and
// rows of that kind produce no parameter of their own.
RowKind rowKind(const QString &typificationClass)
{
    if (typificationClass == QLatin1String("PARAM"))
        return RowKind::Param;
    if (typificationClass == QLatin1String("ARRAY"))
        return RowKind::Array;
    if (typificationClass == QLatin1String("APOOL"))
        return RowKind::APool;
    return RowKind::Other;
}

// One row of v_ConfigParam, detached from the session so that it can cross to the worker thread.
// headerIndex names a byte of the pool header and bitIndex a bit in it; a row with both is
// gathered with its neighbours into one byte.
struct ParamRow
{
    qint64 paramId = 0;
    qint64 paramIdConfig = 0;
    int headerIndex = NoIndex;
    int bitIndex = NoIndex;
    RowKind kind = RowKind::Other;
    QString baseType;
    int length = 0;
    QString value;
    qint64 poolIdRealAPool = NoIndex;
    int headerIndexAPool = NoIndex;
};

// Holds either the header's texts or the exception that reading them raised. Keeping the exception
// as a value lets it move from the session's thread to the worker, where the first row rethrows
// it.
struct PoolHeader
{
    QString id;
    QString version;
    std::exception_ptr failure;
};

// One cell of an array. Cells with the same rowNumber form one array row; isIncIndex marks the
// cell after which the next header byte begins, and arrRLinkId is the parent link under which a
// nested array's rows are read.
struct ArrayRow
{
    qint64 rowNumber = 0;
    RowKind kind = RowKind::Other;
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

// Keeps null apart from zero: with NoIndex as fallback, null gives -1 while a stored 0 stays 0,
// the first header byte or bit.
int intOr(const QVariant &v, int fallback)
{
    return v.isNull() ? fallback : int(v.toLongLong());
}

// Opens a query with the schema name put in for the macro "shema". The SQL texts passed here spell
// it the same way, so a change of the spelling has to reach both. The text is set first because
// the macro is looked up in it.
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

// The header of one terminal of the configuration: the view has a row per terminal of
// the group, and platform, byte order and model are each terminal's own.
Header readHeader(db::Session &session, const QString &schema, int configId, qint64 terminal)
{
    auto q = openQuery(session, schema,
                       QStringLiteral("SELECT AppName, AppVer, AppVerID, TerminalPlatformID AS TPID, TPIdent, TTID, TTIdent, "
                                      "BuildID, BuildConf, TemplateConfigID FROM &shema.v_TerminalConfigShort "
                                      "WHERE TerminalConfigID = :AConfig AND TerminalID = :ATerminal"),
                       {{QStringLiteral("AConfig"), configId}, {QStringLiteral("ATerminal"), terminal}});
    // Without this stop the reads below would have no current row, and the document would carry
    // empty names and zero ids.
    if (q->isEmpty())
        fail(QStringLiteral("configuration %1 is unknown or terminal %2 is not in its group").arg(configId).arg(terminal));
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

// Blanks around the number are accepted: " 4711 " gives 4711. An empty text or "T12" ends the
// export before anything is written.
qint64 terminalNumber(const QString &terminal)
{
    bool ok = false;
    const qint64 number = terminal.trimmed().toLongLong(&ok);
    if (!ok)
        fail(QStringLiteral("terminal '%1' is not a registration number").arg(terminal));
    return number;
}

// ---- the XML writer ----------------------------------------------------------------

// Writes a document in Windows-1251 into fileName; elements appear in the order they are
// opened. The writer's converted output goes straight into a save file that only replaces
// fileName when the document is complete: a failed export leaves no file.
class XmlOut
{
public:
    // The output buffer gets this object's address as its context and calls writeChunk with it, so
    // the object must stay where it is while the writer lives; that is also why copying is deleted
    // below.
    explicit XmlOut(const QString &fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write %1: %2").arg(fileName, m_file.errorString()));
        xmlOutputBufferPtr out = xmlOutputBufferCreateIO(&XmlOut::writeChunk, nullptr, this, nullptr);
        // A writer that was created owns the buffer and frees it with itself. If there is none,
        // the buffer still belongs to this code and is closed by hand before failing.
        m_writer = out ? xmlNewTextWriter(out) : nullptr;
        if (!m_writer) {
            if (out)
                xmlOutputBufferClose(out);
            fail(QStringLiteral("cannot create the XML writer"));
        }
        xmlTextWriterSetIndent(m_writer, 1);
        xmlTextWriterSetIndentString(m_writer, BAD_CAST "  ");
        check(xmlTextWriterStartDocument(m_writer, "1.0", "windows-1251", nullptr));
    }
    ~XmlOut()
    {
        // There is still a writer here when save did not get as far as freeing it. Freeing can
        // push buffered text into m_file, which lives until after this body; QSaveFile then
        // discards whatever was not committed.
        if (m_writer)
            xmlFreeTextWriter(m_writer);
    }
    XmlOut(const XmlOut &) = delete;
    XmlOut &operator=(const XmlOut &) = delete;

    void open(const char *name) { check(xmlTextWriterStartElement(m_writer, BAD_CAST name)); }
    void close() { check(xmlTextWriterEndElement(m_writer)); }
    // libxml2 takes its input as UTF-8 and converts to the document's encoding on output, so text
    // goes through toUtf8 first. The temporary byte array lives until the call returns, which is
    // long enough for the writer to take the text.
    void attr(const char *name, const QString &value) { attr(name, value.toUtf8().constData()); }
    void attr(const char *name, const char *utf8)
    {
        check(xmlTextWriterWriteAttribute(m_writer, BAD_CAST name, BAD_CAST utf8));
    }
    void attr(const char *name, qint64 number) { attr(name, QByteArray::number(number).constData()); }
    void element(const char *name, const QString &text) { element(name, text.toUtf8().constData()); }
    void element(const char *name, const char *utf8)
    {
        check(xmlTextWriterWriteElement(m_writer, BAD_CAST name, BAD_CAST utf8));
    }
    void element(const char *name, qint64 number) { element(name, QByteArray::number(number).constData()); }

    // Must be the last call: it frees the writer, and the other methods need one. Without it the
    // destructor drops the document and a file already at the target stays untouched.
    void save()
    {
        check(xmlTextWriterEndDocument(m_writer));
        xmlFreeTextWriter(m_writer); // flushes the rest into the file
        // Keeps the destructor from freeing the same writer again if the commit below fails and
        // throws.
        m_writer = nullptr;
        // xmlFreeTextWriter returns nothing, so an error in its last flush shows only in
        // m_writeFailed. It is tested before commit, which would otherwise put the document in
        // place.
        if (m_writeFailed || !m_file.commit())
            fail(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
    }

private:
    // A failed disk write also makes libxml2 return an error, so the write flag is tested first;
    // otherwise a full disk would be reported as an encoding problem. Output is buffered, so the
    // error may surface some calls after the element that caused it.
    void check(int rc) const
    {
        if (m_writeFailed)
            fail(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString()));
        if (rc < 0)
            fail(QStringLiteral("the document cannot be written in windows-1251"));
    }

    // Called by libxml2, which expects the number of bytes taken or -1. The failure is only noted
    // here, as an exception must not pass through the C library's frames; check throws it later on
    // our side.
    static int writeChunk(void *context, const char *bytes, int length)
    {
        auto *self = static_cast<XmlOut *>(context);
        if (self->m_file.write(bytes, length) == length)
            return length;
        self->m_writeFailed = true;
        return -1;
    }

    QSaveFile m_file;
    xmlTextWriterPtr m_writer = nullptr;
    bool m_writeFailed = false;
};

// The columns a row reader needs, looked up by name once per query; rows are then read
// through the fields themselves.
template <typename Column, size_t N>
class Columns
{
public:
    // Column values serve as positions in names, so the enum and the list must keep the same order
    // and N must match both. The fields belong to the data set, which has to outlive this object.
    Columns(db::DataSet &set, const std::array<const char *, N> &names)
    {
        for (size_t i = 0; i < N; ++i)
            m_fields[i] = set.fieldByName(QLatin1String(names[i]));
    }
    QVariant operator()(Column c) const { return m_fields[size_t(c)]->value(); }

private:
    std::array<db::Field *, N> m_fields{};
};

// A row with both a header and a bit index is one whole byte by the time it is written, so its own
// type gives way to UINT8. For example, INT with indexes 3 and 0 gives UINT8, but INT with 3 and
// -1 gives INT16. Types not named here pass unchanged.
QByteArray typeName(const QString &baseType, int headerIndex, int bitIndex)
{
    if (headerIndex >= 0 && bitIndex >= 0)
        return QByteArrayLiteral("UINT8");
    if (baseType == QLatin1String("INT"))
        return QByteArrayLiteral("INT16");
    if (baseType == QLatin1String("UINT"))
        return QByteArrayLiteral("UINT16");
    return baseType.toUtf8();
}

// An empty or non-numeric text stops the export instead of counting as 0, since a silent 0 would
// change the header byte.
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
    // Slots never set stay 0, and a second value for the same bit replaces the first. A row
    // without a bit index arrives as -1 and fails here, so a row that joins a byte must have one.
    void set(int bitIndex, const QString &value)
    {
        if (bitIndex < 0 || bitIndex > 7)
            fail(QStringLiteral("bit index %1 lies outside a header byte").arg(bitIndex));
        m_slots[size_t(bitIndex)] = bitValue(value);
    }
    // Adds each slot's value shifted to its place and gives the sum in decimal: 1 in slot 0 and 1
    // in slot 3 make 1 + 8, written as "9". The sum is 64 bits wide, so a large slot value cannot
    // overflow it.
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
    // The members are built first, so the save file is already open when the table is loaded. If
    // LoadTable throws, m_out is destroyed uncommitted and no document appears.
    ParameterDocument(db::Session &session, const QString &schema, int configId, const QString &terminal,
                      const QString &fileName)
        : m_session(session), m_schema(schema), m_configId(configId), m_terminal(terminal), m_out(fileName)
    {
        // The terminals' escape sequences of the machine's locale; a locale without a
        // table stops the export with "Unsupported locale settings".
        m_mapper.LoadTable();
    }

    void write()
    {
        // Order matters from here: the header supplies m_appVerId, which the next two calls send
        // to the server, and their results decide later whether pools get a header and how arrays
        // are nested.
        const Header h = readHeader(m_session, m_schema, m_configId, terminalNumber(m_terminal));
        m_appVerId = h.appVerId;
        m_payment = isPaymentApplication();
        m_convArrayId = callInt(QStringLiteral("pck_CONFIG.f_GetConvArrayId"),
                                {{QStringLiteral("AppVersionId"), m_appVerId}});
        m_out.open("application");
        m_out.attr("name", h.appName);
        m_out.open("version");
        m_out.element("value", h.appVer);
        m_out.close();
        m_out.open("platform");
        // Platform id 4 is written as Big_Endian and any other id as Little_Endian. The id comes
        // from this terminal's own header row.
        m_out.attr("byte_ordering", h.tpid == 4 ? QStringLiteral("Big_Endian") : QStringLiteral("Little_Endian"));
        m_out.close();
        m_out.open("config");
        // ORDER BY 2 sorts by ModuleID_Config, the number written as the module's ID. The other
        // one, ModuleID, is the key that the queries for pools and parameters use.
        auto modules = openQuery(m_session, m_schema,
                                 QStringLiteral("SELECT cm.ModuleID, mc.ModuleID_Config FROM &shema.v_ConfigModule cm "
                                                "JOIN &shema.v_ModuleConfig mc ON mc.ModuleID = cm.ModuleID "
                                                "WHERE cm.TerminalConfigID = :AConfig ORDER BY 2"),
                                 {{QStringLiteral("AConfig"), m_configId}});
        for (modules->first(); !modules->isEof(); modules->next()) {
            m_out.open("module");
            m_out.attr("ID", modules->value(QStringLiteral("MODULEID_CONFIG")).toString());
            writeModule(modules->value(QStringLiteral("MODULEID")).toLongLong());
            m_out.close();
        }
        m_out.close();
        m_out.close();
        m_out.save();
    }

private:
    // Runs a server function and reads its result as a number. A null result becomes 0, which
    // writeModule takes as "no pools" or "do not write this pool".
    qint64 callInt(const QString &routine, const QVariantMap &args)
    {
        return db::StoredProc::call(m_session, m_schema + QLatin1Char('.') + routine, args).toLongLong();
    }

    // Compares the REALAPPID of this version with the application id the helper package returns. A
    // match makes writePool leave out the pool_header element; a version without a row counts as
    // no match.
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

    // A module without pools is written as one pool element with NoIndex as its id, which also
    // means no pool header is read. Otherwise its pools follow in the order of their configured
    // ids, except those the server says need no unloading.
    void writeModule(qint64 moduleId)
    {
        const QVariantMap key{{QStringLiteral("ACONFIG"), m_configId}, {QStringLiteral("AMODULE"), moduleId}};
        if (callInt(QStringLiteral("pck_ExportXML.f_ExistPools"), key) == 0) {
            writePool(moduleId, NoIndex);
            return;
        }
        auto pools = openQuery(m_session, m_schema,
                               QStringLiteral("SELECT DISTINCT PoolHeaderID, POOLHEADERID_CONFIG FROM &shema.v_ConfigPool "
                                              "WHERE TerminalConfigID = :AConfig AND ModuleID = :AModule "
                                              "ORDER BY POOLHEADERID_CONFIG"),
                               {{QStringLiteral("AConfig"), m_configId}, {QStringLiteral("AModule"), moduleId}});
        // The pool ids are collected before any pool is written, so that the loop below, which
        // calls the server and streams rows for each pool, does not depend on this cursor.
        QList<qint64> wanted;
        for (pools->first(); !pools->isEof(); pools->next())
            wanted.append(pools->value(QStringLiteral("POOLHEADERID")).toLongLong());
        for (qint64 pool : wanted) {
            QVariantMap args = key;
            args.insert(QStringLiteral("APOOL"), pool);
            if (callInt(QStringLiteral("pck_exportxml.f_needunloadpool"), args) > 0)
                writePool(moduleId, pool);
        }
    }

    // Reads the values by position, so the numbers must follow the column order of the SELECT in
    // writePool; a column added there in the middle shifts the ones after it. It runs on the
    // session's thread and, being static, touches no state the worker uses.
    static ParamRow paramRow(const QVariantList &v)
    {
        ParamRow r;
        r.paramId = v[0].toLongLong();
        r.paramIdConfig = v[1].toLongLong();
        r.headerIndex = intOr(v[2], NoIndex);
        r.bitIndex = intOr(v[3], NoIndex);
        r.kind = rowKind(v[4].toString());
        r.baseType = v[5].toString();
        r.length = intOr(v[6], 0);
        r.value = v[7].toString();
        r.poolIdRealAPool = intOr(v[8], NoIndex);
        r.headerIndexAPool = intOr(v[9], NoIndex);
        return r;
    }

    // A pool's rows are written as the server sends them, on a worker thread, while the
    // session reads the next ones. A row that needs a query of its own (an array, a pool's
    // row count) cannot be written while the rows still arrive: from there on the rows are
    // kept and written once the last one is in. Bits of one header byte arrive one after
    // the other and are written as one parameter.
    void writePool(qint64 moduleId, qint64 pool)
    {
        // Declared outside the pipe's block on purpose: if reading the rows throws, the pipe's
        // destructor joins the worker first, and the worker still uses stream until then.
        PoolStream stream;
        if (pool != NoIndex && !m_payment)
            stream.header = readPoolHeader(moduleId, pool);
        {
            // While the pipe lives, stream and m_out belong to the worker; the session's thread
            // only reads rows and pushes them. Anything that touches either from this side has to
            // wait until finish has returned.
            BatchPipe<ParamRow> pipe([&](std::vector<ParamRow> &batch) {
                for (ParamRow &r : batch)
                    streamRow(stream, r);
            });
            // The sort order brings the bits of one header byte together, which streamRow relies
            // on to merge them. Rows of class ARRAY are taken only with InArray = 0, since
            // writeArray reaches the nested ones itself. The pool id is compared with two columns,
            // so APOOL rows can come through either.
            m_session.forEachRow(
                QStringLiteral("SELECT ParamID, ParamID_Config, PoolHeaderIndex, PoolHeaderBitIndex, TypificationClass, "
                               "BaseType, LengthValue, ParamValue, PoolID_Real_APool, PoolHeaderIndex_APool "
                               "FROM &schema.v_ConfigParam WHERE TerminalConfigID = :AConfig AND ModuleID = :AModule "
                               "AND (PoolID_Real = :APool OR PoolID_Real_APool = :APool) "
                               "AND (TypificationClass <> 'ARRAY' OR InArray = 0) "
                               "ORDER BY PoolHeaderIndex, PoolHeaderBitIndex, ParamID_Config"),
                {{QStringLiteral("AConfig"), m_configId}, {QStringLiteral("AModule"), moduleId},
                 {QStringLiteral("APool"), pool}},
                [&](const QVariantList &values) { pipe.push(paramRow(values)); });
            // Joins the worker and rethrows what it threw, such as a pool header that could not be
            // read. From here on this thread alone uses stream and m_out, and the session is free
            // for the queries of the kept rows.
            pipe.finish();
        }
        // No further row comes to close the last byte, so it is written here, before the kept rows
        // that follow it in order. With no rows at all, these steps do nothing and no pool element
        // appears.
        endByte(stream);
        writeRows(stream.kept, pool);
        if (stream.opened)
            m_out.close();
    }

    // A pool being written as its rows arrive.
    struct PoolStream
    {
        std::optional<PoolHeader> header; // read before the rows, written with the first
        bool opened = false;
        std::optional<ParamRow> byteOwner; // the first row of the header byte being gathered
        HeaderByte byte;
        std::vector<ParamRow> kept;
    };

    // Takes from r only what it keeps: the rows are freed on the thread that read them.
    void streamRow(PoolStream &stream, ParamRow &r)
    {
        // The pool element is opened by the first row, so a pool without rows leaves no trace in
        // the document and a stored header failure is never raised for it.
        if (!stream.opened) {
            stream.opened = true;
            m_out.open("pool");
            if (stream.header)
                writePoolHeader(*stream.header);
        }
        if (stream.byteOwner && r.headerIndex == stream.byteOwner->headerIndex) {
            stream.byte.set(r.bitIndex, r.value);
            return;
        }
        endByte(stream);
        // Once one row is kept, all later ones are kept too, plain parameters included; writing
        // them now would put them ahead of the array they follow.
        if (!stream.kept.empty() || r.kind == RowKind::Array || r.kind == RowKind::APool) {
            stream.kept.push_back(std::move(r));
        } else if (r.kind == RowKind::Param) {
            if (r.headerIndex == NoIndex || r.bitIndex == NoIndex) {
                writeParameter(r.paramIdConfig, r.baseType, r.length, mappedValue(r.baseType, r.value, r.length),
                               r.headerIndex, r.bitIndex);
            } else {
                stream.byte = HeaderByte();
                // The bit is read before the row is moved into byteOwner, because the move leaves
                // r.value without its text.
                stream.byte.set(r.bitIndex, r.value);
                stream.byteOwner = std::move(r);
            }
        }
    }

    // Writes the gathered byte under the ID of its first row and forgets the owner, so a second
    // call does nothing. streamRow calls it before each row that does not join the byte.
    void endByte(PoolStream &stream)
    {
        if (!stream.byteOwner)
            return;
        const ParamRow &r = *stream.byteOwner;
        writeParameter(r.paramIdConfig, r.baseType, r.length, stream.byte.text(), r.headerIndex, r.bitIndex);
        stream.byteOwner.reset();
    }

    // Writes the rows streamRow put aside, on the session's thread after the worker has ended,
    // because arrays and row counts need queries of their own.
    void writeRows(const std::vector<ParamRow> &rows, qint64 pool)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            const ParamRow &r = rows[i];
            if (r.kind == RowKind::Param) {
                // The helper may take several rows and returns the last one, so the loop's own
                // increment goes on with the first row not yet written.
                i = writePlainParameter(rows, i);
            } else if (r.kind == RowKind::Array) {
                // An ordinary array is written without the pool's id, even inside a pool, so it
                // gets its array elements and its cells have no target.
                writeArray(r.paramId, r.paramIdConfig, NoIndex, NoIndex, NoIndex);
            } else if (r.kind == RowKind::APool) {
                // The count goes only into the pool that the row names in PoolID_Real_APool, and
                // once for a run of rows with the same configured id. m_lastPoolCount is kept
                // across pools, so the run can reach over a pool boundary.
                if (pool == r.poolIdRealAPool && r.paramIdConfig != m_lastPoolCount && r.paramIdConfig != NoIndex) {
                    m_lastPoolCount = r.paramIdConfig;
                    writePoolCount(r);
                }
                // The cells are written whether or not a count was; the row's header index is
                // where their numbering of header bytes starts.
                writeArray(r.paramId, r.paramIdConfig, r.headerIndex, pool, NoIndex);
            }
        }
    }

    // A pool without a header fails only when it has rows to write: the failure waits
    // for the first of them.
    PoolHeader readPoolHeader(qint64 moduleId, qint64 pool)
    {
        // Has to run before the rows are streamed, because the worker that writes the header must
        // not use the session.
        PoolHeader header;
        try {
            db::StoredProc proc(&m_session);
            proc.setStoredProcName(m_schema + QStringLiteral(".pck_ExportXML.p_GetPoolHeaderConfig"));
            proc.prepare();
            proc.setParamValue(QStringLiteral("APOOL"), pool);
            proc.setParamValue(QStringLiteral("AMODULE"), moduleId);
            proc.setParamValue(QStringLiteral("AAPPVER"), m_appVerId);
            proc.execProc();
            header.id = proc.paramByName(QStringLiteral("APOOLCONFIG")).asString();
            header.version = proc.paramByName(QStringLiteral("APOOLVER")).asString();
        } catch (...) {
            // Catches everything, not just std::exception, so that no kind of error gets out
            // before it is known whether the pool has rows.
            header.failure = std::current_exception();
        }
        return header;
    }

    void writePoolHeader(const PoolHeader &header)
    {
        if (header.failure)
            std::rethrow_exception(header.failure);
        m_out.open("pool_header");
        m_out.attr("ID", header.id);
        m_out.element("version", header.version);
        m_out.close();
    }

    // Writes the number of array rows as a parameter of its own. Its target is headerIndexAPool,
    // not the headerIndex where the cells begin.
    void writePoolCount(const ParamRow &r)
    {
        const qint64 count = callInt(QStringLiteral("pck_ExportXML.f_QntArrayRow"),
                                     {{QStringLiteral("APARENT"), r.paramId}, {QStringLiteral("ACONFIG"), m_configId}});
        m_out.open("parameter");
        m_out.attr("ID", r.paramIdConfig);
        m_out.element("type", "UINT16");
        m_out.element("value", count);
        writeTarget(r.headerIndexAPool);
        m_out.close();
    }

    // A parameter outside the pool header has no target element at all; index 0 is a real target
    // and is written.
    void writeTarget(int headerIndex)
    {
        if (headerIndex < 0)
            return;
        m_out.open("target");
        m_out.attr("index", qint64(headerIndex));
        m_out.close();
    }

    // Elements are written in the order type, length, value, target. The length is the configured
    // one, not that of the value, and is decided by the type after conversion: a BINARY row merged
    // into a header byte has become UINT8 and gets none.
    void writeParameter(qint64 idConfig, const QString &baseType, int length, const QString &value, int headerIndex,
                        int bitIndex)
    {
        m_out.open("parameter");
        m_out.attr("ID", idConfig);
        const QByteArray type = typeName(baseType, headerIndex, bitIndex);
        m_out.element("type", type.constData());
        if (type == "STRING" || type == "BINARY")
            m_out.element("length", qint64(length));
        m_out.element("value", value);
        writeTarget(headerIndex);
        m_out.close();
    }

    // Only STRING values go through the mapper, with the configured length passed along; numbers
    // and binary text are written as the server sent them. Both the worker and, after it has
    // ended, the session's thread call this.
    QString mappedValue(const QString &baseType, const QString &value, int length) const
    {
        if (baseType != QLatin1String("STRING"))
            return value;
        QString mapped;
        m_mapper.MapString(value, length, mapped);
        return mapped;
    }

    // A plain parameter; the following rows of the same header index join its byte.
    // Returns the index of the last row taken.
    size_t writePlainParameter(const std::vector<ParamRow> &rows, size_t i)
    {
        const ParamRow &r = rows[i];
        if (r.headerIndex == NoIndex || r.bitIndex == NoIndex) {
            writeParameter(r.paramIdConfig, r.baseType, r.length, mappedValue(r.baseType, r.value, r.length),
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
        writeParameter(r.paramIdConfig, r.baseType, r.length, byte.text(), r.headerIndex, r.bitIndex);
        return last;
    }

    // Reads the whole result into memory before returning, so the procedure is closed by the time
    // writeArray goes down into nested arrays, which call this again. A parentLink of NoIndex asks
    // for the rows of a top-level array.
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
        // The enumerators stand in the same order as the column names below; the two lists and the
        // number 11 change together.
        enum class C { Row, Class, Id, IdConfig, Link, Index, Type, Value, Length, Bit, IncIndex };
        const Columns<C, 11> col(proc, {"ROWNUMBER", "TYPIFICATIONCLASS", "PARAMID", "PARAMID_CONFIG", "ARRRLINKID",
                                        "POOLHEADERINDEX", "BASETYPE", "CELLVALUETERMINAL", "LENGTHVALUE", "BITINDEX",
                                        "ISINCINDEX"});
        std::vector<ArrayRow> rows;
        for (proc.first(); !proc.isEof(); proc.next()) {
            ArrayRow r;
            r.rowNumber = col(C::Row).toLongLong();
            r.kind = rowKind(col(C::Class).toString());
            r.paramId = col(C::Id).toLongLong();
            r.paramIdConfig = col(C::IdConfig).toLongLong();
            r.arrRLinkId = intOr(col(C::Link), NoIndex);
            r.headerIndex = intOr(col(C::Index), NoIndex);
            r.baseType = col(C::Type).toString();
            r.cellValue = col(C::Value).toString();
            r.length = intOr(col(C::Length), 0);
            r.bitIndex = intOr(col(C::Bit), NoIndex);
            // Null counts as not set, so a cell closes its header byte only when the column holds
            // exactly 1.
            r.isIncIndex = intOr(col(C::IncIndex), 0) == 1;
            rows.push_back(std::move(r));
        }
        return rows;
    }

    // Array A: its rows under an array element and one array_element_data per row outside a
    // pool header; inside one, its cells go to the pool as parameters of header bytes (no
    // element is open then but the pool).
    void writeArray(qint64 paramId, qint64 paramIdConfig, int headerIndex, qint64 poolId, qint64 parentLink)
    {
        const std::vector<ArrayRow> rows = readArrayRows(paramId, poolId, parentLink);
        // Array elements are written only outside a pool and not for the array whose id the server
        // returned as m_convArrayId; that array's parameters go straight into the element that is
        // open.
        const bool plainArray = poolId == NoIndex && paramId != m_convArrayId;
        // Only the top-level call opens the array element. A nested array has a parent link and
        // adds its array_element_data inside the parent's row instead. Without rows nothing is
        // opened, so no empty array element appears.
        const bool arrayOpen = !rows.empty() && parentLink == NoIndex && plainArray;
        if (arrayOpen)
            m_out.open("array");
        bool rowOpen = false;
        int runningIndex = headerIndex;
        qint64 previousRow = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const ArrayRow &r = rows[i];
            // The test for i == 0 is needed because previousRow starts at 0, and a first row
            // numbered 0 would otherwise open no element. A changed number closes the row before
            // it, so cells of one row must arrive together.
            if ((i == 0 || r.rowNumber != previousRow) && plainArray) {
                if (rowOpen)
                    m_out.close();
                m_out.open("array_element_data");
                m_out.attr("ID", paramIdConfig);
                m_out.attr("index", r.rowNumber);
                rowOpen = true;
            }
            previousRow = r.rowNumber;
            if (r.kind == RowKind::Array) {
                // The recursion reads the rows below this cell by its link. Any element of the
                // current row stays open meanwhile, so what the nested array writes lands inside
                // it.
                writeArray(r.paramId, r.paramIdConfig, headerIndex, poolId, r.arrRLinkId);
            } else if (r.kind == RowKind::Param && poolId == NoIndex) {
                // With NoIndex for both indexes the cell keeps its own type, apart from INT and
                // UINT getting their width, and has no target.
                writeParameter(r.paramIdConfig, r.baseType, r.length, r.cellValue, NoIndex, NoIndex);
            } else if (r.kind == RowKind::Param) {
                // A cell with its own header index restarts the numbering there; one without
                // continues it. Starting at 4, with two bytes that each end in a closing cell and
                // no index of their own, the targets are 4 and 5.
                if (r.headerIndex >= 0)
                    runningIndex = r.headerIndex;
                i = writePackedCell(rows, i, runningIndex);
                // After the assignment i is the last cell taken, so this tests the cell that
                // closed the byte, not the one that began it. A byte ended by the end of the rows
                // leaves the index alone.
                if (rows[i].isIncIndex)
                    ++runningIndex;
            }
        }
        // The last row has no successor to close its element. The row is closed before the array,
        // since the writer always ends the innermost open element.
        if (rowOpen)
            m_out.close();
        if (arrayOpen)
            m_out.close();
    }

    // A cell of a bit-packed table: the cells up to the one that closes the byte join it.
    // A cell that closes its byte itself takes no other cell. Returns the last row taken.
    size_t writePackedCell(const std::vector<ArrayRow> &rows, size_t i, int headerIndex)
    {
        const ArrayRow &r = rows[i];
        // Without a header byte or a bit there is nothing to pack, so the cell is written alone,
        // with its text mapped if it is a STRING.
        if (headerIndex < 0 || r.bitIndex < 0) {
            writeParameter(r.paramIdConfig, r.baseType, r.length, mappedValue(r.baseType, r.cellValue, r.length),
                           headerIndex, r.bitIndex);
            return i;
        }
        HeaderByte byte;
        byte.set(r.bitIndex, r.cellValue);
        size_t last = i;
        while (!rows[last].isIncIndex && last + 1 < rows.size()) {
            ++last;
            byte.set(rows[last].bitIndex, rows[last].cellValue);
        }
        writeParameter(r.paramIdConfig, r.baseType, r.length, byte.text(), headerIndex, r.bitIndex);
        return last;
    }

    db::Session &m_session;
    QString m_schema;
    int m_configId;
    QString m_terminal;
    TDiacriticMapper m_mapper;
    XmlOut m_out;
    qint64 m_appVerId = 0;
    bool m_payment = false;
    qint64 m_convArrayId = NoIndex;
    // The configured id of the last APOOL row whose count was written; writeRows compares with it
    // to avoid writing the count again for the next row of the same id.
    qint64 m_lastPoolCount = 0;
};

// ---- the software file list --------------------------------------------------------

struct ListedFile
{
    qint64 bodyId = 0;
    QString name;
};

// Writes the software file list: the files agents load, or every exported file of the
// configuration for an operator's export. Returns the files listed.
QList<ListedFile> writeSoftwareList(db::Session &session, const QString &schema, int configId, const QString &fileName,
                                    qint64 terminal, bool loadedOnly)
{
    // Read before the output is opened, so an unknown configuration or terminal fails without
    // touching the target folder. The file query below also depends on it for the build and
    // version.
    const Header h = readHeader(session, schema, configId, terminal);
    XmlOut out(fileName);
    out.open("file_list");
    out.attr("build_ID", h.buildConf);
    out.attr("terminal", QString::number(terminal));
    out.open("version");
    out.element("value", h.appVer);
    out.close();
    out.open("platform");
    out.attr("value", QString::number(h.tpid));
    out.attr("ident", h.tpIdent);
    out.open("model");
    out.attr("value", QString::number(h.ttid));
    out.attr("ident", h.ttIdent);
    out.close();
    out.close();
    // The optional condition ends in a blank because ORDER BY follows it directly. It is put into
    // the text before openQuery sees it; the values themselves are bound as parameters.
    auto files = openQuery(session, schema,
                           QStringLiteral("SELECT ID_file_KIV, FileName, FileSize, FileSeq, FileCRC32 "
                                          "FROM &shema.v_ConfigFiles WHERE ConfigID = :AConfig AND BuildID = :ABuild "
                                          "AND AppVer = :AVersion AND FileExport = 1 %1"
                                          "ORDER BY FileSeq, FileName")
                               .arg(loadedOnly ? QStringLiteral("AND LoadType = 1 ") : QString()),
                           {{QStringLiteral("AConfig"), configId},
                            {QStringLiteral("ABuild"), h.buildId},
                            {QStringLiteral("AVersion"), h.appVerId}});
    QList<ListedFile> listed;
    for (files->first(); !files->isEof(); files->next()) {
        const ListedFile file{files->value(QStringLiteral("ID_FILE_KIV")).toLongLong(),
                              files->value(QStringLiteral("FILENAME")).toString()};
        out.open("file");
        out.attr("ID_file_KIV", QString::number(file.bodyId));
        out.attr("name", file.name);
        out.attr("size", files->value(QStringLiteral("FILESIZE")).toString());
        out.attr("sequence", files->value(QStringLiteral("FILESEQ")).toString());
        out.attr("CRC32", files->value(QStringLiteral("FILECRC32")).toString());
        out.close();
        listed.append(file);
    }
    out.close();
    // The list is in place from here on. If a body fails to be written afterwards, the list stays,
    // and the caller learns of it only through the failure text.
    out.save();
    return listed;
}

// The bodies of the listed files in the folder named like the list without its
// extension, made afresh. A name that is not a plain file name is refused: it would
// write outside the folder.
void writeBodies(db::Session &session, const QString &schema, const QString &listFile, const QList<ListedFile> &files)
{
    const QFileInfo list(listFile);
    // completeBaseName cuts only the last extension: "out/list.v2.xml" gives the folder
    // "out/list.v2". An existing folder of that name is deleted with all its contents, so that no
    // file of an earlier export remains among the new ones.
    QDir folder(list.dir().filePath(list.completeBaseName()));
    if (folder.exists() && !folder.removeRecursively())
        fail(QStringLiteral("cannot empty %1").arg(folder.path()));
    if (!QDir().mkpath(folder.path()))
        fail(QStringLiteral("cannot create %1").arg(folder.path()));
    for (const ListedFile &file : files) {
        const QString name = file.name.toUpper();
        // QFileInfo finds a path in "A/B", but "." and ".." pass its test as names, and a
        // backslash is no separator for it outside Windows; each is therefore checked separately.
        if (name.isEmpty() || QFileInfo(name).fileName() != name || name == QLatin1String(".") || name == QLatin1String("..")
            || name.contains(QLatin1Char('\\')))
            fail(QStringLiteral("file name '%1' is not a plain file name").arg(file.name));
        db::StoredProc proc(&session);
        proc.setStoredProcName(schema + QStringLiteral(".pck_ExportXML.f_GetFileData"));
        proc.prepare();
        proc.setParamValue(QStringLiteral("AFileID"), file.bodyId);
        proc.execProc();
        // A reported size of 0 or less gives an empty body, and the file is still created, so each
        // listed file has a counterpart in the folder.
        const QByteArray body = proc.paramByName(QStringLiteral("ASizeOut")).asInteger() > 0 ? proc.result().toByteArray()
                                                                                                : QByteArray();
        QSaveFile out(folder.filePath(name));
        // The steps run from left to right and stop at the first that fails, so a short write is
        // never committed. Files are committed one by one: those before a failure stay in the
        // folder.
        if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
            fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    }
}

} // namespace

// Returns true only for a status of exactly 1. It catches nothing, so a failed call reaches the
// caller as an exception, not as false.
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
    // Cleared first so that a text from an earlier export cannot pass for a new failure. The
    // pointer may be null if the caller does not want the text.
    if (failure)
        failure->clear();
    // A cache status of 1 or an empty file name ends the export with no file and no failure text,
    // so an empty failure alone does not prove that a document was written.
    if (GetCacheStatus(session, schema, configId, terminal) == true || fileName.isEmpty())
        return;
    const SchemaScope scope(session, schema);
    try {
        // The temporary lives just for this statement, so its queries and save file are gone
        // before the catch block runs and before scope gives the session its old schema back.
        ParameterDocument(session, schema, configId, terminal, fileName).write();
    } catch (const std::exception &e) {
        // A task export reports nothing: the missing file tells the caller.
        if (failure)
            *failure = QString::fromUtf8(e.what());
    }
}

namespace {

// The software list with or without the bodies; a failure only through failure.
void exportSoftware(db::Session &session, const QString &schema, int configId, const QString &fileName, qint64 terminal,
                    bool withBodies, QString *failure)
{
    if (failure)
        failure->clear();
    if (fileName.isEmpty())
        return;
    const SchemaScope scope(session, schema);
    try {
        // Without bodies the list is limited to files with LoadType 1; with bodies it holds all
        // exported files. The list is written first because its result says which bodies to fetch.
        const QList<ListedFile> files = writeSoftwareList(session, schema, configId, fileName, terminal, !withBodies);
        if (withBodies)
            writeBodies(session, schema, fileName, files);
    } catch (const std::exception &e) {
        if (failure)
            *failure = QString::fromUtf8(e.what());
    }
}

} // namespace

void ExportSoftwareXML(db::Session &session, const QString &schema, int configId, const QString &fileName,
                       qint64 terminal, QString *failure)
{
    exportSoftware(session, schema, configId, fileName, terminal, false, failure);
}

void ExportSoftwareWithBodies(db::Session &session, const QString &schema, int configId, const QString &fileName,
                              qint64 terminal, QString *failure)
{
    exportSoftware(session, schema, configId, fileName, terminal, true, failure);
}

// Builds the name from version, template id and schema: version 2.5, template 17 and schema S give
// "2.5_17_S.xml". The query has no terminal, so the first row returned stands for the
// configuration; an unknown configuration gives an empty name.
QString DefaultConfigFileName(db::Session &session, const QString &schema, int configId)
{
    try {
        const SchemaScope scope(session, schema);
        auto q = openQuery(session, schema,
                           QStringLiteral("SELECT AppVer, TemplateConfigID FROM &shema.v_TerminalConfigShort "
                                          "WHERE TerminalConfigID = :AConfig"),
                           {{QStringLiteral("AConfig"), configId}});
        if (q->isEmpty())
            return {};
        q->first();
        return QStringLiteral("%1_%2_%3.xml")
            .arg(q->value(QStringLiteral("APPVER")).toString())
            .arg(q->value(QStringLiteral("TEMPLATECONFIGID")).toLongLong())
            .arg(schema);
    } catch (const std::exception &) {
        return {}; // the dialog proposes no name
    }
}

// Writes the document the server returns as one blob, byte for byte, without XmlOut.
void pExportXmlBlob(db::Session &session, const QString &schema, int configId, const QString &fileName,
                    const QString &terminal)
{
    try {
        const SchemaScope scope(session, schema);
        const QByteArray body = db::StoredProc::call(session, schema + QStringLiteral(".PCK_EXPORTXML.F_GETBLOB"),
                                                     QVariantMap{{QStringLiteral("ACONFIG"), configId},
                                                                 {QStringLiteral("ATERMINAL"), terminal}})
                                    .toByteArray();
        // The file is opened only after the call has returned, so a failed call leaves an existing
        // file as it was. An empty result still truncates it.
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(body);
    } catch (const std::exception &) {
        // The caller checks the file: a missing or empty document is exported afresh.
    }
}
