#include "systemfolders.h"
#include "textcodec.h"
#include "uComFunctions.h"
#include "uErrorLog.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

// writeLog appends to "Kiverror.log" in the program folder and moves an overlong log
// to "KiverrorAll.log"; each case gets a fresh program folder.
class tst_ErrorLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void lineFormat();
    void overflow_data();
    void overflow();
    void multiLineText();
    void threadsDoNotInterleave();
    void processesKeepEveryEntry();
    void unwritableFolderFallsBack();

private:
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    QStringList lines(const QString &name) const;
    void fill(const QString &name, int count, const QString &prefix) const;
    void checkEveryEntryKept(int writers, int perWriter, const QString &prefix) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

static const QRegularExpression entryPattern(QStringLiteral("^(.+):(0|[1-9][0-9]{0,2}): (.*)$"));

void tst_ErrorLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    win::setProgramFolder(m_dir->path());
}

void tst_ErrorLog::cleanupTestCase()
{
    win::setProgramFolder(QString());
}

QStringList tst_ErrorLog::lines(const QString &name) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Windows text: every line ends with CR LF.
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {QStringLiteral("<no CR LF at the end>")};
    QStringList result = rtl::fromCp1251(bytes).split(QStringLiteral("\r\n"));
    result.removeLast();
    return result;
}

void tst_ErrorLog::fill(const QString &name, int count, const QString &prefix) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < count; ++i)
        file.write(rtl::toCp1251(prefix + QString::number(i)) + "\r\n");
}

void tst_ErrorLog::lineFormat()
{
    writeLog(QStringLiteral("Ошибка соединения"));
    const QStringList log = lines(QStringLiteral("Kiverror.log"));
    QCOMPARE(log.size(), 1);
    const QRegularExpressionMatch match = entryPattern.match(log.first());
    QVERIFY2(match.hasMatch(), qPrintable(log.first()));
    QCOMPARE(match.captured(3), QStringLiteral("Ошибка соединения"));
    QVERIFY(match.captured(1).contains(QString::number(QDate::currentDate().year() % 100)));
    QVERIFY(!QFile::exists(path(QStringLiteral("KiverrorAll.log"))));
}

void tst_ErrorLog::overflow_data()
{
    QTest::addColumn<int>("logLines");
    QTest::addColumn<int>("archiveLines");
    QTest::addColumn<int>("expectedLog");
    QTest::addColumn<int>("expectedArchive");
    QTest::newRow("empty") << 0 << 0 << 1 << 0;
    QTest::newRow("exactly 1000 stays") << 1000 << 0 << 1001 << 0;
    QTest::newRow("1001 moves, new archive") << 1001 << 0 << 1 << 1001 + 2;
    QTest::newRow("1001 moves, archive kept") << 1001 << 5 << 1 << 5 + 1001 + 2;
    QTest::newRow("1500 moves") << 1500 << 0 << 1 << 1500 + 2;
}

void tst_ErrorLog::overflow()
{
    QFETCH(int, logLines);
    QFETCH(int, archiveLines);
    QFETCH(int, expectedLog);
    QFETCH(int, expectedArchive);
    if (logLines)
        fill(QStringLiteral("Kiverror.log"), logLines, QStringLiteral("старая строка "));
    if (archiveLines)
        fill(QStringLiteral("KiverrorAll.log"), archiveLines, QStringLiteral("архив "));
    writeLog(QStringLiteral("новая"));

    const QStringList log = lines(QStringLiteral("Kiverror.log"));
    QCOMPARE(log.size(), expectedLog);
    QVERIFY(log.last().endsWith(QStringLiteral(": новая")));
    const QStringList archive = lines(QStringLiteral("KiverrorAll.log"));
    QCOMPARE(archive.size(), expectedArchive);
    if (expectedArchive == 0)
        return;
    if (archiveLines)
        QCOMPARE(archive.first(), QStringLiteral("архив 0"));
    QCOMPARE(archive.at(archiveLines), QStringLiteral("старая строка 0"));
    QCOMPARE(archive.at(archive.size() - 3), QStringLiteral("старая строка %1").arg(logLines - 1));
    QCOMPARE(archive.at(archive.size() - 2), QString());
    QVERIFY2(archive.last().startsWith(QStringLiteral("ФАЙЛ ДОПИСАН ")), qPrintable(archive.last()));
    QVERIFY(archive.last().size() > QStringLiteral("ФАЙЛ ДОПИСАН ").size());
    // The stamp of the moved file is the stamp of the new line.
    const QString stamp = entryPattern.match(log.first()).captured(1);
    QCOMPARE(archive.last(), QStringLiteral("ФАЙЛ ДОПИСАН ") + stamp);
}

