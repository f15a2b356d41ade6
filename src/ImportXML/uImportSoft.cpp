#include "uImportSoft.h"

#include "crc32.h"
#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "uImportRun.h"
#include "uImportXML.h"
#include "xmldomdocument.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

bool is(const XmlDomNode &n, const char *name)
{
    return n.name() == QLatin1String(name);
}

// Finds an entry of a folder by name, exactly or else ignoring case.
QString findEntry(const QString &folder, const QString &name)
{
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return {};
}

} // namespace

QString TImportSoft::LocateBody(const QString &folder, const QString &path, const QString &name)
{
    // The files write Windows paths: "\bin\" or "bin" below the file's folder.
    QString rel = path;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    if (!rel.isEmpty() && !rel.endsWith(QLatin1Char('/')))
        rel += QLatin1Char('/');
    QString fileName = name;
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString wanted = QDir(folder).filePath(rel + fileName);
    const QString cleaned = QDir::cleanPath(rel + fileName);
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned.startsWith(QLatin1String("../"))
        || cleaned == QLatin1String("..") || QDir::isAbsolutePath(cleaned) || cleaned.contains(QLatin1Char(':')))
        throw EImportMessage(ImportTr("Файл \"%1\" лежит вне папки файла ПО!").arg(wanted));

    QString current = QDir::cleanPath(folder);
    for (const QString &part : cleaned.split(QLatin1Char('/'))) {
        const QString found = findEntry(current, part);
        if (found.isEmpty())
            throw EImportMessage(ImportTr("Файл \"%1\" не найден!").arg(wanted));
        current += QLatin1Char('/') + found;
    }
    if (!QFileInfo(current).isFile())
        throw EImportMessage(ImportTr("Файл \"%1\" не найден!").arg(wanted));
    // The names stay inside the folder; a symbolic link among them could still lead out
    // of it, so the place the body really is must lie inside the folder too.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(current).canonicalFilePath();
    if (realFolder.isEmpty() || !real.startsWith(realFolder + QLatin1Char('/')))
        throw EImportMessage(ImportTr("Файл \"%1\" лежит вне папки файла ПО!").arg(wanted));
    return current;
}

void TImportSoft::ImportBuild(const XmlDomNode &build)
{
    m_sectionOrder = 0;
    m_paramOrder = 0;
    const int confId = TImportRun::toInt(build.attribute(QStringLiteral("ID")));
    const QString name = build.attribute(QStringLiteral("name"));
    m_buildId = m_run.callId(QStringLiteral("pck_ConfigSoft.f_InsBuild"),
        {{"ACONFID", confId}, {"ANAME", name}, {"ADESC", build.childText(QStringLiteral("description"))},
         {"AAPPID", m_run.AppId}});

    const XmlDomNode version = build.child(QStringLiteral("version"));
    TArrVer nested;
    if (!version.isNull()) {
        ParseVersionList(version, nested);
        MatchVersions(nested, m_run.Versions);
    }
    m_versions = LinkedVersionIds(nested.isEmpty() ? nullptr : &nested, m_run.Versions);
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_InsLinkVerBuild"), {{"ABUILD", m_buildId}, {"AVER", ver}});

    const XmlDomNode platforms = build.child(QStringLiteral("platforms"));
    if (platforms.isNull())
        throw EImportMessage(ImportTr("Сборка № %1 \"%2\" не имеет определения моделей терминалов!").arg(confId).arg(name));
    TArrTT models;
    for (const XmlDomNode &p : platforms.children()) {
        if (!is(p, "platform"))
            throw EImportMessage(TImportRun::tagMessage(QStringLiteral("platforms"), QStringLiteral("platform"), p.name()));
        for (const XmlDomNode &m : p.children()) {
            if (!is(m, "model"))
                throw EImportMessage(TImportRun::tagMessage(QStringLiteral("platform"), QStringLiteral("model"), m.name()));
            models.append({TImportRun::toInt(p.attribute(QStringLiteral("value"))),
                           TImportRun::toInt(m.attribute(QStringLiteral("value")))});
        }
    }
    for (int ver : m_versions) {
        for (const TRecTT &tt : models)
            m_run.call(QStringLiteral("pck_ConfigSoft.p_InsLinkTTBuild"),
                       {{"ABUILD", m_buildId}, {"AVER", ver}, {"ATT", DefineTT(m_run, tt.Platform, tt.Model)}});
    }

    const XmlDomNode section = build.child(QStringLiteral("section"));
    if (section.isNull())
        throw EImportMessage(ImportTr("Сборка № %1 \"%2\" не имеет корневую секцию параметров!").arg(confId).arg(name));
    ImportBuildSection(section, -1);

    const XmlDomNode files = build.child(QStringLiteral("files"));
    if (files.isNull())
        throw EImportMessage(ImportTr("Сборка № %1 \"%2\" не имеет файлов!").arg(confId).arg(name));
    m_sectionOrder = 0;
    for (const XmlDomNode &g : files.children()) {
        if (!is(g, "group"))
            throw EImportMessage(TImportRun::tagMessage(QStringLiteral("files"), QStringLiteral("group"), g.name()));
        ImportFileGroup(g, -1, -1);
    }
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_ReDefineConfig"), {{"ABUILD", m_buildId}, {"AVER", ver}});
}

