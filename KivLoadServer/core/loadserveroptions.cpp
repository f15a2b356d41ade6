#include "loadserveroptions.h"

#include "dailylog.h"
#include "inifile.h"
#include "loadservererror.h"
#include "registry.h"
#include "uKivDCOMConstants.h"
#include "winexception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace {

QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

QString formatS(QString text, const QString &arg)
{
    return text.replace(QStringLiteral("%s"), arg);
}

// Makes the folder and the parents it lacks, each readable by its owner only: the
// settings in it hold a database password. Folders that exist are left as they are.
bool makeOwnerOnlyPath(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(QDir(folder).absolutePath()));
    if (info.isDir())
        return true;
    const QString parent = info.path();
    if (parent == info.filePath() || !makeOwnerOnlyPath(parent))
        return false;
    return QDir().mkdir(info.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(info.filePath()).isDir();
}

// Opens (creating when missing) a key of the options; logs and throws when it cannot.
win::RegistryKey openOptionsKey(const DailyLog &log, const QString &path)
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    const bool existed = registry.keyExists(path);
    win::RegistryKey key;
    try {
        key = registry.openKey(path, true);
    } catch (const win::Exception &) {
        key = {};
    }
    if (!key.isValid()) {
        const QString format = log.text(existed ? QStringLiteral("rsDCOMServerErrOpenRegKey")
                                                : QStringLiteral("rsDCOMServerErrCreateRegKey"));
        const QString message = formatS(format, path);
        log.addError(log.text(QStringLiteral("rsDCOMCPLErrorInit")), message);
        throw LoadServerError(message);
    }
    return key;
}

} // namespace

QString LoadServerOptions::defaultServerName() { return QStringLiteral("KIV"); }
QString LoadServerOptions::defaultShema() { return QStringLiteral("KIV"); }
QString LoadServerOptions::defaultArcData() { return QStringLiteral("01.01.2000"); }

int LoadServerOptions::archiveDays(int arcPeriod)
{
    static constexpr int days[] = {7, 14, 30};
    return arcPeriod >= 0 && arcPeriod < 3 ? days[arcPeriod] : -1;
}

LoadServerOptions LoadServerOptions::read(const DailyLog &log, const QString &fileVersion)
{
    LoadServerOptions o;
    try {
        const win::RegistryKey db = openOptionsKey(log, KivDCOM::RegKeyDBServer);
        o.serverName = db.readString(QStringLiteral("ServerName"), defaultServerName());
        o.shema = db.readString(QStringLiteral("Shema"), defaultShema());
        const win::RegistryKey lk = openOptionsKey(log, KivDCOM::RegKeyLog);
        o.log = lk.readBool(QStringLiteral("Log"), true);
        o.callMethod = lk.readBool(QStringLiteral("CallMethod"), true);
        o.entryParams = lk.readBool(QStringLiteral("EntryParams"), true);
        o.internalParams = lk.readBool(QStringLiteral("InternalParams"), true);
        o.optionParams = lk.readBool(QStringLiteral("OptionParams"), true);
        o.exitParams = lk.readBool(QStringLiteral("ExitParams"), true);
        o.archive = lk.readBool(QStringLiteral("Archive"), false);
        o.arcPeriod = int(lk.readInteger(QStringLiteral("ArcPeriod"), 0));
        o.arcData = lk.readString(QStringLiteral("ArcData"), defaultArcData());
        if (o.log && o.optionParams)
            log.addDebug(o.optionLine(fileVersion));
        if (o.log && o.callMethod)
            log.addDebug(log.text(QStringLiteral("rsDCOMEndinitialization")));
    } catch (const std::exception &e) {
        log.addError(log.text(QStringLiteral("rsDCOMServerErrInit")), exceptionMessage(e));
    }
    return o;
}

LoadServerOptions LoadServerOptions::readDatabase()
{
    LoadServerOptions o;
    const win::RegistryKey db = win::Registry(win::RegistryRoot::LocalMachine).openKeyReadOnly(KivDCOM::RegKeyDBServer);
    o.serverName = db.isValid() ? db.readString(QStringLiteral("ServerName"), defaultServerName()) : defaultServerName();
    o.shema = db.isValid() ? db.readString(QStringLiteral("Shema"), defaultShema()) : defaultShema();
    return o;
}

void LoadServerOptions::writeDatabase(const QString &serverName, const QString &shema)
{
    win::RegistryKey key = win::Registry(win::RegistryRoot::LocalMachine).openKey(KivDCOM::RegKeyDBServer, true);
    if (!key.isValid())
        throw LoadServerError(QStringLiteral("LoadServerOptions::writeDatabase: cannot make the key %1 in %2")
                                  .arg(KivDCOM::RegKeyDBServer, win::Registry::storeFolder(win::RegistryRoot::LocalMachine)));
    key.writeString(QStringLiteral("ServerName"), serverName);
    key.writeString(QStringLiteral("Shema"), shema);
}

