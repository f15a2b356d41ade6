// Options with their defaults, the daily log's lines and texts, the working folders and
// the zipping of old logs.

#include "callerror.h"
#include "dailylog.h"
#include "kivtask.h"
#include "loadservererror.h"
#include "loadserveroptions.h"
#include "logtexts.h"
#include "registry.h"
#include "registrykey.h"
#include "textcodec.h"
#include "uKivDCOMConstants.h"
#include "workfolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cerrno>
#include <cstring>

#include <zip.h>

namespace {

QString readLog(const DailyLog &log)
{
    QFile f(log.fileNameFor(QDate::currentDate()));
    return f.open(QIODevice::ReadOnly) ? rtl::fromCp1251(f.readAll()) : QString();
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_LoadServerLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dateTexts_data();
    void dateTexts();
    void lineFormats();
    void errorLineNeedsTheFolder();
    void valuesCannotForgeLines_data();
    void valuesCannotForgeLines();
    void logTexts_data();
    void logTexts();
    void logLineInLanguage_data();
    void logLineInLanguage();
    void optionDefaults();
    void optionSwitches_data();
    void optionSwitches();
    void optionLine_data();
    void optionLine();
    void wrongValueTypeKeepsWhatWasRead();
    void archiveDays_data();
    void archiveDays();
    void zipLogsByAge_data();
    void zipLogsByAge();
    void fileNames_data();
    void fileNames();
    void clearTaskRemovesOnlyItsFiles();
    void settingsStayPrivate();
    void objectWithoutDatabase();
    void unwritableLogFailsTheCall();

private:
    std::unique_ptr<QTemporaryDir> m_exe;
    std::unique_ptr<QTemporaryDir> m_registry;
};

void tst_LoadServerLog::init()
{
    m_exe = std::make_unique<QTemporaryDir>();
    m_registry = std::make_unique<QTemporaryDir>();
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, m_registry->path());
}

void tst_LoadServerLog::cleanup()
{
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString());
}

void tst_LoadServerLog::dateTexts_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::newRow("padded") << QDateTime(QDate(2007, 3, 4), QTime(5, 6, 7, 8)) << "04.03.2007 05:06:07.008"
                            << "05:06:07.008" << "04.03.2007";
    QTest::newRow("wide") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)) << "31.12.2026 23:59:59.999"
                          << "23:59:59.999" << "31.12.2026";
}

void tst_LoadServerLog::dateTexts()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, dateTime);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QCOMPARE(DailyLog::dateTimeToLogText(when), dateTime);
    QCOMPARE(DailyLog::timeToLogText(when.time()), time);
    QCOMPARE(DailyLog::dateToLogText(when.date()), date);
    QCOMPARE(DailyLog::logTextToDate(date), when.date());
    QVERIFY_THROWS_EXCEPTION(LoadServerError, DailyLog::logTextToDate(QStringLiteral("31.02.2020")));
    QVERIFY_THROWS_EXCEPTION(LoadServerError, DailyLog::logTextToDate(QStringLiteral("ab.cd.efgh")));
}

void tst_LoadServerLog::lineFormats()
{
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    log.addDebug(QStringLiteral("сообщение"));
    log.addError(QStringLiteral("текст"), QStringLiteral("причина"));
    const QString text = readLog(log);
    static const QRegularExpression expected(QStringLiteral(
        "^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] сообщение\\r\\n"
        "\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] текст \\[ERROR\\[причина\\]\\]\\r\\n$"));
    QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    // The file is Windows-1251.
    QFile f(log.fileNameFor(QDate::currentDate()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains(rtl::toCp1251(QStringLiteral("сообщение"))));
}

void tst_LoadServerLog::valuesCannotForgeLines_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("CR LF") << QStringLiteral("1\r\n[12:00:00.000] forged") << QStringLiteral("1\\x0D\\x0A[12:00:00.000] forged");
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a\\x0Ab");
    QTest::newRow("other control") << QStringLiteral("a\tb\x01" "c\x7F") << QStringLiteral("a\\x09b\\x01c\\x7F");
    QTest::newRow("unicode line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a\\x2028b");
    QTest::newRow("plain") << QStringLiteral("Касса 1.0") << QStringLiteral("Касса 1.0");
}