void TImportSoft::ImportBuildSection(const XmlDomNode &node, int parent)
{
    m_sectionOrder += 1;
    const int order = m_sectionOrder;
    const int id = m_run.callId(QStringLiteral("pck_ConfigSoft.f_InsSection"),
        {{"ACONFID", TImportRun::toInt(node.attribute(QStringLiteral("ID")))}, {"AAPPID", m_run.AppId}});
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_FillSection"),
                   {{"ASECID", id}, {"AVER", ver}, {"ABUILD", m_buildId}, {"ANAME", node.attribute(QStringLiteral("name"))},
                    {"ADESC", node.childText(QStringLiteral("description"))}, {"AORDER", order}, {"APARENT", parent}});
    for (const XmlDomNode &c : node.children()) {
        if (is(c, "section"))
            ImportBuildSection(c, id);
        else if (is(c, "parameter"))
            ImportBuildParam(c, id);
    }
}

void TImportSoft::ImportBuildParam(const XmlDomNode &node, int section)
{
    m_paramOrder += 1;
    const int id = m_run.callId(QStringLiteral("pck_ConfigSoft.f_InsParam"),
        {{"ACONFID", TImportRun::toInt(node.attribute(QStringLiteral("ID")))}, {"AAPPID", m_run.AppId}});
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_FillParam"),
                   {{"APARID", id}, {"AAPPID", m_run.AppId}, {"AVER", ver}, {"ABUILD", m_buildId},
                    {"ANAME", node.attribute(QStringLiteral("name"))},
                    {"ADESC", node.childText(QStringLiteral("description"))}, {"ASECID", section},
                    {"APTYPE", node.childText(QStringLiteral("type"))},
                    {"AVALUE", node.childText(QStringLiteral("value"))}, {"AORDER", m_paramOrder}});
}

void TImportSoft::ImportFileGroup(const XmlDomNode &node, int parent, int parentSynch)
{
    m_sectionOrder += 1;
    const int order = m_sectionOrder;
    const int id = m_run.callId(QStringLiteral("pck_ConfigSoft.f_InsGroup"),
        {{"ACONFID", TImportRun::toInt(node.attribute(QStringLiteral("ID")))}, {"AAPPID", m_run.AppId}});
    QString synchText = node.attribute(QStringLiteral("synch"));
    int synch = (synchText.isEmpty() || synchText == QLatin1String("0")) ? 0 : TImportRun::toInt(synchText);
    // A group synchronised with its parent needs a parent that synchronises.
    if (synch == 2 && parentSynch != 1 && parentSynch != 2) {
        synch = 1;
        synchText = QStringLiteral("1");
    }
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_FillGroup"),
                   {{"AGROUPID", id}, {"AVER", ver}, {"ABUILD", m_buildId}, {"ANAME", node.attribute(QStringLiteral("name"))},
                    {"ASYNCH", synchText}, {"AORDER", order}, {"APARENT", parent}});
    for (const XmlDomNode &c : node.children()) {
        if (is(c, "group"))
            ImportFileGroup(c, id, synch);
        else if (is(c, "file"))
            ImportBuildFile(c, id);
    }
}

