#pragma once

#include "com_global.h"
#include "ikivtask.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace com {

class KivTaskProxyPrivate;

// A task object on a load server, called over HTTP. Creating the proxy creates the
// object; destroying it releases the object. Calls are synchronous and block the calling
// thread; a proxy belongs to the thread that created it. A call the server answers as
// failed, or a transport failure, throws CallError.
class COM_EXPORT KivTaskProxy : public IKivTaskWithSoft
{
public:
    // server: "http://host:port" or "https://host:port"; credential: the agent's own
    // credential, sent with every request; caCertificate: a PEM file to
    // trust for https (the system's trust store when empty).
    KivTaskProxy(const QUrl &server, const QString &credential, const QString &caCertificate = {},
                 int timeoutMs = 120000);
    ~KivTaskProxy() override;

    QString objectId() const;

    void Connect() override;
    void Disconnect() override;
    int GetTaskSize(int ID) override;
    QByteArray GetTaskData(int ID) override;
    int GetTaskListSize(const QString &RegID, const QString &AppName, const QString &AppVer) override;
    QByteArray GetTaskList(const QString &RegID, const QString &AppName, const QString &AppVer) override;
    void SetTaskStatus(int ID, int Status, const QByteArray &StatusFile) override;
    QByteArray GetXMLTaskList(const QByteArray &TerminalFileID) override;
    void TestConnect() override;
    QString KivLoadServerVersion() override;
    QByteArray GetFileBody(int TaskID, int FileID) override;
    int GetFileBodySize(int TaskID, int FileID) override;

private:
    std::unique_ptr<KivTaskProxyPrivate> d;
};

} // namespace com
