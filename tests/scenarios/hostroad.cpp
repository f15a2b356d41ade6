/*
 * Drives the real host through a scenario: it makes a test server, links the built programs into a
 * program folder of its own, starts the host there, and then opens services from its menu and
 * looks at their windows. The constructor prepares all this and records a problem instead of
 * throwing database errors, so failure() has to be asked before start(). Settings go in through
 * setIni(), dialogs are answered by the function given to WalkDialogs, and the database is read
 * and changed through separate connections. The program folder and the host's configuration belong
 * to the whole process, so the destructor resets them.
 */
#include "hostroad.h"

#include "DMIMPL.h"
#include "MainPultronIMPL.h"
#include "field.h"
#include "inifile.h"
#include "error.h"
#include "query.h"
#include "schemainstaller.h"
#include "session.h"
#include "systemfolders.h"
#include "uConnectDialog.h"
#include "uHostAdmin.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "uStartup.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

namespace {

// Restores an environment variable when it goes.
class EnvironmentValue
{
public:
    // The old value is read in the initialisers, before the body overwrites it. The name is kept
    // as a pointer, so it must outlive the object, as a string literal does.
    EnvironmentValue(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    // Tells a variable that was unset from one that was empty; qgetenv gives an empty array for
    // both.
    bool m_had;
    QByteArray m_old;
};

bool onWindowSystem() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

QImage onScreen(QWidget *window)
{
    // What the display holds where the window is, not what the widget would paint.
    QScreen *screen = window->screen();
    // geometry() leaves out the window frame, so the picture covers the same area as grab(), with
    // which showsItself compares it.
    const QRect r = window->geometry();
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// A picture that could not be taken counts as black, so callers treat it as not drawn.
bool mostlyBlack(const QImage &image)
{
    if (image.isNull())
        return true;
    qint64 black = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            black += (image.pixel(x, y) & 0xffffff) == 0;
    // Rounded up because the loops start at 0: a width of 5 samples columns 0, 2 and 4, which is
    // (5 + 1) / 2 = 3. Exactly half black is still accepted.
    const qint64 sampled = qint64((image.width() + 1) / 2) * ((image.height() + 1) / 2);
    return black * 2 > sampled;
}

// True when the display shows, where Window is, what Window paints: neither black nor
// another window in front of it. A blinking cursor or a hover may differ a little.
bool showsItself(QWidget *window)
{
    // Both pictures are brought to one format without transparency, so that equal colours give
    // equal pixel values.
    const QImage shown = onScreen(window).convertToFormat(QImage::Format_RGB32);
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || shown.size() != painted.size() || mostlyBlack(shown))
        return false;
    qint64 same = 0;
    qint64 sampled = 0;
    for (int y = 0; y < shown.height(); y += 3)
        for (int x = 0; x < shown.width(); x += 3) {
            ++sampled;
            same += shown.pixel(x, y) == painted.pixel(x, y);
        }
    // Nine tenths in whole numbers: of 1000 sampled pixels, 900 must match.
    return same * 10 >= sampled * 9;
}

} // namespace

// Nobody is there to answer, so the message is kept for the scenario to check and its default
// button is taken.
win::DialogAnswer WalkDialogs::showMessage(const win::MessageRequest &request)
{
    Messages << request.caption + QStringLiteral(": ") + request.text;
    return request.defaultButton;
}

// The dialog is handed to OnExec instead of waiting for a user; without OnExec it is rejected. The
// result is also stored in the dialog, so code that asks the dialog later gets the same answer as
// the caller.
int WalkDialogs::exec(QDialog *dialog)
{
    ++Forms;
    const int result = OnExec ? OnExec(dialog) : int(QDialog::Rejected);
    dialog->setResult(result);
    return result;
}

// After a failed demo installation the constructor returns early, without a program folder, and
// leaves the reason in m_failure.
HostRoad::HostRoad(const QString &engine, Login login)
{
    m_home = m_base.filePath(QStringLiteral("home/user"));
    QDir().mkpath(m_home);
    {
        // The embedded engine's server is a folder made in the temporary folder.
        EnvironmentValue tmp("TMPDIR", m_home.toLocal8Bit());
        m_server = std::make_unique<kivtest::TestServer>(
            engine, login == TestAdministrator ? kivtest::TestServer::InstallDemo : kivtest::TestServer::Empty);
    }
    m_admin = m_server->adminUser();
    m_password = m_server->adminPassword();
    if (login == DemoAdministrator && m_server->isReady()) {
        if (engine != QLatin1String("sqlite")) {
            m_failure = QStringLiteral("the demo's administrator is a login of the whole server: the embedded engine only");
            return;
        }
        // As the demo is installed for an operator: its own administrator, whose password
        // the installer takes from its setting.
        m_admin = kivdb::SchemaInstaller::defaultAdminUser();
        m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Lives to the end of this block, so the installer called below still finds the password;
        // afterwards the old value is back.
        const EnvironmentValue password("KIV_DEMO_PASSWORD", m_password.toUtf8());
        kivdb::InstallOptions options;
        options.server = m_server->server();
        options.schema = m_server->schema();
        options.demo = true;
        try {
            kivdb::SchemaInstaller::install(options);
        } catch (const db::Error &e) {
            m_failure = QStringLiteral("cannot install the demo: %1").arg(e.message());
            return;
        }
    }
    mirrorProgramFolder();
    InstallHostAdminWindows();
    GridDialogsLoad();
}

// The host's window and start-up object go first and the server last, when they can no longer use
// it. The separate reset of m_startup matters when start() gave no window, since close() is then
// skipped.
HostRoad::~HostRoad()
{
    if (m_main)
        close();
    m_startup.reset();
    GridDialogsUnload();
    win::setProgramFolder(QString());
    ResetPultronCfg();
    m_server.reset();
}

// The road's own failure comes first: the server may be ready although the demo could not be
// installed on it.
QString HostRoad::failure() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    return m_server ? m_server->failure() : QStringLiteral("no server");
}