// An agent's values reach the log inside a line of their own; none can end it.
void tst_LoadServerLog::valuesCannotForgeLines()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    log.addDebug(QStringLiteral("{GetTaskList} - AppName = ") + value);
    log.addError(QStringLiteral("текст"), value);
    const QStringList lines = readLog(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).endsWith(QStringLiteral("{GetTaskList} - AppName = ") + written), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(" текст [ERROR[") + written + QStringLiteral("]]")), qPrintable(lines.at(1)));
}

void tst_LoadServerLog::errorLineNeedsTheFolder()
{
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    QVERIFY_THROWS_EXCEPTION(LoadServerError, log.addError(QStringLiteral("t"), QStringLiteral("m")));
    QVERIFY(!QFileInfo::exists(log.folder()));
}

void tst_LoadServerLog::logTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QString russian = QStringLiteral("Сервер удалённой загрузки");
    QTest::newRow("french file") << 12 << "Fr.ini" << QByteArray("[WRD_WORDS]\r\nrsDCOMRPL=Serveur\r\n") << "Serveur";
    QTest::newRow("french key missing") << 12 << "Fr.ini" << QByteArray("[WRD_WORDS]\r\nother=x\r\n") << russian;
    QTest::newRow("no file") << 9 << "" << QByteArray() << russian;
    QTest::newRow("russian key missing") << 25 << "Ru.ini" << QByteArray("[WRD_WORDS]\r\n") << russian;
    QTest::newRow("unknown language") << 11 << "En.ini" << QByteArray("[WRD_WORDS]\r\nrsDCOMRPL=Server\r\n") << russian;
}

void tst_LoadServerLog::logTexts()
{
    QFETCH(int, language);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    if (!file.isEmpty())
        writeFile(QDir(m_exe->path()).filePath(QStringLiteral("Res/") + file), content);
    QCOMPARE(LogTexts::text(m_exe->path(), language, QStringLiteral("rsDCOMRPL")), expected);
}

// A daily log line in the log language, from the language files the program folder ships.
void tst_LoadServerLog::logLineInLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("line");
    QTest::newRow("Russian") << int(LogTexts::Russian) << QStringLiteral("] Окончание инициализации параметров {pInit}");
    QTest::newRow("English") << int(LogTexts::English) << QStringLiteral("] End of the parameters' initialization {pInit}");
}

void tst_LoadServerLog::logLineInLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, line);
    const QDir programRes(QStringLiteral(KIV_BIN_DIR "/Res"));
    QDir().mkpath(QDir(m_exe->path()).filePath(QStringLiteral("Res")));
    for (const QString &file : programRes.entryList({QStringLiteral("*.ini")}, QDir::Files))
        QVERIFY(QFile::copy(programRes.filePath(file), QDir(m_exe->path()).filePath(QStringLiteral("Res/") + file)));
    const DailyLog log(m_exe->path(), language);
    LoadServerOptions::read(log, QString());
    const QString text = readLog(log);
    QVERIFY2(text.contains(line + QStringLiteral("\r\n")), qPrintable(text));
}

void tst_LoadServerLog::optionDefaults()
{
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    const LoadServerOptions o = LoadServerOptions::read(log, QString());
    QCOMPARE(o.serverName, LoadServerOptions::defaultServerName());
    QCOMPARE(o.shema, QStringLiteral("KIV"));
    QVERIFY(o.log && o.callMethod && o.entryParams && o.internalParams && o.optionParams && o.exitParams);
    QVERIFY(!o.archive);
    QCOMPARE(o.arcPeriod, 0);
    QCOMPARE(o.arcData, QStringLiteral("01.01.2000"));
    win::Registry registry(win::RegistryRoot::LocalMachine);
    QVERIFY(registry.keyExists(KivDCOM::RegKeyDBServer));
    QVERIFY(registry.keyExists(KivDCOM::RegKeyLog));
    const QString text = readLog(log);
    QVERIFY(text.contains(QStringLiteral("{pInit} - ServerName = ")));
    QVERIFY(text.contains(QStringLiteral("Окончание инициализации параметров {pInit}")));
}