void TImportSoft::ImportBuildFile(const XmlDomNode &node, int group)
{
    const int fileId = m_run.callId(QStringLiteral("pck_ConfigSoft.f_InsFile"),
        {{"ACONFID", TImportRun::toInt(node.attribute(QStringLiteral("ID")))}, {"AAPPID", m_run.AppId}});
    const QString name = node.attribute(QStringLiteral("name"));
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_FillFile"),
                   {{"AFILEID", fileId}, {"AVER", ver}, {"ABUILD", m_buildId}, {"AGROUPID", group}, {"ANAME", name},
                    {"ADESC", node.childText(QStringLiteral("description"))},
                    {"ASEQ", node.attribute(QStringLiteral("sequence"))},
                    {"ALOADTYPE", TImportRun::toInt(node.childText(QStringLiteral("remote_load")))}});
    bool ok = false;
    const qint64 size = node.attribute(QStringLiteral("size")).trimmed().toLongLong(&ok);
    if (!ok)
        throw EImportFailure(QStringLiteral("'%1' is not a valid integer value").arg(node.attribute(QStringLiteral("size"))));
    const QString crc = node.attribute(QStringLiteral("CRC32")).toUpper();
    const int bodyId = StoreFileBody(node.childText(QStringLiteral("path")), name, crc, size, fileId);
    for (int ver : m_versions)
        m_run.call(QStringLiteral("pck_ConfigSoft.p_InsFileBodyLink"),
                   {{"AFILEID", fileId}, {"AVER", ver}, {"ABUILD", m_buildId}, {"ABODYID", bodyId}});
}

QString TImportSoft::ReadBody(const QString &fullName, QByteArray &body)
{
    QFile file(fullName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImportMessage(ImportTr("Файл \"%1\" не найден!").arg(fullName));
    // Block by block, each block checked while it is still in the cache.
    constexpr qint64 block = 1 << 20;
    body.resize(0);
    body.reserve(file.size() + block);
    rtl::Crc32 crc;
    for (;;) {
        const qint64 at = body.size();
        body.resize(at + block);
        const qint64 n = file.read(body.data() + at, block);
        if (n < 0)
            throw EImportFailure(QStringLiteral("TImportSoft::ReadBody: cannot read \"%1\": %2")
                                     .arg(fullName, file.errorString()));
        body.resize(at + n);
        if (n == 0)
            break;
        crc.update(QByteArrayView(body.constData() + at, n));
    }
    return crc.text();
}

int TImportSoft::StoreFileBody(const QString &path, const QString &name, const QString &crc, qint64 size, int fileId)
{
    const QString fullName = LocateBody(m_folder, path, name);
    // One read: the bytes that were checked are the bytes that are stored.
    // Memory stays bounded by the largest single body.
    const QString actual = ReadBody(fullName, m_body);
    const QByteArray &body = m_body;
    if (body.size() != size)
        throw EImportMessage(ImportTr("Файл \"%1\" имеет размер %2 вместо требуемого %3!")
                                 .arg(fullName, QString::number(body.size()), QString::number(size)));
    if (actual != crc)
        throw EImportMessage(ImportTr("Файл \"%1\" имеет CRC32 \"%2\" вместо требуемого \"%3\"!").arg(fullName, actual, crc));
    const QVariantMap exists = m_run.call(QStringLiteral("pck_ConfigSoft.f_FileExists"),
        {{"AFILEID", fileId}, {"ASIZE", size}, {"ACRC32", crc}, {"ABODYID", {}}});
    if (exists.value(QStringLiteral("RESULT")).toInt() == 1)
        return exists.value(QStringLiteral("ABODYID")).toInt();
    return m_run.callId(QStringLiteral("pck_ConfigSoft.f_InsFileBody"),
                        {{"AFILEID", fileId}, {"ASIZE", size}, {"ACRC32", crc}, {"ABODY", body}});
}
