#include "kivtask.h"

#include "callerror.h"
#include "loadservererror.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "textcodec.h"
#include "uKivDCOMConstants.h"
#include "uUtilityExportXML.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int TaskParams = 1;
constexpr int TaskSoft = 2;
// Requests larger than this are not task requests.
constexpr int MaxRequestBytes = 1 << 20;

QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

QByteArray readWholeFile(const QString &fileName, qint64 size)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw LoadServerError(QStringLiteral("cannot open %1: %2").arg(fileName, f.errorString()));
    QByteArray bytes = f.read(size);
    if (bytes.size() != size)
        throw LoadServerError(QStringLiteral("cannot read %1 bytes of %2").arg(size).arg(fileName));
    return bytes;
}

qint64 existingFileSize(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw LoadServerError(QStringLiteral("file %1 does not exist").arg(fileName));
    return info.size();
}

QString childText(xmlNodePtr node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// Fills the "%s" places of a log text in order.
QString formatS(QString format, const QStringList &args)
{
    qsizetype from = 0;
    for (const QString &arg : args) {
        const qsizetype at = format.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        format.replace(at, 2, arg);
        from = at + arg.size();
    }
    return format;
}

int toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw LoadServerError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace

KivTask::KivTask(const KivTaskEnvironment &environment)
    : m_env(environment),
      m_log(environment.exeFolder, environment.language),
      m_folders(environment.exeFolder),
      m_session(std::make_unique<db::Session>())
{
    create();
}

KivTask::~KivTask()
{
    try {
        if (m_options.log && m_options.callMethod)
            begin(QStringLiteral("Upload"));
        m_session.reset();
        if (m_options.log && m_options.callMethod)
            end(QStringLiteral("Upload"));
    } catch (const std::exception &e) {
        try {
            error("rsDCOMServerErrDestroy", exceptionMessage(e));
        } catch (const std::exception &) {
            // Nothing is left to tell: the log itself cannot be written.
        }
    }
}

void KivTask::create()
{
    try {
        m_options = LoadServerOptions::read(m_log, m_env.fileVersion);
        if (!connectSession())
            throw LoadServerError(text("rsWordError"));
        if (m_options.callMethod)
            logLine(true, text("rsDCOMEndLoadRes"));
        m_folders.clearWorkFolder(m_log, m_options.log, KivDCOM::FolderTaskList);
        m_folders.clearWorkFolder(m_log, m_options.log, KivDCOM::FolderFilesData);
        if (m_options.archive)
            archiveLogs();
    } catch (const std::exception &e) {
        try {
            error("rsDCOMServerErrCreate", exceptionMessage(e));
        } catch (const std::exception &logFailure) {
            throw com::CallError(QStringLiteral("KivTask: %1").arg(exceptionMessage(logFailure)));
        }
    }
}

void KivTask::archiveLogs()
{
    plain(text("rsDCOMArchLogBegin"));
    // The date of the last run must read as a date; a damaged value fails this step.
    DailyLog::logTextToDate(m_options.arcData);
    const int days = LoadServerOptions::archiveDays(m_options.arcPeriod);
    if (days >= 0 && QFileInfo(m_folders.path(KivDCOM::FolderTaskList)).isDir())
        WorkFolders::zipLogs(m_log, m_log.folder(), days);
    plain(text("rsDCOMArchLogEnd"));
}

// ---- log helpers -------------------------------------------------------------------

QString KivTask::text(const char *key) const
{
    return m_log.text(QString::fromLatin1(key));
}

void KivTask::logLine(bool enabled, const QString &message) const
{
    if (m_options.log && enabled)
        m_log.addDebug(message);
}

void KivTask::begin(const QString &stem) const
{
    logLine(m_options.callMethod, m_log.text(QStringLiteral("rsDCOMBegin") + stem));
}

void KivTask::end(const QString &stem) const
{
    logLine(m_options.callMethod, m_log.text(QStringLiteral("rsDCOMEnd") + stem));
}

void KivTask::entry(const QString &message) const { logLine(m_options.entryParams, message); }
void KivTask::result(const QString &message) const { logLine(m_options.exitParams, message); }
void KivTask::internal(const QString &message) const { logLine(m_options.internalParams, message); }
void KivTask::plain(const QString &message) const { logLine(true, message); }

void KivTask::error(const char *key, const QString &message) const
{
    m_log.addError(text(key), message);
}

void KivTask::failOn(const char *key, const QString &message) const
{
    error(key, message);
    throw LoadServerError(text("rsWordError"));
}

// Runs an operation's body between its begin and end lines; any failure becomes the
// operation's error line. Only a failure to write that error line escapes, as a failed
// call.
template<typename Body>
void KivTask::guarded(const QString &stem, const char *errorKey, Body body)
{
    try {
        begin(stem);
        body();
        end(stem);
    } catch (const std::exception &e) {
        try {
            error(errorKey, exceptionMessage(e));
        } catch (const std::exception &logFailure) {
            throw com::CallError(QStringLiteral("KivTask: %1").arg(exceptionMessage(logFailure)));
        }
    }
}

QString KivTask::routine(const QString &name) const
{
    return m_options.shema + QLatin1Char('.') + name;
}

void KivTask::ensureFolder(const QString &name, const char *errorKey) const
{
    const QString folder = m_folders.path(name);
    if (!QDir().mkpath(folder))
        failOn(errorKey, formatS(text("rsDCOMServerErrCreateDir"), {folder}));
}

// ---- connection --------------------------------------------------------------------

bool KivTask::connectSession()
{
    try {
        begin(QStringLiteral("Connect"));
        m_session->connect(m_options.serverName, m_env.dbUser, m_env.dbPassword);
        if (!m_options.shema.isEmpty())
            m_session->setSchema(m_options.shema);
        internal(QStringLiteral("{Connect} - Connected = ") + boolText(m_session->isConnected()));
        end(QStringLiteral("Connect"));
    } catch (const std::exception &e) {
        const int err = errno;
        try {
            error("rsDCOMServerErrConnect",
                  QStringLiteral("FSession.LastError = %1; GetLastError: %2 {%3}; E.Message = %4")
                      .arg(m_session->lastErrorCode())
                      .arg(err)
                      .arg(QString::fromLocal8Bit(std::strerror(err)), exceptionMessage(e)));
        } catch (const std::exception &) {
            return false;
        }
    }
    return true;
}

void KivTask::Connect()
{
    if (!connectSession())
        throw com::CallError(QStringLiteral("KivTask::Connect: the error line cannot be written"));
}

void KivTask::Disconnect()
{
    try {
        begin(QStringLiteral("Discon"));
        m_session->disconnect();
        internal(QStringLiteral("{Disconnect} - Connected = ") + boolText(m_session->isConnected()));
        end(QStringLiteral("Discon"));
    } catch (const std::exception &e) {
        // This object is finished; the server and its other agents go on.
        m_ended = true;
        try {
            error("rsDCOMServerErrDisConnect", exceptionMessage(e));
        } catch (const std::exception &) {
        }
        if (m_onEnded)
            m_onEnded();
    }
}

void KivTask::TestConnect()
{
    guarded(QStringLiteral("TestConnect"), "rsDCOMServerErrTestConnect", [this] {
        QDateTime serverTime;
        try {
            serverTime = m_session->singleValue(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM &schema.DUAL"))
                             .toDateTime();
        } catch (const std::exception &) {
            if (!connectSession())
                failOn("rsDCOMServerErrorConnect", text("rsWordError"));
            return;
        }
        internal(QStringLiteral("{TestConnect} - SERVER_DATETIME = ")
                 + serverTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    });
}

QString KivTask::KivLoadServerVersion()
{
    QString version;
    try {
        begin(QStringLiteral("GetServerVer"));
        version = KivDCOM::ServerVersion;
        result(QStringLiteral("{KivLoadServerVersion} - Result: WideString = ") + version);
        end(QStringLiteral("GetServerVer"));
    } catch (const std::exception &e) {
        throw com::CallError(QStringLiteral("KivTask::KivLoadServerVersion: %1").arg(exceptionMessage(e)));
    }
    return version;
}

// ---- task lists --------------------------------------------------------------------

bool KivTask::findConfiguration(const Request &request, int &configId, int &loadMode)
{
    db::Query q(m_session.get());
    q.setSql(QStringLiteral("SELECT TerminalConfigID,        LoadMode FROM   &Schema.v_TerminalConfigShort "
                            "WHERE  TerminalID = :p_terminal_id AND    AppName = :p_app_name AND    LoadMode > 0"));
    if (db::Macro *m = q.findMacro(QStringLiteral("Schema")))
        m->setValue(m_options.shema);
    q.setParamValue(QStringLiteral("p_terminal_id"), request.regId);
    q.setParamValue(QStringLiteral("p_app_name"), request.appName);
    q.open();
    if (q.isEmpty())
        return false;
    q.first();
    configId = q.value(QStringLiteral("TERMINALCONFIGID")).toInt();
    loadMode = q.value(QStringLiteral("LOADMODE")).toInt();
    return true;
}

int KivTask::insertTaskToDatabase(int type, int configId, int pair, const Request &request)
{
    int id = 0;
    try {
        begin(QStringLiteral("CreateTask"));
        entry(QStringLiteral("{InsertTaskToDatabase} - ConfigID = %1; Type = %2; Term = %3; AppName = %4; PairTask = %5")
                  .arg(configId).arg(type).arg(request.regId).arg(request.appName).arg(pair));
        id = db::StoredProc::call(*m_session, routine(QStringLiteral("pck_ExportXML.f_InsTask")),
                                  QVariantMap{{QStringLiteral("AType"), type},
                                              {QStringLiteral("AConfig"), configId},
                                              {QStringLiteral("ATerm"), request.regId},
                                              {QStringLiteral("AApp"), request.appName},
                                              {QStringLiteral("APair"), pair}})
                 .toInt();
        // Other agents' sessions must see the task at once.
        m_session->commit();
        result(QStringLiteral("{InsertTaskToDatabase} - Result: integer = %1").arg(id));
        end(QStringLiteral("CreateTask"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrInsTask", exceptionMessage(e));
    }
    return id;
}

QString KivTask::frameString(int id, int type, int kind) const
{
    QString line;
    try {
        begin(QStringLiteral("CreateTaskList"));
        entry(QStringLiteral("{fFrameString} - ID = %1; Type = %2").arg(id).arg(type));
        line = kind == 1 ? QStringLiteral("%1#%2").arg(id).arg(type)
                         : QStringLiteral("<task ID=\"%1\" type=\"%2\"/>").arg(id).arg(type);
        result(QStringLiteral("{fFrameString} - Result: string = ") + line);
        end(QStringLiteral("CreateTaskList"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrFrameStr", exceptionMessage(e));
    }
    return line;
}

// The first configuration row of the terminal for the application becomes a software task
// and a parameter task paired with it, as far as its load mode and the wishes allow.
QList<KivTask::CreatedTask> KivTask::createTasks(const Request &request, int configId, int loadMode, bool wantSoft,
                                                 bool wantParams)
{
    QList<CreatedTask> created;
    int softId = -1;
    if (wantSoft && (loadMode == 2 || loadMode == 3)) {
        softId = insertTaskToDatabase(TaskSoft, configId, -1, request);
        created.append({softId, TaskSoft});
    }
    if (wantParams && (loadMode == 1 || loadMode == 3))
        created.append({insertTaskToDatabase(TaskParams, configId, softId, request), TaskParams});
    return created;
}

// Returns the list's size and fills content with its bytes: the caller that hands the list
// out must not read the file again, since a new object may empty the folder meanwhile.
int KivTask::buildTaskList(const QString &RegID, qint64 regId, const QString &AppName, const QString &AppVer,
                           QByteArray *content)
{
    ensureFolder(KivDCOM::FolderTaskList, "rsDCOMServerErrorListPath");
    const QString listFile = m_folders.taskListFile(RegID, AppName);
    if (QFileInfo::exists(listFile)) {
        const qint64 existing = QFileInfo(listFile).size();
        if (content)
            *content = readWholeFile(listFile, existing);
        return int(existing);
    }
    m_currentTerminal = RegID;
    Request request{regId, AppName, AppVer, {}};
    int configId = 0;
    int loadMode = 0;
    if (!findConfiguration(request, configId, loadMode))
        return 0;
    if (m_env.writeLog)
        m_env.writeLog(QStringLiteral("LoadMode = %1").arg(loadMode));
    QStringList lines;
    for (const CreatedTask &t : createTasks(request, configId, loadMode, true, true))
        lines.append(frameString(t.id, t.type, 1));
    QFile f(listFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(listFile, f.errorString()));
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    if (f.write(bytes) != bytes.size())
        throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(listFile, f.errorString()));
    f.close();
    if (content)
        *content = bytes;
    return int(bytes.size());
}

int KivTask::GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    return taskListSize(RegID, AppName, AppVer, nullptr);
}

int KivTask::taskListSize(const QString &RegID, const QString &AppName, const QString &AppVer, QByteArray *content)
{
    bool isNumber = false;
    const qint64 regId = RegID.toLongLong(&isNumber);
    if (!isNumber)
        throw com::CallError(QStringLiteral("KivTask::GetTaskListSize: '%1' is not a valid integer value").arg(RegID));
    int size = 0;
    guarded(QStringLiteral("GetTaskListSize"), "rsDCOMServerErrGetListSize", [&] {
        entry(QStringLiteral("{GetTaskListSize} - RegID = %1; AppName = %2; AppVer = %3").arg(RegID, AppName, AppVer));
        try {
            size = buildTaskList(RegID, regId, AppName, AppVer, content);
        } catch (const std::exception &e) {
            plain(QStringLiteral("ERROR: ") + exceptionMessage(e));
            throw;
        }
        result(QStringLiteral("{GetTaskListSize} - Result: integer = %1").arg(size));
    });
    return size;
}

QByteArray KivTask::GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    QByteArray bytes;
    guarded(QStringLiteral("GetTaskList"), "rsDCOMServerErrGetList", [&] {
        entry(QStringLiteral("{GetTaskList} - RegID = %1; AppName = %2; AppVer = %3").arg(RegID, AppName, AppVer));
        int size = 0;
        QByteArray content;
        try {
            size = taskListSize(RegID, AppName, AppVer, &content);
        } catch (const com::CallError &e) {
            throw LoadServerError(e.message());
        }
        if (size <= 0)
            return;
        bytes = content;
        QFile::remove(m_folders.taskListFile(RegID, AppName));
    });
    return bytes;
}

KivTask::Request KivTask::parseRequest(const QByteArray &xml) const
{
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "request.xml", nullptr, options);
    if (!doc) {
        const xmlError *err = xmlGetLastError();
        throw LoadServerError(QStringLiteral("the task request is not well-formed XML: %1")
                                  .arg(err && err->message ? QString::fromUtf8(err->message).trimmed() : QString()));
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> guard(doc, &xmlFreeDoc);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    const QString rootName = root ? QString::fromUtf8(reinterpret_cast<const char *>(root->name)) : QString();
    if (rootName != QLatin1String("TerminalAuth")) {
        failOn("rsDCOMServerErrorIdent",
               formatS(text("rsDCOMServerErrMainTagIdent"), {rootName, QStringLiteral("TerminalAuth")}));
    }
    Request request;
    bool haveReg = false, haveName = false, haveVer = false;
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(n->name));
        if (name == QLatin1String("RegID") && !haveReg) {
            request.regId = toInt(childText(n));
            haveReg = true;
        } else if (name == QLatin1String("AppName") && !haveName) {
            request.appName = childText(n);
            haveName = true;
        } else if (name == QLatin1String("AppVer") && !haveVer) {
            request.appVer = childText(n);
            haveVer = true;
        }
    }
    if (!haveReg || !haveName || !haveVer)
        throw LoadServerError(QStringLiteral("the task request lacks RegID, AppName or AppVer"));
    entry(QStringLiteral("{FillParamsByXmlValues} - TermID = %1; AppName = %2; AppVer = %3")
              .arg(request.regId).arg(request.appName, request.appVer));
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "TaskType"))
            request.taskTypes.append(toInt(childText(n)));
    }
    for (int i = 0; i < request.taskTypes.size(); ++i)
        internal(QStringLiteral("{FillParamsByXmlValues} TaskType_%1 = %2").arg(i).arg(request.taskTypes.at(i)));
    return request;
}