void tst_LoadServerLog::optionSwitches_data()
{
    QTest::addColumn<bool>("logOn");
    QTest::addColumn<bool>("callMethod");
    QTest::addColumn<bool>("optionParams");
    QTest::addColumn<bool>("optionLine");
    QTest::addColumn<bool>("endLine");
    QTest::newRow("log off") << false << true << true << false << false;
    QTest::newRow("call method off") << true << false << true << true << false;
    QTest::newRow("option line off") << true << true << false << false << true;
}

void tst_LoadServerLog::optionSwitches()
{
    QFETCH(bool, logOn);
    QFETCH(bool, callMethod);
    QFETCH(bool, optionParams);
    QFETCH(bool, optionLine);
    QFETCH(bool, endLine);
    win::Registry registry(win::RegistryRoot::LocalMachine);
    win::RegistryKey key = registry.openKey(KivDCOM::RegKeyLog, true);
    key.writeBool(QStringLiteral("Log"), logOn);
    key.writeBool(QStringLiteral("CallMethod"), callMethod);
    key.writeBool(QStringLiteral("OptionParams"), optionParams);
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    QDir().mkpath(log.folder());
    const LoadServerOptions o = LoadServerOptions::read(log, QString());
    QCOMPARE(o.log, logOn);
    log.addError(QStringLiteral("always"), QString());
    const QString text = readLog(log);
    QCOMPARE(text.contains(QStringLiteral("{pInit}")), optionLine || endLine);
    QCOMPARE(text.contains(QStringLiteral("{pInit} - ServerName")), optionLine);
    QCOMPARE(text.contains(QStringLiteral("Окончание инициализации")), endLine);
    QVERIFY(text.contains(QStringLiteral("always [ERROR[]]")));
}

void tst_LoadServerLog::optionLine_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with version")
        << "S" << "1.2.3.4"
        << "{pInit} - ServerName = S; Shema = K; Log = True;  version = 1.2.3.4; CallMethod = False; EntryParams = True; "
           "InternalParams = False; OptionParams = True; ExitParams = False";
    QTest::newRow("without version")
        << "S" << ""
        << "{pInit} - ServerName = S; Shema = K; Log = True; ; CallMethod = False; EntryParams = True; "
           "InternalParams = False; OptionParams = True; ExitParams = False";
    // An address that carries a login's password is logged without it.
    QTest::newRow("address with a password")
        << "postgresql://kivls:s3cret@db.example:5432/kiv" << ""
        << "{pInit} - ServerName = postgresql://kivls@db.example:5432/kiv; Shema = K; Log = True; ; CallMethod = False; "
           "EntryParams = True; InternalParams = False; OptionParams = True; ExitParams = False";
}

void tst_LoadServerLog::optionLine()
{
    QFETCH(QString, server);
    QFETCH(QString, version);
    QFETCH(QString, expected);
    LoadServerOptions o;
    o.serverName = server;
    o.shema = QStringLiteral("K");
    o.log = true;
    o.entryParams = true;
    o.optionParams = true;
    QCOMPARE(o.optionLine(version), expected);
}

void tst_LoadServerLog::wrongValueTypeKeepsWhatWasRead()
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    registry.openKey(KivDCOM::RegKeyDBServer, true).writeString(QStringLiteral("ServerName"), QStringLiteral("db1"));
    registry.openKey(KivDCOM::RegKeyLog, true).writeString(QStringLiteral("Log"), QStringLiteral("yes"));
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    QDir().mkpath(log.folder());
    const LoadServerOptions o = LoadServerOptions::read(log, QString());
    QCOMPARE(o.serverName, QStringLiteral("db1"));
    QVERIFY(!o.log && !o.callMethod && !o.archive);
    QVERIFY(readLog(log).contains(QStringLiteral("Ошибка при инициализации сервера (pInit) [ERROR[")));
}

void tst_LoadServerLog::archiveDays_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("days");
    QTest::newRow("week") << 0 << 7;
    QTest::newRow("two weeks") << 1 << 14;
    QTest::newRow("month") << 2 << 30;
    QTest::newRow("outside") << 3 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void tst_LoadServerLog::archiveDays()
{
    QFETCH(int, period);
    QFETCH(int, days);
    QCOMPARE(LoadServerOptions::archiveDays(period), days);
}