QString LoadServerOptions::serverShown(const QString &serverName)
{
    // A server address may carry the login's password, which is never shown or logged.
    const QUrl address(serverName, QUrl::StrictMode);
    return address.isValid() && !address.scheme().isEmpty() && !address.password().isEmpty()
        ? address.toString(QUrl::RemovePassword)
        : serverName;
}

QString LoadServerOptions::optionLine(const QString &fileVersion) const
{
    const QString versionPart = fileVersion.isEmpty() ? QString() : QStringLiteral(" version = ") + fileVersion;
    return QStringLiteral("{pInit} - ServerName = ") + serverShown(serverName) + QStringLiteral("; ") + QStringLiteral("Shema = ")
        + shema + QStringLiteral("; Log = ") + boolText(log) + QStringLiteral("; ") + versionPart
        + QStringLiteral("; CallMethod = ") + boolText(callMethod) + QStringLiteral("; EntryParams = ")
        + boolText(entryParams) + QStringLiteral("; InternalParams = ") + boolText(internalParams)
        + QStringLiteral("; OptionParams = ") + boolText(optionParams) + QStringLiteral("; ExitParams = ")
        + boolText(exitParams);
}

QString LoadServerSettings::defaultFileName()
{
    const QString fromEnv = qEnvironmentVariable("KIV_LOADSERVER_SETTINGS");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(win::Registry::storeFolder(win::RegistryRoot::LocalMachine))
        .filePath(QStringLiteral("KivLoadServer.secret"));
}

LoadServerSettings LoadServerSettings::read(const QString &fileName)
{
    LoadServerSettings s;
    if (!QFileInfo::exists(fileName))
        return s;
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
        | QFileDevice::WriteOther;
    if (QFile::permissions(fileName) & others)
        QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const rtl::IniFile ini(fileName);
    s.dbUser = ini.readString(QStringLiteral("Account"), QStringLiteral("User"), {});
    s.dbPassword = ini.readString(QStringLiteral("Account"), QStringLiteral("Password"), {});
    s.sessions = ini.readInteger(QStringLiteral("Account"), QStringLiteral("Sessions"), s.sessions);
    s.listenAddress = ini.readString(QStringLiteral("Http"), QStringLiteral("Address"), s.listenAddress);
    s.port = ini.readInteger(QStringLiteral("Http"), QStringLiteral("Port"), s.port);
    s.idleSeconds = ini.readInteger(QStringLiteral("Http"), QStringLiteral("IdleSeconds"), s.idleSeconds);
    s.maxObjects = ini.readInteger(QStringLiteral("Http"), QStringLiteral("MaxObjects"), s.maxObjects);
    s.maxObjectsPerAgent = ini.readInteger(QStringLiteral("Http"), QStringLiteral("MaxObjectsPerAgent"), s.maxObjectsPerAgent);
    s.maxConnections = ini.readInteger(QStringLiteral("Http"), QStringLiteral("MaxConnections"), s.maxConnections);
    s.maxConnectionsPerAddress
        = ini.readInteger(QStringLiteral("Http"), QStringLiteral("MaxConnectionsPerAddress"), s.maxConnectionsPerAddress);
    s.headerSeconds = ini.readInteger(QStringLiteral("Http"), QStringLiteral("HeaderSeconds"), s.headerSeconds);
    s.tlsCertificate = ini.readString(QStringLiteral("Http"), QStringLiteral("TlsCertificate"), {});
    s.tlsKey = ini.readString(QStringLiteral("Http"), QStringLiteral("TlsKey"), {});
    s.workFolder = ini.readString(QStringLiteral("Files"), QStringLiteral("WorkFolder"), {});
    return s;
}

void LoadServerSettings::write(const QString &fileName) const
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!makeOwnerOnlyPath(folder))
        throw LoadServerError(QStringLiteral("LoadServerSettings::write: cannot make the folder %1").arg(folder));
    {
        // Create it owner-only before any secret goes in.
        QFile f(fileName);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.close();
        QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    rtl::IniFile ini(fileName);
    ini.writeString(QStringLiteral("Account"), QStringLiteral("User"), dbUser);
    ini.writeString(QStringLiteral("Account"), QStringLiteral("Password"), dbPassword);
    ini.writeInteger(QStringLiteral("Account"), QStringLiteral("Sessions"), sessions);
    ini.writeString(QStringLiteral("Http"), QStringLiteral("Address"), listenAddress);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("Port"), port);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("IdleSeconds"), idleSeconds);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("MaxObjects"), maxObjects);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("MaxObjectsPerAgent"), maxObjectsPerAgent);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("MaxConnections"), maxConnections);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("MaxConnectionsPerAddress"), maxConnectionsPerAddress);
    ini.writeInteger(QStringLiteral("Http"), QStringLiteral("HeaderSeconds"), headerSeconds);
    ini.writeString(QStringLiteral("Http"), QStringLiteral("TlsCertificate"), tlsCertificate);
    ini.writeString(QStringLiteral("Http"), QStringLiteral("TlsKey"), tlsKey);
    ini.writeString(QStringLiteral("Files"), QStringLiteral("WorkFolder"), workFolder);
}