void tst_ErrorLog::multiLineText()
{
    writeLog(QStringLiteral("первая\r\nвторая"));
    const QStringList log = lines(QStringLiteral("Kiverror.log"));
    QCOMPARE(log.size(), 2);
    QVERIFY(entryPattern.match(log.at(0)).hasMatch());
    QVERIFY(log.at(0).endsWith(QStringLiteral(": первая")));
    QCOMPARE(log.at(1), QStringLiteral("вторая"));
}

void tst_ErrorLog::threadsDoNotInterleave()
{
    constexpr int threads = 4;
    constexpr int perThread = 300;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i)
                writeLog(QStringLiteral("поток %1 запись %2").arg(t).arg(i));
        }));
        workers.back()->start();
    }
    for (auto &worker : workers)
        QVERIFY(worker->wait(60000));

    checkEveryEntryKept(threads, perThread, QStringLiteral("поток"));
}

// Every entry of every writer is in the log or its archive, once, whole.
void tst_ErrorLog::checkEveryEntryKept(int writers, int perWriter, const QString &prefix) const
{
    QStringList all = lines(QStringLiteral("KiverrorAll.log")) + lines(QStringLiteral("Kiverror.log"));
    all.removeIf([](const QString &line) { return line.isEmpty() || line.startsWith(QStringLiteral("ФАЙЛ ДОПИСАН ")); });
    QCOMPARE(all.size(), writers * perWriter);
    QSet<QString> seen;
    for (const QString &line : all) {
        const QRegularExpressionMatch match = entryPattern.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QVERIFY2(match.captured(3).startsWith(prefix), qPrintable(line));
        seen.insert(match.captured(3));
    }
    QCOMPARE(seen.size(), writers * perWriter);
}

// The host, the load server and the tools of one program folder write one log at the same
// time: each is a process of its own (this test run again as a writer).
void tst_ErrorLog::processesKeepEveryEntry()
{
    constexpr int processes = 4;
    constexpr int perProcess = 300;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < processes; ++p) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--write-entries"), m_dir->path(), QString::number(p), QString::number(perProcess)});
    }
    for (auto &writer : writers) {
        QVERIFY(writer->waitForFinished(120000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }
    checkEveryEntryKept(processes, perProcess, QStringLiteral("процесс"));
}

// A program folder that cannot hold the log (here a plain file, whoever runs the test):
// writeLog returns normally and the entry lands in the user's data folder.
void tst_ErrorLog::unwritableFolderFallsBack()
{
    fill(QStringLiteral("not-a-folder"), 1, QString());
    win::setProgramFolder(path(QStringLiteral("not-a-folder")));
    qputenv("XDG_DATA_HOME", path(QStringLiteral("home-data")).toLocal8Bit());
    writeLog(QStringLiteral("Ошибка при записи"));
    writeLog(QStringLiteral("вторая"));
    QFile fallback(QDir(errorLogFallbackFolder()).filePath(QStringLiteral("Kiverror.log")));
    QVERIFY2(fallback.fileName().startsWith(path(QStringLiteral("home-data"))), qPrintable(fallback.fileName()));
    QVERIFY(fallback.open(QIODevice::ReadOnly));
    const QStringList log = rtl::fromCp1251(fallback.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).endsWith(QStringLiteral(": Ошибка при записи")));

    // Nowhere to write at all: still no exception, the line goes to the standard error.
    qputenv("XDG_DATA_HOME", path(QStringLiteral("not-a-folder/data")).toLocal8Bit());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("writeLog: .*the entry was: .*последняя")));
    writeLog(QStringLiteral("последняя"));
    qunsetenv("XDG_DATA_HOME");
}

// "--write-entries <program folder> <writer> <count>": one of the writing processes.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--write-entries")) {
        win::setProgramFolder(args.at(2));
        const int count = args.at(4).toInt();
        for (int i = 0; i < count; ++i)
            writeLog(QStringLiteral("процесс %1 запись %2").arg(args.at(3)).arg(i));
        return 0;
    }
    tst_ErrorLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorlog.moc"
