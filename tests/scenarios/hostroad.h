#pragma once

// The host as an operator starts it: the real program folder (every module, GridDialogs
// and the language files of build/bin), a demo database under a folder path that holds
// "/home" and "/user", and the start-up, login and main window of the program itself.
// Only the dialogs are scripted; nothing else stands in.
//
// The program folder is a folder of the road's own whose entries are links to those of
// build/bin, and Pultron.ini a copy: the host writes its settings and the operator's
// layouts beside itself, and a test must leave the developer's build/bin as it was.

#include "dialogs.h"
#include "testserver.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace db {
class Session;
}
class TPultronStartup;
class TfmMain;
class QAction;
class QWidget;

// A dialog service for walks that look at every window: a modal form is handed to
// OnExec (cancelled without one), every message box is kept and answered with its
// default button, a file to open is the next of Files.
class WalkDialogs : public win::Dialogs
{
public:
    WalkDialogs() { win::Dialogs::setInstance(this); }
    ~WalkDialogs() override { win::Dialogs::setInstance(nullptr); }

    std::function<int(QDialog *)> OnExec;
    QStringList Messages;
    QStringList Files;
    int Forms = 0;

    win::DialogAnswer showMessage(const win::MessageRequest &request) override;
    QString openFileName(const win::FileDialogRequest &) override { return Files.isEmpty() ? QString() : Files.takeFirst(); }
    QString saveFileName(const win::FileDialogRequest &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return {}; }
    bool inputQuery(QWidget *, const QString &, const QString &, QString &) override { return false; }
    int exec(QDialog *dialog) override;
};

class HostRoad
{
public:
    // Who logs in: the test server's own administrator, or the demo's (KIVADMIN, its
    // password given to the demo's installer in its setting) on a demo installed as an
    // operator installs it, whose staff list then holds the demo's people only. The
    // demo's login is one of the whole server: on the embedded engine only.
    enum Login { TestAdministrator, DemoAdministrator };

    explicit HostRoad(const QString &engine, Login login = TestAdministrator);
    ~HostRoad();
    HostRoad(const HostRoad &) = delete;
    HostRoad &operator=(const HostRoad &) = delete;

    bool isReady() const { return m_failure.isEmpty() && m_server && m_server->isReady(); }
    QString failure() const;
    kivtest::TestServer &server() { return *m_server; }
    QString programFolder() const { return m_programFolder; }
    // Sets a [FORM] or other value of the road's Pultron.ini before the start.
    void setIni(const QString &Section, const QString &Key, const QString &Value);
    // A folder under ".../home/user/" for the road's files.
    QString homeFolder() const { return m_home; }

    // The administrator the road logs in as.
    QString adminUser() const { return m_admin; }
    QString adminPassword() const { return m_password; }
    // The administrator's password after the road changed it, for the road's own sessions.
    void setAdminPassword(const QString &Password) { m_password = Password; }
    // The switches that name this road's server, user and schema.
    QStringList switches() const;
    // Runs the host's start-up with Parameters; the main window, shown, or none.
    TfmMain *start(const QStringList &Parameters);
    TfmMain *main() const { return m_main.get(); }
    // Closes the main window as the operator does and ends the run.
    void close();

    // The login window as the operator fills it: Password typed, Connect pressed; the
    // server the window showed goes to ShownServer when one is given.
    static std::function<int(QDialog *)> logIn(const QString &Password, QString *ShownServer = nullptr);
    // The services of Main's menus, as the operator finds them there.
    static QList<QAction *> menuServices(TfmMain *Main);
    // The top-level windows shown, pop-up menus aside.
    static QSet<QWidget *> shownWindows();
    // The service whose main window is named WindowName, opened from the host's menu as
    // the operator opens it: the menu's services are chosen in turn until it shows, and
    // the windows the others open are closed. The window, or none.
    QWidget *openService(const QString &WindowName);

    // The first column of the first row of Sql on a fresh administrator's session, which
    // sees only what has been committed.
    QVariant committedValue(const QString &Sql, const QVariantMap &Params = {}) const;
    void execute(const QString &Sql);

    // Saves a picture of Window, as the display shows it, into the folder that
    // KIV_SCREENSHOTS names (nothing without it); under a window system, fails the test
    // when the display does not show the window as it paints itself: not drawn, or
    // behind another window.
    static void shot(QWidget *Window, const QString &Name);
    static bool isDrawn(QWidget *Window);
    // The same at once, without waiting for the event loop to draw.
    static bool looksDrawn(QWidget *Window);

private:
    void mirrorProgramFolder();
    std::unique_ptr<db::Session> connectAdmin() const;

    QTemporaryDir m_base;
    QString m_home;
    QString m_programFolder;
    QString m_admin;
    QString m_password;
    QString m_failure;
    std::unique_ptr<kivtest::TestServer> m_server;
    std::unique_ptr<TPultronStartup> m_startup;
    std::unique_ptr<TfmMain> m_main;
};

#define KIV_REQUIRE_ROAD(road) \
    do { \
        if (!(road).isReady()) \
            QFAIL(qPrintable((road).failure())); \
    } while (false)
