// kivdbinstall: creates a server and a schema, upgrades the schema to the current version,
// creates the first administrator login and fills the demo data.

#include "error.h"
#include "schemainstaller.h"

#include <QtCore/QByteArray>
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTextStream>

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
    parser.addOptions({server, schema, admin, passwordStdin, demo, loadServer});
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
    options.loadServerPasswordSource = [&] {
        return askPassword(false, false, options.loadServerUser.toUpper(), out, err, kLoadServerPasswordSetting);
    };
    try {
        kivdb::SchemaInstaller::install(options, [&out](const QString &line) { out << line << '\n'; out.flush(); });
    } catch (const db::Error &e) {
        err << "kivdbinstall: " << e.message() << '\n';
        return 1;
    }
    out << "Administrator login: " << login << '\n';
    return 0;
}