void tst_LoadServerLog::zipLogsByAge_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<int>("period");
    QTest::addColumn<bool>("zipped");
    QTest::newRow("exactly the period") << 7 << 7 << true;
    QTest::newRow("a day less") << 6 << 7 << false;
    QTest::newRow("month old") << 30 << 30 << true;
    QTest::newRow("in the future") << -2 << 7 << false;
}

void tst_LoadServerLog::zipLogsByAge()
{
    QFETCH(int, age);
    QFETCH(int, period);
    QFETCH(bool, zipped);
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = QDir(log.folder()).filePath(QStringLiteral("old.log"));
    writeFile(name, QByteArrayLiteral("line\r\n"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(now.addDays(-age), QFileDevice::FileModificationTime));
    f.close();
    WorkFolders::zipLogs(log, log.folder(), period, now);
    const QString zipName = QDir(log.folder()).filePath(QStringLiteral("ZipLog/old.zip"));
    QCOMPARE(QFile::exists(zipName), zipped);
    QCOMPARE(QFile::exists(name), !zipped);
    if (zipped) {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(zipName).constData(), ZIP_RDONLY, &error);
        QVERIFY(archive);
        QCOMPARE(zip_name_locate(archive, "old.log", 0), 0);
        zip_close(archive);
    }
    const win::RegistryKey key = win::Registry(win::RegistryRoot::LocalMachine).openKeyReadOnly(KivDCOM::RegKeyLog);
    QCOMPARE(key.readString(QStringLiteral("ArcData")), DailyLog::dateToLogText(now.date()));
}

void tst_LoadServerLog::fileNames_data()
{
    QTest::addColumn<QString>("regId");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("expected"); // empty: refused
    QTest::newRow("plain") << "1001" << "KivPay" << "TaskList/TaskList_1001_KivPay.txt";
    QTest::newRow("blank in name") << "7" << "Kiv Pay" << "TaskList/TaskList_7_Kiv Pay.txt";
    QTest::newRow("slash") << "1001" << "../x" << "";
    QTest::newRow("backslash") << "1001" << "a\\b" << "";
    QTest::newRow("dot dot") << "1001" << ".." << "";
    QTest::newRow("empty") << "1001" << "" << "";
    QTest::newRow("id not a number") << "1/2" << "KivPay" << "";
}

void tst_LoadServerLog::fileNames()
{
    QFETCH(QString, regId);
    QFETCH(QString, appName);
    QFETCH(QString, expected);
    const WorkFolders folders(m_exe->path());
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(LoadServerError, folders.taskListFile(regId, appName));
        return;
    }
    QCOMPARE(folders.taskListFile(regId, appName), QDir(m_exe->path()).filePath(expected));
}

void tst_LoadServerLog::clearTaskRemovesOnlyItsFiles()
{
    const WorkFolders folders(m_exe->path());
    const QStringList mine{folders.taskFile(5), folders.bodyFile(5, 1), folders.bodyFile(5, 22)};
    const QStringList others{folders.taskFile(55), folders.bodyFile(55, 1), folders.bodyFile(6, 5),
                             QDir(folders.path(KivDCOM::FolderFilesData)).filePath(QStringLiteral("TaskData_5_TaskFile_1.txt"))};
    for (const QString &f : mine + others)
        writeFile(f, "x");
    QFile::setPermissions(mine.at(1), QFileDevice::ReadOwner);
    folders.clearTask(5);
    for (const QString &f : mine)
        QVERIFY2(!QFile::exists(f), qPrintable(f));
    for (const QString &f : others)
        QVERIFY2(QFile::exists(f), qPrintable(f));
}

void tst_LoadServerLog::settingsStayPrivate()
{
    const QString file = QDir(m_registry->path()).filePath(QStringLiteral("KivLoadServer.secret"));
    LoadServerSettings s;
    s.dbUser = QStringLiteral("loader");
    s.dbPassword = QStringLiteral("p@ss");
    s.maxObjects = 17;
    s.write(file);
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
    const LoadServerSettings read = LoadServerSettings::read(file);
    QCOMPARE(read.dbPassword, s.dbPassword);
    QCOMPARE(read.maxObjects, 17);
    QCOMPARE(QFile::permissions(file) & QFileDevice::ReadOther, QFileDevice::Permissions());
}