QByteArray KivTask::GetXMLTaskList(const QByteArray &TerminalFileID)
{
    static const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    static const QString open = QStringLiteral("<tasklist terminal=\"%1\">");
    static const QString close = QStringLiteral("</tasklist>");
    auto reply = [](const QStringList &lines) { return rtl::toCp1251(lines.join(QStringLiteral("\r\n"))); };
    const QByteArray emptyReply = reply({header, open.arg(0), close});

    QByteArray bytes = emptyReply;
    try {
        begin(QStringLiteral("GetTaskListXML"));
        if (TerminalFileID.isEmpty()) {
            internal(text("rsDCOMFileisEmpty"));
        } else if (TerminalFileID.size() > MaxRequestBytes) {
            throw LoadServerError(QStringLiteral("the task request is larger than %1 bytes").arg(MaxRequestBytes));
        } else {
            const Request request = parseRequest(TerminalFileID);
            QStringList lines{header, open.arg(request.regId)};
            if (request.taskTypes.isEmpty()) {
                internal(text("rsDCOMNoTask"));
            } else {
                int configId = 0;
                int loadMode = 0;
                if (!findConfiguration(request, configId, loadMode)) {
                    internal(formatS(text("rsDCOMNoPreparetask"), {QString::number(request.regId)}));
                } else {
                    for (const CreatedTask &t : createTasks(request, configId, loadMode, request.taskTypes.contains(TaskSoft),
                                                            request.taskTypes.contains(TaskParams)))
                        lines.append(frameString(t.id, t.type, 2));
                }
            }
            lines.append(close);
            bytes = reply(lines);
        }
        end(QStringLiteral("GetTaskListXML"));
    } catch (const std::exception &e) {
        bytes = emptyReply;
        try {
            error("rsDCOMServerErrGetListXML", exceptionMessage(e));
        } catch (const std::exception &logFailure) {
            throw com::CallError(QStringLiteral("KivTask: %1").arg(exceptionMessage(logFailure)));
        }
    }
    return bytes;
}

