#include "uImportXML.h"

#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "uImportInputLock.h"
#include "uImportOperator.h"
#include "uImportSections.h"
#include "uImportSoft.h"
#include "uImportTables.h"
#include "uImportTypedefs.h"
#include "xmldomdocument.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcImport, "kiv.import")

namespace {

// The application type of file operations.
constexpr int kFileOperationAppType = 2;

bool is(const XmlDomNode &n, const char *name)
{
    return n.name() == QLatin1String(name);
}

QString loadingText()
{
    return ImportTr("Подождите, идёт загрузка") + QStringLiteral("\n\r") + ImportTr("файла конфигурации...");
}

} // namespace

qint64 TImportXML::Times::pauseMs() const
{
    return PauseStart.msecsTo(PauseEnd) + PauseStart2.msecsTo(PauseEnd2);
}

TImportXML::TImportXML(TImportDatabase &db, TImportOperator &op)
    : m_run(db, op), m_doc(std::make_unique<XmlDomDocument>())
{
}

TImportXML::~TImportXML() = default;

XmlDomDocument &TImportXML::XMLWork()
{
    return *m_doc;
}

void TImportXML::Reset()
{
    m_run.clearState();
}

QString TImportXML::FormatElapsedTime(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    const qint64 minutes = (ms / 60000) % 60;
    const qint64 seconds = (ms / 1000) % 60;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

void TImportXML::showTiming(const QString &caption, const Times &times)
{
    const qint64 duration = times.Start.msecsTo(times.End) - times.pauseMs();
    const QString text = ImportTr("Начало") + QStringLiteral(": ") + times.Start.time().toString(QStringLiteral("HH:mm:ss"))
        + QLatin1Char(' ') + ImportTr("Окончание") + QStringLiteral(": ")
        + times.End.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n")
        + ImportTr("Продолжительность:") + QLatin1Char(' ') + FormatElapsedTime(duration);
    m_run.op().showTiming(caption, text);
}

bool TImportXML::ImportParamFile(const QString &FileName, bool FileOperation, int TemplateId, int AppVersionId)
{
    const TImportInputLock noInput;
    m_run.clearState();
    if (FileOperation) {
        m_run.FileOperation = true;
        m_run.TemplateId = TemplateId;
        try {
            runFileOperations(AppVersionId);
        } catch (...) {
            m_run.op().closeWait();
            throw;
        }
        return true;
    }

    Times times;
    times.Start = QDateTime::currentDateTime();
    times.PauseStart = times.PauseEnd = times.PauseStart2 = times.PauseEnd2 = times.Start;
    m_run.op().showWait(loadingText());
    bool ok = false;
    try {
        // A failed run is undone whole (below, or by the window), so its calls make one run.
        const TImportWholeRun whole(m_run.db());
        runParamFile(FileName, times);
        ok = true;
    } catch (const EImportMessage &e) {
        try {
            m_run.db().rollback();
        } catch (const TImportDbError &failed) {
            // A session that lost its connection has nothing left to undo.
            qCWarning(lcImport) << "TImportXML::ImportParamFile: rollback failed:" << failed.text();
        }
        m_run.op().closeWait();
        m_run.op().showError(e.text());
    } catch (const TImportDbError &e) {
        // The database failed (connection lost, a lock, a missing object): the file is not
        // to blame, and the operator reads what the database said.
        qCWarning(lcImport) << "TImportXML::ImportParamFile:" << FileName << e.what();
        m_run.op().closeWait();
        m_run.op().showErrorBox(ImportTr("Загрузка файла параметров"),
                                ImportTr("Ошибка загрузки файла параметров.") + QStringLiteral("\r\n") + e.text());
    } catch (const std::exception &e) {
        qCWarning(lcImport) << "TImportXML::ImportParamFile:" << FileName << e.what();
        m_run.op().closeWait();
        m_run.op().showErrorBox(ImportTr("Загрузка файла параметров"),
                                ImportTr("Ошибка загрузки файла параметров.") + QStringLiteral("\r\n")
                                    + ImportTr("Проверьте формат загружаемого файла."));
    }
    times.End = QDateTime::currentDateTime();
    showTiming(ImportTr("Загрузка файла параметров"), times);
    return ok;
}

void TImportXML::runParamFile(const QString &fileName, Times &times)
{
    m_doc->loadFile(fileName);
    times.PauseStart = times.PauseEnd = times.PauseStart2 = times.PauseEnd2 = QDateTime::currentDateTime();
    m_run.op().setWaitText(ImportTr("Подождите, идёт разбор") + QStringLiteral("\n\r")
                           + ImportTr("конфигурационных данных..."));
    const XmlDomNode root = m_doc->documentElement();
    checkParamRoot(fileName, root);
    ReadApplication(root, times.PauseStart, times.PauseEnd);
    importVersions(root);
    linkModels(readModels(root, times));
    TImportTypedefs typedefs(m_run);
    const XmlDomNode defs = root.child(QStringLiteral("typedefs"));
    if (!defs.isNull())
        typedefs.importTypedefs(defs);
    const XmlDomNode config = root.child(QStringLiteral("config"));
    if (!config.isNull())
        importConfig(config, false, -1);
    closingSteps();
    bindTermTypes();
    m_run.op().setWaitText(ImportTr("Подождите, идёт") + QStringLiteral("\n\r") + ImportTr("выгрузка ресурсов..."));
    m_run.op().closeWait();
}

void TImportXML::checkParamRoot(const QString &fileName, const XmlDomNode &root) const
{
    const QString notParam = ImportTr("Этот файл не является файлом параметров приложения!") + QStringLiteral("\n\r")
        + ImportTr("Загрузка прекращена!");
    if (root.isNull())
        throw EImportMessage(notParam);
    if (!is(root, "application"))
        throw EImportMessage(ImportTr("Ошибочен формат файла %1!").arg(fileName));
    if (root.hasChild(QStringLiteral("builds")))
        throw EImportMessage(notParam);
}

void TImportXML::ReadApplication(const XmlDomNode &root, QDateTime &pauseStart, QDateTime &pauseEnd)
{
    m_run.AppName = root.attribute(QStringLiteral("name"));
    int type = -2;
    if (root.hasAttribute(QStringLiteral("ID"))) {
        const QString id = root.attribute(QStringLiteral("ID"));
        const int exists = m_run.callId(QStringLiteral("pck_Type.f_AppClassExists"), {{"ATYPE", TImportRun::toInt(id)}});
        type = exists == 1 ? TImportRun::toInt(id) : -1;
        if (type == -1)
            throw EImportMessage(
                ImportTr("Неверный тип терминального ПО (<Application ID=\"%1\">: %2 - неподдерживаемое значение)!")
                    .arg(id, id));
    } else {
        pauseStart = QDateTime::currentDateTime();
        type = m_run.op().selectAppType();
        pauseEnd = QDateTime::currentDateTime();
        if (type == -1)
            throw EImportMessage(ImportTr("Тип терминального ПО не определен!"));
    }
    m_run.AppType = type;
    m_run.AppId = m_run.callId(QStringLiteral("pck_Config.f_InsApp"),
                               {{"ANAME", m_run.AppName}, {"ADESC", root.childText(QStringLiteral("description"))},
                                {"ATYPE", type}});
}

void TImportXML::importVersions(const XmlDomNode &root)
{
    const XmlDomNode version = root.child(QStringLiteral("version"));
    if (version.isNull())
        throw EImportFailure(QStringLiteral("TImportXML::importVersions: the application has no version"));
    TArrVer list;
    ParseVersionList(version, list);
    for (int i = 0; i < list.size(); ++i) {
        const QString text = VersionText(list, i);
        const QVariantMap out = m_run.call(QStringLiteral("pck_Config.f_InsAppVer"),
            {{"AAPPID", m_run.AppId}, {"AVER", text}, {"ALETTER", list[i].Letter}, {"AEXISTOUT", {}}});
        if (out.value(QStringLiteral("AEXISTOUT")).toInt() != 0)
            throw EImportMessage(ImportTr("Версия %1 приложения \"%2\" уже загружена!")
                                     .arg(text + list[i].Letter, m_run.AppName));
        list[i].Id = out.value(QStringLiteral("RESULT")).toInt();
    }
    m_run.Versions = list;
}

TArrTT TImportXML::readModels(const XmlDomNode &root, Times &times)
{
    TArrTT models;
    const XmlDomNode platforms = root.child(QStringLiteral("platforms"));
    if (platforms.isNull()) {
        times.PauseStart2 = QDateTime::currentDateTime();
        if (!m_run.op().selectTerminalTypes(m_run.AppType, models))
            throw EImportMessage(ImportTr("Модели терминалов не определены!"));
        times.PauseEnd2 = QDateTime::currentDateTime();
        return models;
    }
    for (const XmlDomNode &p : platforms.children()) {
        if (!is(p, "platform"))
            throw EImportFailure(TImportRun::tagMessage(QStringLiteral("platforms"), QStringLiteral("platform"), p.name()));
        for (const XmlDomNode &m : p.children()) {
            if (!is(m, "model"))
                throw EImportFailure(TImportRun::tagMessage(QStringLiteral("platform"), QStringLiteral("model"), m.name()));
            models.append({TImportRun::toInt(p.attribute(QStringLiteral("value"))),
                           TImportRun::toInt(m.attribute(QStringLiteral("value")))});
        }
    }
    return models;
}

void TImportXML::linkModels(const TArrTT &models)
{
    for (const TRecSinglVerIDs &ver : m_run.Versions) {
        for (const TRecTT &tt : models)
            m_run.call(QStringLiteral("pck_Config.p_InsLinkVerTT"),
                       {{"AVER", ver.Id}, {"ATT", DefineTT(m_run, tt.Platform, tt.Model)}});
    }
}

int DefineTT(TImportRun &run, int platform, int model)
{
    return run.callId(QStringLiteral("pck_Terminal.f_DefineTT"), {{"APLATFORM", platform}, {"AMODEL", model}});
}

void TImportXML::importConfig(const XmlDomNode &config, bool fileOperation, int appVersionId)
{
    for (const XmlDomNode &module : config.children()) {
        if (is(module, "module"))
            importModule(module, fileOperation, appVersionId);
    }
}

void TImportXML::importModule(const XmlDomNode &module, bool fileOperation, int appVersionId)
{
    const int appId = fileOperation ? m_run.callId(QStringLiteral("PCK_HELPERS.f_getKalvoroAppId"), {}) : m_run.AppId;
    m_run.ModuleId = m_run.callIdShown(QStringLiteral("pck_Config.f_InsModule"),
        {{"AAPPID", appId}, {"ANAME", module.attribute(QStringLiteral("name"))},
         {"ADESC", module.childText(QStringLiteral("description"))},
         {"ACONFID", TImportRun::toInt(module.attribute(QStringLiteral("ID")))}});
    m_run.Counters.Modules += 1;
    if (fileOperation) {
        try {
            m_run.call(QStringLiteral("pck_Config.p_InsLinkVersionModule"),
                       {{"AMOD", m_run.ModuleId}, {"AAPPVER", appVersionId}, {"AMODVER", {}}});
        } catch (const TImportDbError &e) {
            // The module is usually linked to the version already.
            qCInfo(lcImport) << "TImportXML::importModule: version link kept as it was:" << e.text();
        }
    } else {
        for (int ver : m_run.versionIds())
            m_run.call(QStringLiteral("pck_Config.p_InsLinkVersionModule"),
                       {{"AMOD", m_run.ModuleId}, {"AAPPVER", ver}, {"AMODVER", {}}});
    }

    TImportTypedefs typedefs(m_run);
    TImportTables tables(m_run, typedefs);
    TImportSections sections(m_run, typedefs, tables);
    for (const XmlDomNode &c : module.children()) {
        if (is(c, "pool_headers"))
            importPoolHeaders(c);
        else if (is(c, "section"))
            sections.ImportSection(c, -1);
    }
}

void TImportXML::importPoolHeaders(const XmlDomNode &pools)
{
    for (const XmlDomNode &p : pools.children()) {
        if (!is(p, "pool_header"))
            throw EImportMessage(TImportRun::tagMessage(QStringLiteral("pool_headers"), QStringLiteral("pool_header"), p.name()));
        const int poolId = m_run.callId(QStringLiteral("pck_Config.f_InsPoolHeader"),
            {{"ANAME", p.attribute(QStringLiteral("name"))}, {"ADESC", p.childText(QStringLiteral("description"))},
             {"ACONFIG", TImportRun::toInt(p.attribute(QStringLiteral("ID")))}, {"AMODULE", m_run.ModuleId}});
        const int poolVer = TImportRun::toInt(p.childText(QStringLiteral("pool_version")));
        for (int ver : m_run.versionIds())
            m_run.call(QStringLiteral("pck_Config.p_InsLinkVersionPool"),
                       {{"APOOL", poolId}, {"AAPPVER", ver}, {"APOOLVER", poolVer}});
    }
}

// Every version of the file gets its conversion array, its references and its loaded
// mark, the last one last.
void TImportXML::closingSteps()
{
    for (int ver : m_run.versionIds()) {
        m_run.call(QStringLiteral("pck_Config.p_FillArray"), {{"AVER", ver}});
        m_run.callShown(QStringLiteral("pck_Config.p_RestoreRefParams"), {{"AVER", ver}});
        m_run.call(QStringLiteral("pck_config.p_ChangeParam"), {{"APPVERSIONID", ver}});
    }
}

void TImportXML::bindTermTypes()
{
    m_run.call(QStringLiteral("terminal_binding_pack.bind_term_types_to_software"), {});
}

void TImportXML::PrepareXML(int appVersionId, int typeId)
{
    const QString text = m_run.call(QStringLiteral("pck_ftp.f_getApplicationVersion"), {{"AVersion", appVersionId}})
                             .value(QStringLiteral("RESULT")).toString();
    XmlDomNode root = m_doc->documentElement();
    root.appendChild(QStringLiteral("version")).appendChild(QStringLiteral("value"), text);
    root.setAttribute(QStringLiteral("ID"), QString::number(typeId));
}

void TImportXML::runFileOperations(int appVersionId)
{
    if (!m_doc->isLoaded() || m_doc->documentElement().isNull())
        throw EImportFailure(QStringLiteral("TImportXML::ImportParamFile: no document to import"));
    m_run.XmlParamId = m_run.callId(QStringLiteral("pck_ftp.f_GetXMLParamId1"), {});
    PrepareXML(appVersionId, kFileOperationAppType);
    const XmlDomNode root = m_doc->documentElement();
    if (root.child(QStringLiteral("version")).isNull())
        throw EImportFailure(QStringLiteral("TImportXML::ImportParamFile: the prepared document has no version"));
    QDateTime pauseStart, pauseEnd;
    ReadApplication(root, pauseStart, pauseEnd);

    const QList<QVariantMap> rows = m_run.db().rows(QStringLiteral("pck_config.f_GetAppVersion"),
                                                     {{"AVersion", appVersionId}});
    if (rows.isEmpty())
        throw EImportFailure(QStringLiteral("TImportXML::ImportParamFile: application version %1 does not exist")
                                 .arg(appVersionId));
    TRecSinglVerIDs ver;
    ver.Letter = rows.first().value(QStringLiteral("VERSIONLETTER")).toString();
    ver.Id = rows.first().value(QStringLiteral("APPLICATIONVERSIONID")).toInt();
    ver.AppId = rows.first().value(QStringLiteral("APPID")).toInt();
    m_run.Versions = {ver};
    // The parameters are typed by the type of the version's application.
    m_run.AppType = ver.AppId;

    const XmlDomNode config = root.child(QStringLiteral("config"));
    if (!config.isNull())
        importConfig(config, true, appVersionId);
    m_run.op().showWait(loadingText());
    bindTermTypes();
    m_run.op().closeWait();
}

bool TImportXML::ImportSoftFile(const QString &FileName)
{
    const TImportInputLock noInput;
    m_run.clearState();
    Times times;
    times.Start = QDateTime::currentDateTime();
    times.PauseStart = times.PauseEnd = times.PauseStart2 = times.PauseEnd2 = times.Start;
    m_run.op().showWait(loadingText());
    try {
        // A failed run is undone whole by the window, so its calls make one run.
        const TImportWholeRun whole(m_run.db());
        runSoftFile(FileName, times);
    } catch (const EImportMessage &) {
        m_run.op().closeWait();
        throw;
    } catch (const EImportError &e) {
        m_run.op().closeWait();
        throw EImportMessage(e.text());
    } catch (const std::exception &e) {
        m_run.op().closeWait();
        throw EImportMessage(QString::fromUtf8(e.what()));
    }
    m_run.op().setWaitText(ImportTr("Подождите, идёт") + QStringLiteral("\n\r") + ImportTr("выгрузка ресурсов..."));
    m_run.op().closeWait();
    times.End = QDateTime::currentDateTime();
    showTiming(ImportTr("Загрузка файла ПО"), times);
    return true;
}

void TImportXML::IsParamFile(const QString &fileName, const XmlDomNode &root) const
{
    if (root.isNull() || !is(root, "application"))
        throw EImportMessage(ImportTr("Ошибочен формат файла %1!").arg(fileName));
    if (!root.hasChild(QStringLiteral("builds")))
        throw EImportMessage(ImportTr("Этот файл не является файлом ПО!") + QStringLiteral("\n\r")
                             + ImportTr("Загрузка прекращена!"));
}

void TImportXML::IsBuildLoaded(const QString &fileName, const XmlDomNode &root)
{
    if (!is(root, "application"))
        throw EImportMessage(ImportTr("Ошибочен формат файла %1!").arg(fileName));
    bool loaded = false;
    for (const XmlDomNode &builds : root.children()) {
        if (!is(builds, "builds"))
            continue;
        for (const XmlDomNode &b : builds.children()) {
            if (!is(b, "build"))
                continue;
            int found = 0;
            try {
                found = m_run.callId(QStringLiteral("PCK_EXPORTXML.F_ISBUILD"),
                    {{"ABUILD", TImportRun::toInt(b.attribute(QStringLiteral("ID")))},
                     {"ABUILDNAME", b.attribute(QStringLiteral("name"))}});
            } catch (const EImportError &e) {
                qCWarning(lcImport) << "TImportXML::IsBuildLoaded:" << e.text();
                throw EImportMessage(ImportTr("Ошибка загрузки ПО"));
            }
            loaded = loaded || found > 0;
        }
    }
    if (loaded)
        throw EImportMessage(ImportTr("Данный релиз ПО загружен с другой версией приложения!"));
}

void TImportXML::runSoftFile(const QString &fileName, Times &times)
{
    m_doc->loadFile(fileName);
    m_run.op().setWaitText(ImportTr("Подождите, идёт разбор") + QStringLiteral("\n\r")
                           + ImportTr("конфигурационных данных..."));
    const XmlDomNode root = m_doc->documentElement();
    IsParamFile(fileName, root);
    IsBuildLoaded(fileName, root);
    times.PauseStart = times.PauseEnd = QDateTime::currentDateTime();
    ReadApplication(root, times.PauseStart, times.PauseEnd);

    const XmlDomNode version = root.child(QStringLiteral("version"));
    if (version.isNull())
        throw EImportMessage(ImportTr("Не указана версия приложения!"));
    TArrVer list;
    ParseVersionList(version, list);
    for (int i = 0; i < list.size(); ++i) {
        // A version loaded before is reused: builds add to existing versions.
        list[i].Id = m_run.callId(QStringLiteral("pck_Config.f_InsAppVer"),
            {{"AAPPID", m_run.AppId}, {"AVER", VersionText(list, i)}, {"ALETTER", list[i].Letter}, {"AEXISTOUT", {}}});
    }
    m_run.Versions = list;

    TImportSoft soft(m_run, QFileInfo(fileName).absolutePath());
    for (const XmlDomNode &b : root.child(QStringLiteral("builds")).children()) {
        if (!is(b, "build"))
            throw EImportMessage(TImportRun::tagMessage(QStringLiteral("builds"), QStringLiteral("build"), b.name()));
        soft.ImportBuild(b);
    }
}
