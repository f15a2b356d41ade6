// kivdbinstall: creates a server and a schema, upgrades the schema to the current version,
// creates the first administrator login and fills the demo data.

#include "error.h"
#include "schemainstaller.h"
#if defined(KIV_HAVE_LOADSERVER)
#include "loadserveroptions.h"
#include "registry.h"
#endif

#include <QtCore/QByteArray>
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

const char *kPasswordSetting = "KIV_ADMIN_PASSWORD";
const char *kLoadServerPasswordSetting = "KIV_LOADSERVER_PASSWORD";

// Reads one line from the terminal without showing it.
QString readHidden(QTextStream &out, const QString &prompt)
{
    out << prompt;
    out.flush();
    termios saved{};
    const bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    out << '\n';
    out.flush();
    return line;
}

// 18 random bytes as 24 characters of letters, digits, '-' and '_'.
QString generatedPassword()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The administrator's password, asked for only when the login is created: standard
// input when told so, the setting, the terminal's prompt, or (the demo aside, which has
// its own) one made here and shown once.
QString askPassword(bool fromStdin, bool demo, const QString &login, QTextStream &out, QTextStream &err,
                    const char *settingName = kPasswordSetting)
{
    if (fromStdin) {
        QTextStream in(stdin);
        return in.readLine();
    }
    const QString setting = qEnvironmentVariable(settingName);
    if (!setting.isEmpty())
        return setting;
    if (isatty(STDIN_FILENO) && !demo) {
        for (;;) {
            const QString first = readHidden(out, QStringLiteral("Password of %1 (empty: make one): ").arg(login));
            if (first.isEmpty())
                break;
            if (readHidden(out, QStringLiteral("Once more: ")) == first)
                return first;
            err << "kivdbinstall: the two entries differ\n";
            err.flush();
        }
    }
    if (demo)
        return {};
    const QString made = generatedPassword();
    out << "Password of " << login << " (shown only now): " << made << '\n';
    out.flush();
    return made;
}

#if defined(KIV_HAVE_LOADSERVER)
// Writes what the load server needs to log in as the login just made: the account into
// its settings file (readable by its owner only), the database and schema into the
// machine's registry store. Says where each went.
void writeLoadServerSettings(const kivdb::InstallOptions &options, const QString &login, const QString &password,
                             QTextStream &out)
{
    const QString file = LoadServerSettings::defaultFileName();
    LoadServerSettings settings = LoadServerSettings::read(file);
    settings.dbUser = login;
    settings.dbPassword = password;
    settings.write(file);
    // The owner's login in the address is the installer's, never the load server's.
    QString server = options.server;
    const QUrl url(server);
    if (url.scheme().startsWith(QLatin1String("postgres")))
        server = url.toString(QUrl::RemoveUserInfo);
    const QString schema = options.schema.isEmpty() ? kivdb::SchemaInstaller::defaultSchema() : options.schema.toUpper();
    LoadServerOptions::writeDatabase(server, schema);
    out << "The load server's account " << login << " was written to " << file << " (readable by its owner only)\n"
        << "Its database " << server << " and schema " << schema << " were written to the machine's registry store "
        << win::Registry::storeFolder(win::RegistryRoot::LocalMachine) << '\n';
    out.flush();
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivdbinstall"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates or upgrades a database server and schema of the back office.\n"
        "The administrator's password, needed when the login is created, is read from\n"
        "standard input with --password-stdin, else taken from the setting KIV_ADMIN_PASSWORD\n"
        "(environment), else asked for on the terminal; otherwise one is made and shown once.\n"
        "The demo's administrator has the setting KIV_DEMO_PASSWORD or the documented\n"
        "password, which must be changed at the first login."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("A folder (embedded engine) or postgresql://owner:password@host:port/database."),
                                    QStringLiteral("server"));
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Schema name (default %1).").arg(kivdb::SchemaInstaller::defaultSchema()),
                                    QStringLiteral("name"));
    const QCommandLineOption admin(QStringLiteral("admin"),
                                   QStringLiteral("First administrator login (default %1).").arg(kivdb::SchemaInstaller::defaultAdminUser()),
                                   QStringLiteral("login"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"),
                                           QStringLiteral("Read the administrator's password from the first line of standard input."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Fill the demo data."));
    const QCommandLineOption loadServer(QStringLiteral("load-server"),
                                        QStringLiteral("Also make the load server's own login, which can do only what the load server does;\n"
                                                       "its password is the setting KIV_LOADSERVER_PASSWORD, asked for, or made and shown once."),
                                        QStringLiteral("login"));
    const QCommandLineOption writeSettings(QStringLiteral("write-settings"),
                                           QStringLiteral("With --load-server, when the login is made now: write the load server's settings\n"
                                                          "for it (the account into KIV_LOADSERVER_SETTINGS or the settings file of the\n"
                                                          "machine's registry store, readable by its owner only; the database and schema\n"
                                                          "into that store). Run it as the user the load server runs as."));
    parser.addOptions({server, schema, admin, passwordStdin, demo, loadServer, writeSettings});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(server)) {
        err << "kivdbinstall: --server is required\n";
        return 2;
    }
    kivdb::InstallOptions options;
    options.server = parser.value(server);
    options.schema = parser.value(schema);
    options.adminUser = parser.value(admin);
    options.demo = parser.isSet(demo);
    const QString login = options.adminUser.isEmpty() ? kivdb::SchemaInstaller::defaultAdminUser() : options.adminUser.toUpper();
    // Never on the command line, where other users could read it.
    options.passwordSource = [&] { return askPassword(parser.isSet(passwordStdin), options.demo, login, out, err); };
    options.loadServerUser = parser.value(loadServer);
    if (parser.isSet(writeSettings) && options.loadServerUser.isEmpty()) {
        err << "kivdbinstall: --write-settings needs --load-server\n";
        return 2;
    }
#if !defined(KIV_HAVE_LOADSERVER)
    if (parser.isSet(writeSettings)) {
        err << "kivdbinstall: this build has no load server; --write-settings is not available\n";
        return 2;
    }
#endif
    // Known only when the login is made now.
    QString loadServerPassword;
    options.loadServerPasswordSource = [&] {
        loadServerPassword = askPassword(false, false, options.loadServerUser.toUpper(), out, err, kLoadServerPasswordSetting);
        return loadServerPassword;
    };
    try {
        kivdb::SchemaInstaller::install(options, [&out](const QString &line) { out << line << '\n'; out.flush(); });
    } catch (const db::Error &e) {
        err << "kivdbinstall: " << e.message() << '\n';
        return 1;
    }
#if defined(KIV_HAVE_LOADSERVER)
    if (parser.isSet(writeSettings)) {
        if (loadServerPassword.isEmpty()) {
            err << "kivdbinstall: the login " << options.loadServerUser.toUpper()
                << " existed already; its password is not known here, so the load server's settings were not written\n";
            return 1;
        }
        try {
            writeLoadServerSettings(options, options.loadServerUser.toUpper(), loadServerPassword, out);
        } catch (const std::exception &e) {
            err << "kivdbinstall: cannot write the load server's settings: " << e.what() << '\n';
            return 1;
        }
    }
#endif
    out << "Administrator login: " << login << '\n';
    return 0;
}