void HostRoad::mirrorProgramFolder()
{
    m_programFolder = QDir(m_home).filePath(QStringLiteral("kiv"));
    QDir().mkpath(m_programFolder);
    const QDir bin(QStringLiteral(KIV_BIN_DIR));
    for (const QFileInfo &entry : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(m_programFolder).filePath(entry.fileName());
        // The copy lets setIni() write to Pultron.ini without changing the one in the build
        // folder, which a link would do. Everything else is linked.
        if (entry.fileName() == QLatin1String("Pultron.ini"))
            QFile::copy(entry.absoluteFilePath(), target);
        else
            QFile::link(entry.absoluteFilePath(), target);
    }
    win::setProgramFolder(m_programFolder);
    ResetPultronCfg();
}

void HostRoad::setIni(const QString &Section, const QString &Key, const QString &Value)
{
    rtl::IniFile(QDir(m_programFolder).filePath(QStringLiteral("Pultron.ini"))).writeString(Section, Key, Value);
    ResetPultronCfg();
}

// The password is left out on purpose of the scenario: it is typed into the login window by
// logIn().
QStringList HostRoad::switches() const
{
    return {QStringLiteral("/server=") + m_server->server(), QStringLiteral("/user=") + m_admin,
            QStringLiteral("/scheme=") + m_server->schema()};
}

// The returned window still belongs to this object and is valid until close(). It is null when the
// start-up gives no main window; a window that is merely not exposed in time causes a warning.
TfmMain *HostRoad::start(const QStringList &Parameters)
{
    m_startup = std::make_unique<TPultronStartup>();
    m_main = m_startup->Start(Parameters);
    if (!m_main)
        return nullptr;
    m_main->show();
    if (!QTest::qWaitForWindowExposed(m_main.get()))
        qWarning("HostRoad: the main window was not exposed");
    return m_main.get();
}

// Needs a started host, as m_main is not checked here. The window is destroyed before the start-up
// object that made it.
void HostRoad::close()
{
    m_main->close();
    m_main.reset();
    m_startup.reset();
}

// Makes a function for WalkDialogs::OnExec. The password is copied into it, but ShownServer stays
// a pointer and must outlive the function. A dialog other than the login window is rejected.
std::function<int(QDialog *)> HostRoad::logIn(const QString &Password, QString *ShownServer)
{
    return [Password, ShownServer](QDialog *dialog) {
        auto *login = qobject_cast<TConnectDialog *>(dialog);
        if (!login)
            return int(QDialog::Rejected);
        if (ShownServer)
            *ShownServer = login->edServer->text();
        login->edPassword->setText(Password);
        login->btnConnect->click();
        return dialog->result();
    };
}

