#include "agentcycle.h"

#include "crc32.h"
#include "ikivtask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <memory>

namespace {

using DocPtr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

DocPtr parse(const QByteArray &bytes)
{
    return DocPtr(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                  &xmlFreeDoc);
}

QString attribute(xmlNodePtr node, const char *name)
{
    xmlChar *v = xmlGetProp(node, BAD_CAST name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return text;
}

void forEachElement(xmlNodePtr node, const char *name, const std::function<void(xmlNodePtr)> &fn)
{
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name))
            fn(node);
        forEachElement(node->children, name, fn);
    }
}

void save(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The XML request for both task types; the values are escaped as element text.
QByteArray xmlRequest(const AgentOptions &o)
{
    auto text = [](const QString &v) { return v.toHtmlEscaped().toUtf8(); };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TerminalAuth><RegID>" + text(o.regId) + "</RegID><AppName>"
        + text(o.appName) + "</AppName><AppVer>" + text(o.appVer)
        + "</AppVer><TaskType>1</TaskType><TaskType>2</TaskType></TerminalAuth>";
}

void fetchBodies(com::IKivTaskWithSoft &task, AgentTask &t, const AgentOptions &o, QStringList &problems)
{
    t.files = parseFileList(t.document);
    for (AgentFile &f : t.files) {
        const QByteArray body = task.GetFileBody(t.id, f.id);
        f.size = body.size();
        f.crc = rtl::Crc32::textOf(body);
        if (!f.matches())
            problems << QStringLiteral("task %1: file %2 (%3) has %4 bytes, CRC %5; the list says %6 bytes, CRC %7")
                            .arg(t.id).arg(f.id).arg(f.name).arg(f.size).arg(f.crc).arg(f.expectedSize).arg(f.expectedCrc);
        save(o.outFolder, QStringLiteral("task_%1_%2").arg(t.id).arg(QFileInfo(f.name).fileName()), body);
    }
}

} // namespace

QList<AgentTask> parseTaskList(const QByteArray &list)
{
    QList<AgentTask> tasks;
    for (const QByteArray &line : list.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split('#');
        if (parts.size() == 2)
            tasks.append({parts.at(0).toInt(), parts.at(1).toInt(), {}, {}});
    }
    return tasks;
}

QList<AgentTask> parseXmlTaskList(const QByteArray &reply)
{
    QList<AgentTask> tasks;
    const DocPtr doc = parse(reply);
    if (doc)
        forEachElement(xmlDocGetRootElement(doc.get()), "task", [&](xmlNodePtr n) {
            tasks.append({attribute(n, "ID").toInt(), attribute(n, "type").toInt(), {}, {}});
        });
    return tasks;
}

QList<AgentFile> parseFileList(const QByteArray &document)
{
    QList<AgentFile> files;
    const DocPtr doc = parse(document);
    if (doc)
        forEachElement(xmlDocGetRootElement(doc.get()), "file", [&](xmlNodePtr n) {
            AgentFile f;
            f.id = attribute(n, "ID_file_KIV").toInt();
            f.name = attribute(n, "name");
            f.expectedSize = attribute(n, "size").toLongLong();
            f.expectedCrc = attribute(n, "CRC32");
            files.append(f);
        });
    return files;
}

AgentReport runAgentCycle(com::IKivTaskWithSoft &task, const AgentOptions &o)
{
    AgentReport report;
    report.serverVersion = task.KivLoadServerVersion();
    if (o.xmlTaskList) {
        report.taskList = task.GetXMLTaskList(xmlRequest(o));
        report.tasks = parseXmlTaskList(report.taskList);
    } else {
        report.taskList = task.GetTaskList(o.regId, o.appName, o.appVer);
        report.tasks = parseTaskList(report.taskList);
    }
    for (AgentTask &t : report.tasks) {
        t.document = task.GetTaskData(t.id);
        if (t.document.isNull())
            report.problems << QStringLiteral("task %1: no document").arg(t.id);
        save(o.outFolder, QStringLiteral("task_%1.xml").arg(t.id), t.document);
        if (t.type == 2 && !t.document.isNull())
            fetchBodies(task, t, o, report.problems);
        task.SetTaskStatus(t.id, o.status, QByteArray());
    }
    return report;
}

QString formatAgentReport(const AgentReport &r)
{
    QStringList lines;
    lines << QStringLiteral("server version: %1").arg(r.serverVersion);
    lines << QStringLiteral("tasks: %1").arg(r.tasks.size());
    for (const AgentTask &t : r.tasks) {
        lines << QStringLiteral("task %1 type %2: document of %3 bytes").arg(t.id).arg(t.type).arg(t.document.size());
        for (const AgentFile &f : t.files)
            lines << QStringLiteral("  file %1 %2: %3 bytes, CRC %4 %5")
                         .arg(f.id).arg(f.name).arg(f.size).arg(f.crc)
                         .arg(f.matches() ? QStringLiteral("ok") : QStringLiteral("MISMATCH"));
        lines << QStringLiteral("  status set");
    }
    for (const QString &p : r.problems)
        lines << QStringLiteral("problem: %1").arg(p);
    return lines.join(QLatin1Char('\n'));
}
