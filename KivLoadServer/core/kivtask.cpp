#include "kivtask.h"

#include "besideanswer.h"
#include "callerror.h"
#include "error.h"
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
#include <QtCore/QHash>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int TaskParams = 1;
constexpr int TaskSoft = 2;
// Requests larger than this are not task requests.
constexpr int MaxRequestBytes = 1 << 20;
// The slices in which a large body is read from the database and sent on.
constexpr int BodyPartBytes = 256 * 1024;
// From this size on a body is read by two sessions at once where two are free.
constexpr qint64 SpreadBodyBytes = 2 << 20;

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

// Writes part of a body at its offset in the body's file; several threads may write
// parts of one file at once.
void writeBodyPart(QFile &file, qint64 at, const QByteArray &part)
{
    qint64 done = 0;
    while (done < part.size()) {
        const ssize_t n = ::pwrite(file.handle(), part.constData() + done, size_t(part.size() - done), off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(file.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
        done += n;
    }
}

void writeBodyFile(const QString &fileName, const QByteArray &body)
{
    // A file of the name is written over in place, not emptied first: the system keeps
    // its pages instead of freeing them and taking new ones.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite) || f.write(body) != body.size() || !f.resize(body.size()))
        throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(fileName, f.errorString()));
}

// The text directly inside an element; entity references are not followed.
QString childText(xmlNodePtr node)
{
    QString text;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            text += QString::fromUtf8(reinterpret_cast<const char *>(c->content));
    }
    return text;
}

// An agent's document: no DTD (so no entity can be declared, let alone expanded), no
// network, a size cap. Returns null when it is not such a document; why goes to *why.
using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

XmlDoc readAgentDocument(const QByteArray &xml, const char *name, QString *why)
{
    if (xml.size() > MaxRequestBytes) {
        *why = QStringLiteral("the document is larger than %1 bytes").arg(MaxRequestBytes);
        return XmlDoc(nullptr, &xmlFreeDoc);
    }
    if (xml.contains("<!DOCTYPE") || xml.contains("<!ENTITY")) {
        *why = QStringLiteral("the document carries a document type declaration");
        return XmlDoc(nullptr, &xmlFreeDoc);
    }
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    XmlDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), name, nullptr, options), &xmlFreeDoc);
    if (!doc) {
        const xmlError *err = xmlGetLastError();
        *why = QStringLiteral("the document is not well-formed XML: %1")
                   .arg(err && err->message ? QString::fromUtf8(err->message).trimmed() : QString());
    } else if (doc->intSubset || doc->extSubset) {
        // Another encoding hid the declaration from the byte check above.
        *why = QStringLiteral("the document carries a document type declaration");
        doc.reset();
    }
    return doc;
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

