// kivagent: runs one download agent's whole cycle against a load server and prints what
// it got. The terminal's credential (issued with KivLoadServer --issue-credential) comes
// from the environment (KIV_AGENT_KEY) or a file (--key-file), never from the command
// line, which other users of the machine can read.

#include "agentcycle.h"
#include "callerror.h"
#include "kivtaskproxy.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <cstdio>

namespace {

// The credential, or empty with *problem saying why.
QString readKey(const QString &keyFile, QString *problem)
{
    if (keyFile.isEmpty()) {
        const QString key = qEnvironmentVariable("KIV_AGENT_KEY");
        if (key.isEmpty())
            *problem = QStringLiteral("no credential (set KIV_AGENT_KEY or give --key-file)");
        return key;
    }
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the credential file %1: %2").arg(keyFile, f.errorString());
        return {};
    }
    const QString key = QString::fromUtf8(f.readAll()).trimmed();
    if (key.isEmpty())
        *problem = QStringLiteral("the credential file %1 is empty").arg(keyFile);
    return key;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs one download agent's cycle against a load server."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server address."), QStringLiteral("url"),
                                    QStringLiteral("http://127.0.0.1:8091"));
    const QCommandLineOption keyFile(QStringLiteral("key-file"), QStringLiteral("File holding the terminal's credential."),
                                     QStringLiteral("file"));
    const QCommandLineOption ca(QStringLiteral("ca"), QStringLiteral("PEM certificate to trust for https."),
                                QStringLiteral("file"));
    const QCommandLineOption regId(QStringLiteral("regid"), QStringLiteral("Terminal registration id."), QStringLiteral("id"));
    const QCommandLineOption appName(QStringLiteral("app"), QStringLiteral("Application name."), QStringLiteral("name"));
    const QCommandLineOption appVer(QStringLiteral("appver"), QStringLiteral("Application version."),
                                    QStringLiteral("version"), QString());
    const QCommandLineOption xml(QStringLiteral("xml"), QStringLiteral("Ask for the task list with an XML request."));
    const QCommandLineOption status(QStringLiteral("status"), QStringLiteral("Status reported for each task."),
                                    QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder to save documents and bodies in."),
                                 QStringLiteral("folder"));
    parser.addOptions({server, keyFile, ca, regId, appName, appVer, xml, status, out});
    parser.process(app);
    if (!parser.isSet(regId) || !parser.isSet(appName)) {
        std::fprintf(stderr, "kivagent: --regid and --app are required\n");
        return 2;
    }
    QString problem;
    const QString key = readKey(parser.value(keyFile), &problem);
    if (key.isEmpty()) {
        std::fprintf(stderr, "kivagent: %s\n", qPrintable(problem));
        return 2;
    }
    AgentOptions options;
    options.regId = parser.value(regId);
    options.appName = parser.value(appName);
    options.appVer = parser.value(appVer);
    options.xmlTaskList = parser.isSet(xml);
    options.status = parser.value(status).toInt();
    options.outFolder = parser.value(out);
    try {
        com::KivTaskProxy task(QUrl(parser.value(server)), key, parser.value(ca));
        const AgentReport report = runAgentCycle(task, options);
        std::printf("%s\n", qPrintable(formatAgentReport(report)));
        return report.problems.isEmpty() ? 0 : 1;
    } catch (const com::CallError &e) {
        std::fprintf(stderr, "kivagent: %s\n", qPrintable(e.message()));
        return 2;
    }
}
