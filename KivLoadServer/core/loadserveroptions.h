#pragma once

#include <QtCore/QString>

class DailyLog;

// The options a task object reads from the registry each time it is created.
struct LoadServerOptions
{
    QString serverName;
    QString shema;
    bool log = false;
    bool callMethod = false;
    bool entryParams = false;
    bool internalParams = false;
    bool optionParams = false;
    bool exitParams = false;
    bool archive = false;
    int arcPeriod = 0;
    QString arcData;

    static QString defaultServerName();
    static QString defaultShema();
    static QString defaultArcData();

    // Reads every option (pInit): keys are created when missing; values that are absent
    // take their defaults. A key that cannot be opened, or a value of the wrong type,
    // writes its error lines; the options read before it are kept, the rest stay off,
    // empty or 0. fileVersion goes into the option line (empty when the program has none).
    static LoadServerOptions read(const DailyLog &log, const QString &fileVersion);
    // Only the database the task objects log in to (ServerName, Shema), for an
    // administrator's command run beside the server: nothing is created and nothing goes
    // into the server's daily log, whose folder is the service's.
    static LoadServerOptions readDatabase();

    // Writes the database the task objects log in to (ServerName, Shema) into the machine's
    // registry store, for an installer; throws when the key cannot be made.
    static void writeDatabase(const QString &serverName, const QString &shema);

    // The option line written when OptionParams is on.
    QString optionLine(const QString &fileVersion) const;
    // A server address as messages and the log show it: without the password it may carry.
    static QString serverShown(const QString &serverName);

    // Days of the archive period table; -1 for an index outside it (no archiving).
    static int archiveDays(int arcPeriod);
};

// Settings of the server that stay out of the registry and out of every log: the task
// objects' database account, and where and how the server listens. They live in an ini
// file readable only by the server's user. (Agents present credentials of their own,
// kept in the database: AgentCredentials.)
struct LoadServerSettings
{
    QString dbUser;
    QString dbPassword;
    QString listenAddress = QStringLiteral("127.0.0.1");
    int port = 8091;
    int idleSeconds = 600;
    int sessions = 8;           // database sessions the task objects share
    int maxObjects = 256;
    int maxObjectsPerAgent = 4;
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 64; // 0: no limit (agents behind one address translation)
    int headerSeconds = 5;             // a connection's first request header must be in within this time
    QString tlsCertificate; // PEM files; TLS is on when both are set
    QString tlsKey;
    // The folder holding the working folders (TaskList, FilesData, TaskData), which the
    // server empties at its start; relative to the program folder. Empty: the program
    // folder. Two servers run from one program folder each need their own.
    QString workFolder;

    // KivLoadServer.secret in the store folder of HKEY_LOCAL_MACHINE, unless the
    // environment variable KIV_LOADSERVER_SETTINGS names another file.
    static QString defaultFileName();
    // Missing file: the defaults (no account, no key). The file's permissions are
    // narrowed to its owner when others could read it.
    static LoadServerSettings read(const QString &fileName);
    void write(const QString &fileName) const;
};