QList<QAction *> HostRoad::menuServices(TfmMain *Main)
{
    QList<QAction *> found;
    // A std::function rather than auto, because the lambda calls itself for submenus. An action
    // that has a submenu is not listed itself, just its entries.
    const std::function<void(QMenu *)> collect = [&found, &collect](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                collect(a->menu());
            else if (!a->isSeparator())
                found << a;
        }
    };
    // The configuration's menus are those tagged 1; the host's own carry other tags.
    for (QAction *a : Main->menuBar()->actions())
        if (a->property("tag").toInt() == 1 && a->menu())
            collect(a->menu());
    return found;
}

QSet<QWidget *> HostRoad::shownWindows()
{
    QSet<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            windows.insert(w);
    return windows;
}

// Triggers the services in menu order until one opens a window with this object name, so the
// services before it really run and their windows are closed again. A window that was already
// visible is not found, because only those new since the trigger are considered.
QWidget *HostRoad::openService(const QString &WindowName)
{
    if (!m_main)
        return nullptr;
    for (QAction *item : menuServices(m_main.get())) {
        const QSet<QWidget *> before = shownWindows();
        item->trigger();
        QWidget *window = nullptr;
        for (QWidget *w : shownWindows() - before) {
            if (w->objectName() == WindowName)
                window = w;
            else
                w->close();
        }
        // Tested after the loop, so that other windows opened by the same command are closed as
        // well.
        if (window)
            return window;
    }
    return nullptr;
}

// Reads through a new connection, so work the host has not committed does not count. Gives the
// first field of the first row, or an invalid QVariant when there is no row.
QVariant HostRoad::committedValue(const QString &Sql, const QVariantMap &Params) const
{
    auto session = connectAdmin();
    db::Query q(session.get());
    q.setSql(Sql);
    q.setMacro(QStringLiteral("schema"), m_server->schema());
    for (auto it = Params.cbegin(); it != Params.cend(); ++it)
        q.setParamValue(it.key(), it.value());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0)->value();
}

std::unique_ptr<db::Session> HostRoad::connectAdmin() const
{
    auto session = std::make_unique<db::Session>();
    session->connect(m_server->server(), m_admin, m_password);
    return session;
}

// Commits at once, because the session ends here and the host works through another one.
void HostRoad::execute(const QString &Sql)
{
    auto session = connectAdmin();
    session->execute(Sql);
    session->commit();
}

bool HostRoad::isDrawn(QWidget *Window)
{
    if (!onWindowSystem())
        return true;
    if (!QTest::qWaitForWindowExposed(Window))
        return false;
    // A window is drawn a moment after it is mapped, by the event loop.
    QElapsedTimer waited;
    waited.start();
    // The window is compared before the time is checked, so one already drawn passes without
    // waiting. qWait runs the event loop between looks, which lets the painting happen.
    while (!showsItself(Window)) {
        if (waited.elapsed() > 3000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Weaker than isDrawn: one look without waiting, and a window partly covered by another still
// passes as long as the area is not mostly black.
bool HostRoad::looksDrawn(QWidget *Window)
{
    return !onWindowSystem() || !mostlyBlack(onScreen(Window));
}

// The check runs even when no screenshots are wanted. On failure QVERIFY2 leaves just this
// function, so the caller goes on unless it asks whether the test has failed.
void HostRoad::shot(QWidget *Window, const QString &Name)
{
    QVERIFY2(isDrawn(Window), qPrintable(QStringLiteral("\"%1\" is not drawn, or not in front").arg(Window->windowTitle())));
    const QString folder = qEnvironmentVariable("KIV_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // On a display the picture includes the title bar and borders; offscreen there is nothing to
    // grab, so the widget paints itself without them.
    const QPixmap picture = onWindowSystem() ? Window->screen()->grabWindow(0, Window->frameGeometry().x(), Window->frameGeometry().y(),
                                                                            Window->frameGeometry().width(), Window->frameGeometry().height())
                                             : Window->grab();
    picture.save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}