// An object whose database cannot be reached is created all the same: it cleans the
// working folders and zips old logs; its calls write error lines and fail, so that no
// agent takes a database outage for "no tasks" or "no document".
void tst_LoadServerLog::objectWithoutDatabase()
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    registry.openKey(KivDCOM::RegKeyDBServer, true)
        .writeString(QStringLiteral("ServerName"), QDir(m_exe->path()).filePath(QStringLiteral("no/such/server")));
    win::RegistryKey logKey = registry.openKey(KivDCOM::RegKeyLog, true);
    logKey.writeBool(QStringLiteral("Archive"), true);
    logKey.writeInteger(QStringLiteral("ArcPeriod"), 0);
    const DailyLog log(m_exe->path(), LogTexts::Russian);
    const QString oldLog = QDir(log.folder()).filePath(QStringLiteral("01.01.2020.log"));
    writeFile(oldLog, "old\r\n");
    QFile f(oldLog);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    f.close();
    writeFile(QDir(m_exe->path()).filePath(QStringLiteral("TaskList/TaskList_1_A.txt")), "1#1\r\n");
    writeFile(QDir(m_exe->path()).filePath(QStringLiteral("TaskData/TaskData_1.xml")), "<x/>");

    KivTaskEnvironment env;
    env.exeFolder = m_exe->path() + QLatin1Char('/');
    env.language = LogTexts::Russian;
    KivTask task(env);
    QVERIFY(!QFile::exists(QDir(m_exe->path()).filePath(QStringLiteral("TaskList/TaskList_1_A.txt"))));
    QVERIFY(QFile::exists(QDir(m_exe->path()).filePath(QStringLiteral("TaskData/TaskData_1.xml"))));
    QVERIFY(!QFile::exists(oldLog));
    QVERIFY(QFile::exists(QDir(log.folder()).filePath(QStringLiteral("ZipLog/01.01.2020.zip"))));
    QCOMPARE(registry.openKeyReadOnly(KivDCOM::RegKeyLog).readString(QStringLiteral("ArcData")),
             DailyLog::dateToLogText(QDate::currentDate()));

    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetTaskListSize(QStringLiteral("1"), QStringLiteral("A"), QString()));
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetTaskList(QStringLiteral("1"), QStringLiteral("A"), QString()));
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetTaskSize(1));
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetFileBody(1, 2));
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.SetTaskStatus(1, 1, QByteArray()));
    const QString text = readLog(log);
    QVERIFY(text.contains(QStringLiteral("Ошибка при соединении с сервером (Connect) [ERROR[FSession.LastError = ")));
    // The line names the engine's failure, not whatever errno an earlier call left.
    QVERIFY(text.contains(QStringLiteral("ORA-12154")));
    QVERIFY2(!text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Архивация логов, начало.")));
    QVERIFY(text.contains(QStringLiteral("Архивация логов закончена")));
    QVERIFY(text.contains(QStringLiteral("Ошибка при получении размера списка заданий для терминала (GetTaskListSize) [ERROR[")));
    QVERIFY(text.contains(QStringLiteral("Ошибка при получении размера содержания файла \"билда\" (GetFileBodySize) [ERROR[")));
    QVERIFY(text.contains(QStringLiteral("{GetTaskSize} - ID = 1")));
}

// When not even the error line can be written, the call fails as a whole.
void tst_LoadServerLog::unwritableLogFailsTheCall()
{
    win::Registry registry(win::RegistryRoot::LocalMachine);
    registry.openKey(KivDCOM::RegKeyDBServer, true)
        .writeString(QStringLiteral("ServerName"), QDir(m_exe->path()).filePath(QStringLiteral("no/such/server")));
    KivTaskEnvironment env;
    env.exeFolder = m_exe->path() + QLatin1Char('/');
    KivTask task(env);
    QVERIFY(QDir(QDir(m_exe->path()).filePath(QStringLiteral("Log"))).removeRecursively());
    writeFile(QDir(m_exe->path()).filePath(QStringLiteral("Log")), "a file where the folder should be");
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetTaskSize(1));
    QVERIFY_THROWS_EXCEPTION(com::CallError, task.GetXMLTaskList(QByteArrayLiteral("<TerminalAuth/>")));
}

QTEST_GUILESS_MAIN(tst_LoadServerLog)
#include "tst_loadserverlog.moc"
