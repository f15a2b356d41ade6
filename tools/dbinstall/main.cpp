// kivdbinstall: creates a server and a schema, upgrades the schema to the current version,
// creates the first administrator login and fills the demo data.

#include "error.h"
#include "schemainstaller.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivdbinstall"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates or upgrades a database server and schema of the back office.\n"
        "The administrator's password is the setting KIV_DEMO_PASSWORD (environment),\n"
        "read from standard input with --password-stdin, or the documented default."));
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
    parser.addOptions({server, schema, admin, passwordStdin, demo});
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
    if (parser.isSet(passwordStdin)) {
        // Never on the command line, where other users could read it.
        QTextStream in(stdin);
        options.adminPassword = in.readLine();
    }
    try {
        kivdb::SchemaInstaller::install(options, [&out](const QString &line) { out << line << '\n'; out.flush(); });
    } catch (const db::Error &e) {
        err << "kivdbinstall: " << e.message() << '\n';
        return 1;
    }
    out << "Administrator login: "
        << (options.adminUser.isEmpty() ? kivdb::SchemaInstaller::defaultAdminUser() : options.adminUser.toUpper()) << '\n';
    return 0;
}
