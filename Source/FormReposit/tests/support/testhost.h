#pragma once

// A stand-in for the host's main window in tests: answers WM_HOSTREQUEST the way the
// host does (2025 first, 2026 only after an OK, -1 for its own handle or an unknown
// request), with a version record and a connection the test chooses, and records the
// callback commands that forms send when they are destroyed.

#include "ServiceIntUnit.h"
#include "uHostHandshake.h"

#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class TestHost
{
public:
    explicit TestHost(const QString &fileVersion = QStringLiteral("4.0.1.0"))
        : window(std::make_unique<win::WindowHandle>(QStringLiteral("TPultronMainForm")))
    {
        info.Answered = true;
        info.FileVerInfo.FileVersion = fileVersion;
        info.FileVerInfo.ProductVersion = QStringLiteral("4.0");
        window->setHandler([this](quint32 msg, quintptr wParam, qintptr lParam) {
            return msg == WM_HOSTREQUEST ? answerRequest(wParam, lParam) : qintptr(0);
        });
        SetApplicationMainWindow(handle());
    }
    ~TestHost() { SetApplicationMainWindow(0); }

    quintptr handle() const { return window->handle(); }

    void setConnection(const QString &schema, db::Session *session)
    {
        schemaText = schema;
        connect.SchemaName = schemaText.isNull() ? nullptr : reinterpret_cast<const char16_t *>(schemaText.utf16());
        connect.Session = session;
    }

    // What the module's hidden window answered to the last 2025 and 2026.
    qintptr lastInfoAnswer = 0;
    qintptr lastConnectAnswer = 0;
    int requests = 0;
    TPultronInfo info;
    THostConnect connect;

private:
    qintptr answerRequest(quintptr wParam, qintptr lParam)
    {
        ++requests;
        if (wParam == handle())
            return -1;
        win::WindowRegistry &registry = win::WindowRegistry::instance();
        switch (lParam) {
        case WM_HOSTREQUEST:
            lastInfoAnswer = registry.sendMessage(wParam, WM_PULTRONINFO, handle(), qintptr(&info));
            if (lastInfoAnswer != HOST_ANSWER_OK)
                return lastInfoAnswer;
            lastConnectAnswer = registry.sendMessage(wParam, WM_HOSTCONNECT, handle(), qintptr(&connect));
            return lastConnectAnswer;
        case WM_PULTRONINFO:
            return lastInfoAnswer = registry.sendMessage(wParam, WM_PULTRONINFO, handle(), qintptr(&info));
        case WM_HOSTCONNECT:
            return lastConnectAnswer = registry.sendMessage(wParam, WM_HOSTCONNECT, handle(), qintptr(&connect));
        default:
            return -1;
        }
    }

    std::unique_ptr<win::WindowHandle> window;
    QString schemaText;
};

// The host's callback: records each command and answers with a chosen result.
class TestCallback : public TICallback
{
public:
    int ExecServiceCmd(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd) override
    {
        Q_UNUSED(GUID1);
        guids << (GUID2 ? QString::fromUtf16(GUID2) : QString());
        commands << Cmd;
        return result;
    }
    int Reserved() override { return 0; }

    int result = 0;
    QStringList guids;
    QList<int> commands;
};
