#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace com {
class IKivTaskWithSoft;
}

// One download agent's whole cycle against a task object: the task list, each task's
// document, the bodies of the software files with their size and CRC-32 checked against
// the file list, and the status of each task.
struct AgentOptions
{
    QString regId;
    QString appName;
    QString appVer;
    bool xmlTaskList = false;  // ask with an XML request for task types 1 and 2
    int status = 1;            // the status reported for every task
    QString outFolder;         // where documents and bodies are saved; empty: nowhere
};

struct AgentFile
{
    int id = 0;
    QString name;
    qint64 expectedSize = 0;
    QString expectedCrc;
    qint64 size = 0;
    QString crc;
    bool matches() const { return size == expectedSize && crc.compare(expectedCrc, Qt::CaseInsensitive) == 0; }
};

struct AgentTask
{
    int id = 0;
    int type = 0;
    QByteArray document;
    QList<AgentFile> files;
};

struct AgentReport
{
    QString serverVersion;
    QByteArray taskList;
    QList<AgentTask> tasks;
    QStringList problems;     // mismatches and unreadable answers; empty when all is well
};

AgentReport runAgentCycle(com::IKivTaskWithSoft &task, const AgentOptions &options);
QString formatAgentReport(const AgentReport &report);

// The tasks of a task list ("id#type" lines) or of an XML task-list reply.
QList<AgentTask> parseTaskList(const QByteArray &list);
QList<AgentTask> parseXmlTaskList(const QByteArray &reply);
// The files of a software file list.
QList<AgentFile> parseFileList(const QByteArray &document);
