#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace com {

// The operations a download agent calls on its task object, in the order of their
// dispatch ids (1 to 9). Byte payloads are QByteArray: a null array is the "no data"
// answer (an empty or failed payload), never an empty one. A call that fails as a whole
// throws com::CallError.
class IKivTask
{
public:
    virtual ~IKivTask() = default;

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual int GetTaskSize(int ID) = 0;
    virtual QByteArray GetTaskData(int ID) = 0;
    virtual int GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer) = 0;
    virtual QByteArray GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer) = 0;
    virtual void SetTaskStatus(int ID, int Status, const QByteArray &StatusFile) = 0;
    virtual QByteArray GetXMLTaskList(const QByteArray &TerminalFileID) = 0;
    virtual void TestConnect() = 0;
};

// The task object with the software operations (dispatch ids 10 to 12).
class IKivTaskWithSoft : public IKivTask
{
public:
    virtual QString KivLoadServerVersion() = 0;
    virtual QByteArray GetFileBody(int TaskID, int FileID) = 0;
    virtual int GetFileBodySize(int TaskID, int FileID) = 0;
};

} // namespace com