// One lock per task-list file: building a terminal's list (tasks and file) and taking it
// (reading and removing the file) are each one step, so no two agents of a terminal are
// handed the same list and no list is built twice.
std::mutex &taskListLock(const QString &listFile)
{
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<std::mutex>> locks;
    std::lock_guard lock(guard);
    std::shared_ptr<std::mutex> &m = locks[listFile];
    if (!m)
        m = std::make_shared<std::mutex>();
    return *m;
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

KivTask::KivTask(const KivTaskEnvironment &environment, const QString &owner)
    : m_env(environment),
      m_owner(owner),
      m_log(environment.exeFolder, environment.language),
      m_folders(environment.workFolderOrProgram()),
      m_pool(environment.sessions ? environment.sessions : std::make_shared<SessionPool>(1)),
      m_offline(std::make_unique<db::Session>())
{
    create();
}

KivTask::~KivTask()
{
    // The files of tasks this object served and that got no status (an agent that
    // vanished, an object released when idle) go with it; a retry makes them anew.
    for (int taskId : std::as_const(m_openTasks)) {
        try {
            m_folders.clearTask(taskId);
        } catch (const std::exception &) {
            // What cannot be removed now goes when the server next starts.
        }
    }
    try {
        // The object holds no session of its own: the pool keeps the one it used.
        if (m_options.log && m_options.callMethod) {
            begin(QStringLiteral("Upload"));
            end(QStringLiteral("Upload"));
        }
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

void KivTask::failOn(const char *key, const std::exception &cause) const
{
    error(key, exceptionMessage(cause));
    if (isBusy(cause))
        throw DatabaseBusy(text("rsWordError"));
    if (!isAnswerable(cause))
        throw DatabaseFailure(text("rsWordError"));
    throw LoadServerError(text("rsWordError"));
}

// Whether a failure still lets the operation answer "nothing" after its error line, as
// the operations do for what they handle themselves (an unknown task, a request that
// cannot be served as sent). A failure of the database does not: the agent must see it.
bool KivTask::isAnswerable(const std::exception &e)
{
    if (auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->code() == db::ErrorCode::NoDataFound;
    return dynamic_cast<const DatabaseFailure *>(&e) == nullptr;
}

bool KivTask::isBusy(const std::exception &e)
{
    if (auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->code() == db::ErrorCode::ResourceBusy;
    return dynamic_cast<const DatabaseBusy *>(&e) != nullptr;
}

void KivTask::failCall(const QString &operation, const std::exception &e)
{
    if (isBusy(e))
        throw com::BusyError(QStringLiteral("KivTask::%1: the database is held by another session's open change; "
                                            "nothing was done, try again").arg(operation));
    // Without a connection the call failed for want of it: the agent reads why.
    const QString message =
        QStringLiteral("KivTask::%1: %2").arg(operation, !m_connected && !m_connectFailure.isEmpty() ? m_connectFailure : exceptionMessage(e));
    // The session may be gone with the database; the next call starts a new one.
    m_reconnect = true;
    throw com::CallError(message);
}

// Runs an operation's body between its begin and end lines; any failure becomes the
// operation's error line. A failure that leaves no sound answer then fails the call, as
// does a failure to write the error line; an answerable one gives the caller "nothing".
template<typename Body>
void KivTask::guarded(const QString &stem, const char *errorKey, Body body, bool withDatabase)
{
    try {
        begin(stem);
        reconnectAfterFailure();
        if (withDatabase)
            withSession(body);
        else
            body();
        end(stem);
    } catch (const com::CallError &) {
        throw; // logged where it arose
    } catch (const std::exception &e) {
        const QString message = exceptionMessage(e);
        try {
            error(errorKey, message);
        } catch (const std::exception &logFailure) {
            throw com::CallError(QStringLiteral("KivTask: %1").arg(exceptionMessage(logFailure)));
        }
        if (!isAnswerable(e))
            failCall(stem, e);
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

SessionPool::Login KivTask::login() const
{
    return {m_options.serverName, m_env.dbUser, m_env.dbPassword, m_options.shema};
}

void KivTask::lend(const std::function<void()> &work)
{
    if (m_session) {
        work();
        return;
    }
    m_pool->run(login(), [&](db::Session &session) {
        m_session = &session;
        try {
            work();
        } catch (const std::exception &e) {
            m_session = nullptr;
            disconnectAfter(e, session);
            throw;
        }
        m_session = nullptr;
    });
}

void KivTask::withSession(const std::function<void()> &work)
{
    if (m_connected || m_session) {
        lend(work);
        return;
    }
    m_session = m_offline.get();
    try {
        work();
    } catch (...) {
        m_session = nullptr;
        throw;
    }
    m_session = nullptr;
}

// Logs a session of the pool in (the pool does when its session is not) and checks it.
bool KivTask::connectSession()
{
    try {
        begin(QStringLiteral("Connect"));
        bool connected = false;
        lend([&] { connected = m_session->isConnected(); });
        m_connected = connected;
        m_connectFailure.clear();
        internal(QStringLiteral("{Connect} - Connected = ") + boolText(connected));
        end(QStringLiteral("Connect"));
    } catch (const std::exception &e) {
        // The next call connects again, so that it works once the cause is mended.
        m_connectFailure = exceptionMessage(e);
        m_reconnect = true;
        // The engine's own code and text stand where the system's last error stood: a
        // process-wide errno would be whatever some earlier call left there.
        const auto *last = dynamic_cast<const db::Error *>(&e);
        const auto *refused = dynamic_cast<const AccountRefused *>(&e);
        try {
            error("rsDCOMServerErrConnect",
                  QStringLiteral("FSession.LastError = %1; GetLastError: %2 {%3}; E.Message = %4")
                      .arg(last ? last->code() : refused ? refused->code() : 0)
                      .arg(last && !last->nativeCode().isEmpty() ? last->nativeCode() : QStringLiteral("0"),
                           last ? last->engineText() : QString(), exceptionMessage(e)));
        } catch (const std::exception &) {
            return false;
        }
    }
    return true;
}

// After a failure of the database (whose session the pool then logs in anew) the object
// connects again before its next call, so that an agent's retry works once the database
// is back, and so does a call after Disconnect.
void KivTask::reconnectAfterFailure()
{
    if (!m_reconnect)
        return;
    m_reconnect = false;
    connectSession();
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
        // The session goes back to the pool; the object uses none until it connects again.
        m_connected = false;
        internal(QStringLiteral("{Disconnect} - Connected = ") + boolText(m_connected));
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
    guarded(
        QStringLiteral("TestConnect"), "rsDCOMServerErrTestConnect",
        [this] {
            QDateTime serverTime;
            try {
                withSession([&] {
                    serverTime = m_session->singleValue(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM &schema.DUAL"))
                                     .toDateTime();
                });
            } catch (const std::exception &) {
                if (!connectSession())
                    failOn("rsDCOMServerErrorConnect", text("rsWordError"));
                return;
            }
            internal(QStringLiteral("{TestConnect} - SERVER_DATETIME = ")
                     + serverTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        },
        false);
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
    db::Query q(m_session);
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
        result(QStringLiteral("{InsertTaskToDatabase} - Result: integer = %1").arg(id));
        end(QStringLiteral("CreateTask"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrInsTask", e);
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
        failOn("rsDCOMServerErrFrameStr", e);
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
    try {
        if (wantSoft && (loadMode == 2 || loadMode == 3)) {
            softId = insertTaskToDatabase(TaskSoft, configId, -1, request);
            created.append({softId, TaskSoft});
        }
        if (wantParams && (loadMode == 1 || loadMode == 3))
            created.append({insertTaskToDatabase(TaskParams, configId, softId, request), TaskParams});
        // The pair is one step, and other agents' sessions must see it at once.
        m_session->commit();
    } catch (const std::exception &) {
        rollbackQuietly();
        throw;
    }
    for (const CreatedTask &t : std::as_const(created))
        m_taskRows.insert(t.id, {QString::number(request.regId), t.type, configId});
    return created;
}

// Returns the list's size and fills content with its bytes: the caller that hands the list
// out must not read the file again, since a new object may empty the folder meanwhile.
int KivTask::buildTaskList(const QString &RegID, qint64 regId, const QString &AppName, const QString &AppVer,
                           QByteArray *content, bool take)
{
    ensureFolder(KivDCOM::FolderTaskList, "rsDCOMServerErrorListPath");
    const QString listFile = m_folders.taskListFile(RegID, AppName);
    std::lock_guard lock(taskListLock(listFile));
    if (QFileInfo::exists(listFile)) {
        const qint64 existing = QFileInfo(listFile).size();
        if (content)
            *content = readWholeFile(listFile, existing);
        if (take && existing > 0)
            QFile::remove(listFile);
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
    if (take && !bytes.isEmpty())
        QFile::remove(listFile);
    return int(bytes.size());
}

int KivTask::GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer)
{
    return taskListSize(RegID, AppName, AppVer, nullptr, false);
}

int KivTask::taskListSize(const QString &RegID, const QString &AppName, const QString &AppVer, QByteArray *content,
                          bool take)
{
    bool isNumber = false;
    const qint64 regId = RegID.toLongLong(&isNumber);
    if (!isNumber)
        throw com::CallError(QStringLiteral("KivTask::GetTaskListSize: '%1' is not a valid integer value").arg(RegID));
    requireOwnTerminal(QStringLiteral("GetTaskListSize"), QString::number(regId));
    int size = 0;
    guarded(QStringLiteral("GetTaskListSize"), "rsDCOMServerErrGetListSize", [&] {
        entry(QStringLiteral("{GetTaskListSize} - RegID = %1; AppName = %2; AppVer = %3").arg(RegID, AppName, AppVer));
        try {
            size = buildTaskList(RegID, regId, AppName, AppVer, content, take);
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
        bool isNumber = false;
        RegID.toLongLong(&isNumber);
        if (!isNumber)
            throw LoadServerError(QStringLiteral("'%1' is not a valid integer value").arg(RegID));
        QByteArray content;
        if (taskListSize(RegID, AppName, AppVer, &content, true) > 0)
            bytes = content;
    });
    return bytes;
}

KivTask::Request KivTask::parseRequest(const QByteArray &xml) const
{
    QString why;
    const XmlDoc doc = readAgentDocument(xml, "request.xml", &why);
    if (!doc)
        throw LoadServerError(QStringLiteral("the task request: %1").arg(why));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    const QString rootName = root ? QString::fromUtf8(reinterpret_cast<const char *>(root->name)) : QString();
    if (rootName != QLatin1String("TerminalAuth")) {
        error("rsDCOMServerErrorIdent", formatS(text("rsDCOMServerErrMainTagIdent"), {rootName, QStringLiteral("TerminalAuth")}));
        throw LoadServerError(text("rsWordError"));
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
        reconnectAfterFailure();
        if (TerminalFileID.isEmpty()) {
            internal(text("rsDCOMFileisEmpty"));
        } else {
            withSession([&] {
                const Request request = parseRequest(TerminalFileID);
                requireOwnTerminal(QStringLiteral("GetXMLTaskList"), QString::number(request.regId));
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
            });
        }
        end(QStringLiteral("GetTaskListXML"));
    } catch (const com::CallError &) {
        throw;
    } catch (const std::exception &e) {
        bytes = emptyReply;
        try {
            error("rsDCOMServerErrGetListXML", exceptionMessage(e));
        } catch (const std::exception &logFailure) {
            throw com::CallError(QStringLiteral("KivTask: %1").arg(exceptionMessage(logFailure)));
        }
        if (!isAnswerable(e))
            failCall(QStringLiteral("GetXMLTaskList"), e);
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

// An export that wrote no document leaves the agent without one, as ever; its cause goes
// to the daily log and to the error log.
void KivTask::exportFailed(const char *key, int configId, const QString &failure) const
{
    if (failure.isEmpty())
        return;
    const QString message = QStringLiteral("ConfigID = %1; Terminal = %2: %3").arg(configId).arg(m_currentTerminal, failure);
    error(key, message);
    if (m_env.writeLog)
        m_env.writeLog(text(key) + QStringLiteral(": ") + message);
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
            QString failure;
            pExportConfiguration(*m_session, m_options.shema, configId, QString(), ExportMode::Task, file,
                                 m_currentTerminal, &failure);
            exportFailed("rsDCOMServerErrGetTaskParam", configId, failure);
            if (!cached && QFileInfo::exists(file))
                writeCache(configId, m_currentTerminal, file);
        }
        plain(text("rsDCOMEndExportToXML"));
        size = int(existingFileSize(file));
        result(QStringLiteral("{fGetTaskParamData} - Result: integer = %1").arg(size));
        end(QStringLiteral("CreateFileLoadSW"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrGetTaskParam", e);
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
            QString failure;
            ExportSoftwareXML(*m_session, m_options.shema, configId, file, terminal, &failure);
            exportFailed("rsDCOMServerErrGetTaskSoft", configId, failure);
        }
        size = int(existingFileSize(file));
        result(QStringLiteral("{fGetTaskSoftData} - Result: integer = %1").arg(size));
        end(QStringLiteral("CreateFile"));
    } catch (const std::exception &e) {
        failOn("rsDCOMServerErrGetTaskSoft", e);
    }
    return size;
}

int KivTask::GetTaskSize(int ID)
{
    int size = 0;
    guarded(QStringLiteral("QueryGetSize"), "rsDCOMServerErrGetTaskSize", [&] {
        entry(QStringLiteral("{GetTaskSize} - ID = %1").arg(ID));
        ensureFolder(KivDCOM::FolderTaskData, "rsDCOMServerErrorTaskPath");
        int type = 0;
        int configId = 0;
        m_currentTerminal = taskTerminal(ID, &type, &configId);
        requireOwnTerminal(QStringLiteral("GetTaskSize"), m_currentTerminal);
        m_openTasks.insert(ID);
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
    // GetTaskSize holds a database session while it makes the document; reading it takes none.
    guarded(
        QStringLiteral("QueryGetTask"), "rsDCOMServerErrGetTaskData",
        [&] {
            entry(QStringLiteral("{GetTaskData} - ID = %1").arg(ID));
            const int size = GetTaskSize(ID);
            if (size > 0)
                bytes = readWholeFile(m_folders.taskFile(ID), size);
        },
        false);
    return bytes;
}

// ---- whose is what ------------------------------------------------------------------

// The terminal a task was made for, with its type and configuration; NoDataFound for an
// unknown task. A task's row never changes in these: the object asks the database once
// for each task, and not at all for the tasks it made itself.
QString KivTask::taskTerminal(int taskId, int *type, int *configId)
{
    auto known = m_taskRows.constFind(taskId);
    if (known == m_taskRows.constEnd()) {
        db::StoredProc proc(m_session);
        proc.setStoredProcName(routine(QStringLiteral("pck_ExportXML.p_GetTask")));
        proc.prepare();
        proc.setParamValue(QStringLiteral("ATask"), taskId);
        proc.execProc();
        known = m_taskRows.insert(taskId, {proc.paramByName(QStringLiteral("ATermIdOut")).asString().trimmed(),
                                           int(proc.paramByName(QStringLiteral("ATypeOut")).asInteger()),
                                           int(proc.paramByName(QStringLiteral("AConfigOut")).asInteger())});
    }
    if (type)
        *type = known->type;
    if (configId)
        *configId = known->configId;
    return known->terminal;
}

// An object made for an agent serves only that agent's terminal.
void KivTask::requireOwnTerminal(const QString &operation, const QString &terminal) const
{
    if (m_owner.isEmpty() || terminal == m_owner)
        return;
    const QString message = QStringLiteral("KivTask::%1: terminal %2 may not reach terminal %3's tasks")
                                .arg(operation, m_owner, terminal);
    error("rsWordError", message);
    throw com::AccessError(message);
}

// A body goes only to the terminal whose task's configuration ships it.
KivTask::FileStamp KivTask::requireOwnFile(int taskId, int fileId)
{
    FileStamp stamp;
    if (m_owner.isEmpty())
        return stamp;
    int configId = 0;
    requireOwnTerminal(QStringLiteral("GetFileBody"), taskTerminal(taskId, nullptr, &configId));
    bool shipped = false;
    m_session->forEachRow(QStringLiteral("SELECT FILESIZE, FILECRC32 FROM &schema.V_CONFIGFILES "
                                         "WHERE CONFIGID = :CONFIG AND ID_FILE_KIV = :FILE"),
                          {{QStringLiteral("CONFIG"), configId}, {QStringLiteral("FILE"), fileId}},
                          [&](const QVariantList &row) {
                              if (shipped)
                                  return;
                              shipped = true;
                              stamp.size = row.at(0).isNull() ? -1 : row.at(0).toLongLong();
                              stamp.crc = row.at(1).toString().trimmed();
                          });
    if (!shipped) {
        const QString message = QStringLiteral("KivTask::GetFileBody: file %1 is not one of task %2's files").arg(fileId).arg(taskId);
        error("rsWordError", message);
        throw com::AccessError(message);
    }
    return stamp;
}

// A body's place in the shared cache: the same id in another database is another body.
QString KivTask::bodyKey(int fileId) const
{
    return m_options.serverName + QLatin1Char('|') + m_options.shema + QLatin1Char('|') + QString::number(fileId);
}

// ---- file bodies -------------------------------------------------------------------

int KivTask::GetFileBodySize(int TaskID, int FileID)
{
    return fileBodySize(TaskID, FileID, nullptr);
}

// The size of a stored body; 0 when there is none.
qint64 KivTask::storedBodySize(int fileId)
{
    qint64 size = 0;
    m_session->forEachRow(QStringLiteral("SELECT LENGTH(BODY) FROM &schema.FILEBODY WHERE BODYID = :ID"),
                          {{QStringLiteral("ID"), fileId}},
                          [&](const QVariantList &row) { size = row.at(0).toLongLong(); });
    return size;
}

// Reads the bytes [from, to) of a stored body, handing each part with its offset to part
// as the database sends it: where the engine reads a slice of a large value without the
// rest, in slices of BodyPartBytes (from being a multiple of it), so that each can go on
// while the server reads the next; elsewhere whole (from 0 to its end only).
void KivTask::readStoredBody(db::Session &session, int fileId, qint64 from, qint64 to,
                             const std::function<void(qint64 at, const QByteArray &part)> &part)
{
    qint64 at = from;
    const auto take = [&](const QVariantList &row) {
        if (row.at(0).toLongLong() != at + 1)
            throw LoadServerError(QStringLiteral("the body of file %1 came in parts out of order").arg(fileId));
        const QByteArray bytes = row.at(1).toByteArray();
        part(at, bytes);
        at += bytes.size();
    };
    if (session.hasCapability(db::Session::Capability::ValueSlices)) {
        session.forEachRow(QStringLiteral("SELECT p.POS, SUBSTRING(b.BODY FROM p.POS FOR :PART) FROM &schema.FILEBODY b "
                                          "CROSS JOIN LATERAL generate_series(:FIRST, LEAST(:LAST, LENGTH(b.BODY)), :PART) AS p(POS) "
                                          "WHERE b.BODYID = :ID"),
                           {{QStringLiteral("PART"), BodyPartBytes}, {QStringLiteral("FIRST"), from + 1},
                            {QStringLiteral("LAST"), to}, {QStringLiteral("ID"), fileId}},
                           take);
    } else {
        session.forEachRow(QStringLiteral("SELECT 1, BODY FROM &schema.FILEBODY WHERE BODYID = :ID"),
                           {{QStringLiteral("ID"), fileId}}, take);
    }
}

// Runs works at the same time on sessions of the pool where they are free
// (SessionPool::runSpread), one after the other on the object's session otherwise; a
// failure leaves each session as lend() does.
void KivTask::lendSpread(const std::vector<std::function<void(db::Session &)>> &works)
{
    if (!m_connected || m_session) {
        withSession([&] {
            for (const std::function<void(db::Session &)> &work : works)
                work(*m_session);
        });
        return;
    }
    std::vector<std::function<void(db::Session &)>> spread;
    for (const std::function<void(db::Session &)> &work : works) {
        spread.push_back([&work](db::Session &session) {
            try {
                work(session);
            } catch (const std::exception &e) {
                disconnectAfter(e, session);
                throw;
            }
        });
    }
    m_pool->runSpread(login(), spread);
}

// A session whose work failed on the database may have lost its connection with it: it
// logs in anew when next lent.
void KivTask::disconnectAfter(const std::exception &e, db::Session &session)
{
    if (isAnswerable(e) || isBusy(e))
        return;
    try {
        session.disconnect();
    } catch (const std::exception &) {
    }
}

// GetFileBody of a body read from the database: the answer of size bytes is opened
// now, and after the call has returned the body is read part by part, each part going
// out to the agent and into the body's file while the database sends the next; then it
// is kept for the next agents. The answer ends only then: a body that cannot be read
// whole or written is a failed call for the agent. A large body is read in two halves by
// two sessions at once where a second one is free, the database reading each at the rate
// it reads one. An object called directly gets the whole body in content.
void KivTask::sendStoredBody(int fileId, qint64 size, bool slices, const QString &fileName, const FileStamp &stamp,
                             QByteArray *content)
{
    const std::shared_ptr<com::AnswerBody> answer = com::AnswerBody::open(size);
    const bool cacheable = m_env.bodies && stamp.size == size && !stamp.crc.isEmpty();
    com::BesideAnswer::run([this, answer, fileId, size, slices, fileName, key = cacheable ? bodyKey(fileId) : QString(),
                            crc = stamp.crc] {
        try {
            // Written over in place, as writeBodyFile does.
            QFile file(fileName);
            if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
                throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
            const qint64 half = slices && size >= SpreadBodyBytes ? size / 2 / BodyPartBytes * BodyPartBytes : size;
            std::vector<std::function<void(db::Session &)>> reads;
            for (const auto &[from, to] : {std::pair{qint64(0), half}, std::pair{half, size}}) {
                if (from >= to)
                    continue;
                reads.push_back([&, from, to](db::Session &session) {
                    readStoredBody(session, fileId, from, to, [&](qint64 at, const QByteArray &part) {
                        answer->write(at, part);
                        writeBodyPart(file, at, part);
                    });
                });
            }
            lendSpread(reads);
            const QByteArray body = answer->bytes();
            if (body.isNull())
                throw LoadServerError(QStringLiteral("the body of file %1 ended after %2 of its %3 bytes")
                                          .arg(fileId).arg(answer->filled()).arg(answer->size()));
            if (!file.resize(size))
                throw LoadServerError(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
            file.close();
            if (!key.isEmpty())
                m_env.bodies->insert(key, crc, body);
        } catch (const std::exception &e) {
            m_log.addError(m_log.text(QStringLiteral("rsDCOMServerErrGetFileBody")), exceptionMessage(e));
            // The session may be gone with the database; the next call starts a new one.
            if (!isAnswerable(e) && !isBusy(e))
                m_reconnect = true;
            throw com::CallError(QStringLiteral("KivTask::GetFileBody: %1").arg(exceptionMessage(e)));
        }
    });
    if (!answer->isSent())
        *content = answer->bytes();
}

// Fetches the body into its file and, for GetFileBody, into content as well, so that a
// new object's emptying of "FilesData" cannot take the body away between the two steps.
int KivTask::fileBodySize(int TaskID, int FileID, QByteArray *content)
{
    int size = 0;
    // The database session is held for the statements only, not for writing the file.
    guarded(
        QStringLiteral("GetFileBodySize"), "rsDCOMServerErrGetFBodySize",
        [&] {
            entry(QStringLiteral("{GetFileBodySize} - TaskID = %1; FileID = %2").arg(TaskID).arg(FileID));
            ensureFolder(KivDCOM::FolderFilesData, "rsDCOMServerErrorFilesPath");
            qint64 stored = 0;
            QByteArray body;
            FileStamp stamp;
            bool kept = false;
            bool slices = false;
            withSession([&] {
                stamp = requireOwnFile(TaskID, FileID);
                m_openTasks.insert(TaskID);
                // A body another agent fetched lately comes from memory.
                if (m_env.bodies && stamp.size > 0 && !stamp.crc.isEmpty()) {
                    body = m_env.bodies->find(bodyKey(FileID), stamp.size, stamp.crc);
                    if (!body.isNull()) {
                        stored = body.size();
                        kept = true;
                        return;
                    }
                }
                stored = storedBodySize(FileID);
                slices = m_session->hasCapability(db::Session::Capability::ValueSlices);
                if (stored > 0 && !content) {
                    body.reserve(stored);
                    readStoredBody(*m_session, FileID, 0, stored, [&](qint64, const QByteArray &part) { body.append(part); });
                    if (body.size() != stored)
                        throw LoadServerError(QStringLiteral("the body of file %1 has %2 bytes, not %3")
                                                  .arg(FileID).arg(body.size()).arg(stored));
                }
            });
            if (stored > 0) {
                const QString fileName = m_folders.bodyFile(TaskID, FileID);
                if (content && body.isNull()) {
                    sendStoredBody(FileID, stored, slices, fileName, stamp, content);
                } else if (content) {
                    // The agent's answer goes out while the body is written to its file,
                    // and ends only once it is written: a body that cannot be written is a
                    // failed call for the agent, as when the file is written first.
                    *content = body;
                    com::BesideAnswer::run([fileName, body, log = m_log] {
                        try {
                            writeBodyFile(fileName, body);
                        } catch (const std::exception &e) {
                            log.addError(log.text(QStringLiteral("rsDCOMServerErrGetFileBody")), exceptionMessage(e));
                            throw com::CallError(QStringLiteral("KivTask::GetFileBody: %1").arg(exceptionMessage(e)));
                        }
                    });
                } else {
                    writeBodyFile(fileName, body);
                    if (!kept && m_env.bodies && stamp.size == stored && !stamp.crc.isEmpty())
                        m_env.bodies->insert(bodyKey(FileID), stamp.crc, body);
                }
            }
            size = int(stored);
            result(QStringLiteral("{GetFileBodySize} - Result: integer = %1").arg(size));
        },
        false);
    return size;
}

QByteArray KivTask::GetFileBody(int TaskID, int FileID)
{
    QByteArray bytes;
    guarded(
        QStringLiteral("GetFileBody"), "rsDCOMServerErrGetFileBody",
        [&] {
            entry(QStringLiteral("{GetFileBody} - TaskID = %1; FileID = %2").arg(TaskID).arg(FileID));
            QByteArray content;
            const int size = fileBodySize(TaskID, FileID, &content);
            if (size > 0)
                bytes = content;
        },
        false);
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
    guarded(
        QStringLiteral("ParseResult"), "rsDCOMServerErrSetStatus",
        [&] {
            entry(QStringLiteral("{SetTaskStatus} - ID = %1; Status = %2").arg(ID).arg(Status));
            try {
                withSession([&] {
                    if (!m_owner.isEmpty())
                        requireOwnTerminal(QStringLiteral("SetTaskStatus"), taskTerminal(ID));
                    if (m_env.writeLog)
                        m_env.writeLog(QStringLiteral("ATaskID = %1 AState = %2").arg(ID).arg(Status));
                    try {
                        db::StoredProc::call(*m_session, routine(QStringLiteral("pck_ExportXML.p_SetTaskStatus")),
                                             QVariantMap{{QStringLiteral("ATaskID"), ID}, {QStringLiteral("AState"), Status}});
                        m_session->commit();
                    } catch (const std::exception &) {
                        rollbackQuietly();
                        throw;
                    }
                });
            } catch (const db::Error &e) {
                if (e.code() != db::ErrorCode::NoDataFound)
                    throw;
                // A status for a task that does not exist is stored nowhere: the agent learns so.
                const QString message = QStringLiteral("KivTask::SetTaskStatus: %1").arg(exceptionMessage(e));
                error("rsDCOMServerErrSetStatus", message);
                throw com::CallError(message);
            }
            // Only a stored status lets the task's files go: the agent retries a failed one.
            // The files go after the session is back in the pool.
            clearTask(ID);
            m_openTasks.remove(ID);
            if (!StatusFile.isEmpty()) {
                // The agent's status document is only checked to be XML; nothing of it is kept.
                QString why;
                if (!readAgentDocument(StatusFile, "status.xml", &why))
                    throw LoadServerError(QStringLiteral("the status document: %1").arg(why));
            }
        },
        false);
}

void KivTask::rollbackQuietly()
{
    try {
        m_session->rollback();
    } catch (const std::exception &e) {
        plain(QStringLiteral("ERROR: ") + exceptionMessage(e));
    }
}