// ---- task documents ----------------------------------------------------------------

void KivTask::writeCache(int configId, const QString &terminal, const QString &fileName)
{
    const QByteArray document = readWholeFile(fileName, existingFileSize(fileName));
    try {
        db::StoredProc::call(*m_session, routine(QStringLiteral("PCK_EXPORTXML.P_UPDCASHEBLOB")),
                             QVariantMap{{QStringLiteral("ATerminalConfigID"), configId},
                                         {QStringLiteral("ATerminalId"), terminal},
                                         {QStringLiteral("blob_value"), document}});
        m_session->commit();
    } catch (const std::exception &e) {
        plain(QStringLiteral("ERROR: ") + exceptionMessage(e));
    }
}

int KivTask::taskParamData(int configId, int taskId)
{
    int size = 0;
    try {
        begin(QStringLiteral("CreateFileLoadSW"));
        entry(QStringLiteral("{fGetTaskParamData} - ConfigID = %1; TaskID = %2").arg(configId).arg(taskId));
        const QString file = m_folders.taskFile(taskId);
        plain(text("rsDCOMUploadCache"));
        bool cached = false;
        try {
            cached = GetCacheStatus(*m_session, m_options.shema, configId, m_currentTerminal);
        } catch (const std::exception &) {
            cached = false;
        }
        if (!QFileInfo::exists(file) && cached)
            pExportXmlBlob(*m_session, m_options.shema, configId, file, m_currentTerminal);
        plain(text("rsDCOMEndCheckCache"));
        const QFileInfo info(file);
        const qint64 cacheSize = info.exists() && info.isReadable() ? info.size() : -1;
        plain(text("rsDCOMCacheFileSize") + QString::number(cacheSize));
        if (cacheSize <= 0)
            QFile::remove(file);
        plain(text("rsDCOMBeginExportToXML"));
        if (!QFileInfo::exists(file)) {
            pExportConfiguration(*m_session, m_options.shema, configId, QString(), ExportMode::Task, file,
                                 m_currentTerminal);
            if (!cached && QFileInfo::exists(file))
                writeCache(configId, m_currentTerminal, file);
        }
        plain(text("rsDCOMEndExportToXML"));
        size = int(existingFileSize(file));
        result(QStringLiteral("{fGetTaskParamData} - Result: integer = %1").arg(size));
        end(QStringLiteral("CreateFileLoadSW"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrGetTaskParam", exceptionMessage(e));
    }
    return size;
}

int KivTask::taskSoftData(int configId, int taskId)
{
    int size = 0;
    try {
        begin(QStringLiteral("CreateFile"));
        entry(QStringLiteral("{fGetTaskSoftData} - ConfigID = %1; TaskID = %2").arg(configId).arg(taskId));
        const QString file = m_folders.taskFile(taskId);
        if (!QFileInfo::exists(file)) {
            bool ok = false;
            const qint64 terminal = m_currentTerminal.toLongLong(&ok);
            if (!ok)
                throw LoadServerError(QStringLiteral("'%1' is not a valid integer value").arg(m_currentTerminal));
            ExportSoftwareXML(*m_session, m_options.shema, configId, file, terminal);
        }
        size = int(existingFileSize(file));
        result(QStringLiteral("{fGetTaskSoftData} - Result: integer = %1").arg(size));
        end(QStringLiteral("CreateFile"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrGetTaskSoft", exceptionMessage(e));
    }
    return size;
}

int KivTask::GetTaskSize(int ID)
{
    int size = 0;
    guarded(QStringLiteral("QueryGetSize"), "rsDCOMServerErrGetTaskSize", [&] {
        entry(QStringLiteral("{GetTaskSize} - ID = %1").arg(ID));
        ensureFolder(KivDCOM::FolderTaskData, "rsDCOMServerErrorTaskPath");
        db::StoredProc proc(m_session.get());
        proc.setStoredProcName(routine(QStringLiteral("pck_ExportXML.p_GetTask")));
        proc.prepare();
        proc.setParamValue(QStringLiteral("ATask"), ID);
        proc.execProc();
        m_currentTerminal = proc.paramByName(QStringLiteral("ATermIdOut")).asString();
        const int type = int(proc.paramByName(QStringLiteral("ATypeOut")).asInteger());
        const int configId = int(proc.paramByName(QStringLiteral("AConfigOut")).asInteger());
        if (type == TaskParams)
            size = taskParamData(configId, ID);
        else if (type == TaskSoft)
            size = taskSoftData(configId, ID);
        result(QStringLiteral("{GetTaskSize} - Result: integer = %1").arg(size));
    });
    return size;
}

QByteArray KivTask::GetTaskData(int ID)
{
    QByteArray bytes;
    guarded(QStringLiteral("QueryGetTask"), "rsDCOMServerErrGetTaskData", [&] {
        entry(QStringLiteral("{GetTaskData} - ID = %1").arg(ID));
        const int size = GetTaskSize(ID);
        if (size > 0)
            bytes = readWholeFile(m_folders.taskFile(ID), size);
    });
    return bytes;
}

// ---- file bodies -------------------------------------------------------------------

int KivTask::GetFileBodySize(int TaskID, int FileID)
{
    return fileBodySize(TaskID, FileID, nullptr);
}

// Fetches the body into its file and, for GetFileBody, into content as well, so that a
// new object's emptying of "FilesData" cannot take the body away between the two steps.
int KivTask::fileBodySize(int TaskID, int FileID, QByteArray *content)
{
    int size = 0;
    guarded(QStringLiteral("GetFileBodySize"), "rsDCOMServerErrGetFBodySize", [&] {
        entry(QStringLiteral("{GetFileBodySize} - TaskID = %1; FileID = %2").arg(TaskID).arg(FileID));
        ensureFolder(KivDCOM::FolderFilesData, "rsDCOMServerErrorFilesPath");
        db::StoredProc proc(m_session.get());
        proc.setStoredProcName(routine(QStringLiteral("pck_ExportXML.f_GetFileData")));
        proc.prepare();
        proc.setParamValue(QStringLiteral("AFileID"), FileID);
        proc.execProc();
        const qint64 stored = proc.paramByName(QStringLiteral("ASizeOut")).asInteger();
        if (stored > 0) {
            const QByteArray body = proc.result().toByteArray();
            const QString fileName = m_folders.bodyFile(TaskID, FileID);
            QFile f(fileName);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(body) != body.size())
                throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(fileName, f.errorString()));
            if (content)
                *content = body;
        }
        size = int(stored);
        result(QStringLiteral("{GetFileBodySize} - Result: integer = %1").arg(size));
    });
    return size;
}

QByteArray KivTask::GetFileBody(int TaskID, int FileID)
{
    QByteArray bytes;
    guarded(QStringLiteral("GetFileBody"), "rsDCOMServerErrGetFileBody", [&] {
        entry(QStringLiteral("{GetFileBody} - TaskID = %1; FileID = %2").arg(TaskID).arg(FileID));
        QByteArray content;
        const int size = fileBodySize(TaskID, FileID, &content);
        if (size > 0)
            bytes = content;
    });
    return bytes;
}

// ---- status ------------------------------------------------------------------------

void KivTask::clearTask(int taskId)
{
    try {
        begin(QStringLiteral("pClearTask"));
        entry(QStringLiteral("{pClearTask} - ATaskID = %1").arg(taskId));
        m_folders.clearTask(taskId);
        end(QStringLiteral("pClearTask"));
    } catch (const std::exception &e) {
        error("rsDCOMServerErrClearTask", exceptionMessage(e));
    }
}

void KivTask::SetTaskStatus(int ID, int Status, const QByteArray &StatusFile)
{
    guarded(QStringLiteral("ParseResult"), "rsDCOMServerErrSetStatus", [&] {
        entry(QStringLiteral("{SetTaskStatus} - ID = %1; Status = %2").arg(ID).arg(Status));
        clearTask(ID);
        if (m_env.writeLog)
            m_env.writeLog(QStringLiteral("ATaskID = %1 AState = %2").arg(ID).arg(Status));
        db::StoredProc::call(*m_session, routine(QStringLiteral("pck_ExportXML.p_SetTaskStatus")),
                             QVariantMap{{QStringLiteral("ATaskID"), ID}, {QStringLiteral("AState"), Status}});
        m_session->commit();
        if (!StatusFile.isEmpty() && StatusFile.size() <= MaxRequestBytes) {
            // The agent's status document is only checked to be XML; nothing of it is kept.
            xmlDocPtr doc = xmlReadMemory(StatusFile.constData(), int(StatusFile.size()), "status.xml", nullptr,
                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            if (!doc)
                throw LoadServerError(QStringLiteral("the status document is not well-formed XML"));
            xmlFreeDoc(doc);
        }
    });
}
