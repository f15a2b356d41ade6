#include <QtTest/QtTest>

#include "CCommandLine.h"
#include "CFilePacker.h"
#include "CPackerJob.h"
#include "KivFilePacker.h"
#include "textcodec.h"

#include <unistd.h>

namespace {

// One command of a test case, as both the exports and the command line take it.
struct TestCommand
{
    char kind;          // 'L' load, 'R' rename, 'D' delete
    QString storage;
    qint32 arrayId;
    QString name;       // for a load: a file of the input folder
    QString newName;
};
using TestCommands = QList<TestCommand>;

TestCommand load(const QString &storage, const QString &file, qint32 id = -1) { return {'L', storage, id, file, {}}; }
TestCommand rename(const QString &storage, const QString &from, const QString &to) { return {'R', storage, -1, from, to}; }
TestCommand remove(const QString &storage, const QString &name) { return {'D', storage, -1, name, {}}; }

QString dataPath(const QString &relative)
{
    return QStringLiteral(KIV_CURRENT_SOURCE_DIR "/data/") + relative;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing " + path.toUtf8() + '>');
}

// The expected streams are kept readable (UTF-8, LF); the packer writes Windows-1251 with CR LF.
QByteArray expectedStream(const QString &name)
{
    const QString text = QString::fromUtf8(readFile(dataPath(QStringLiteral("streams/%1.xml").arg(name))));
    QByteArray bytes = rtl::toCp1251(text);
    return bytes.replace("\n", "\r\n");
}

QString programPath()
{
    return QStringLiteral(KIV_BIN_DIR "/kivfilepacker");
}

} // namespace

Q_DECLARE_METATYPE(TestCommands)

class tst_KivFilePacker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void streamFromExports_data();
    void streamFromExports();
    void streamFromCommandLine_data();
    void streamFromCommandLine();
    void streamSpilledToDisk_data();
    void streamSpilledToDisk();

    void runErrors_data();
    void runErrors();
    void failedRunKeepsLastStream();
    void unwritableOutputFile();
    void progressLines();

    void setterArguments_data();
    void setterArguments();
    void storageNames_data();
    void storageNames();
    void repeatedRunsRepack();

    void splitWords_data();
    void splitWords();
    void parseLine_data();
    void parseLine();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void commandLineHelp_data();
    void commandLineHelp();
    void consoleEncoding_data();
    void consoleEncoding();
    void consoleLanguage_data();
    void consoleLanguage();
    void executeExport();

private:
    QString inputFile(const QString &name) const { return m_input.filePath(name); }
    void addStreamRows();
    void runExports(const TestCommands &commands, int packetSize, bool enumMode, const QString &out);
    CPackerJob jobFor(const TestCommands &commands, int packetSize, bool enumMode) const;
    QStringList argumentsFor(const TestCommands &commands, int packetSize, bool enumMode, const QString &out) const;
    // Locale: the terminal's locale setting (LC_ALL), UTF-8 unless a case asks otherwise.
    QProcess *runProgram(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"));

    QTemporaryDir m_input;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QProcess> m_process;
};

void tst_KivFilePacker::initTestCase()
{
    // The in-process lines are in the language of the locale the cases expect.
    qputenv("LC_ALL", "C.UTF-8");
    QVERIFY(m_input.isValid());
    // Copies of the input files under the names the cases need, odd ones included.
    const QList<QPair<QString, QString>> copies = {
        {"a.bin", "a.bin"}, {"eight.bin", "eight.bin"}, {"nine.bin", "nine.bin"},
        {"eight.bin", "a&b<c>\"d\".bin"}, {"eight.bin", QStringLiteral("данные.bin")}, {"nine.bin", "my file.bin"},
    };
    for (const auto &[from, to] : copies)
        QVERIFY(QFile::copy(dataPath("input/" + from), inputFile(to)));
    QVERIFY(QFileInfo::exists(programPath()));
}

void tst_KivFilePacker::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(ClearCommands());
}

void tst_KivFilePacker::addStreamRows()
{
    QTest::addColumn<TestCommands>("commands");
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<bool>("enumMode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no commands") << TestCommands{} << 200 << false << "empty";
    QTest::newRow("load, 300 bytes in packets of 200, flash")
        << TestCommands{load("flash", "a.bin")} << 200 << false << "load_flash";
    QTest::newRow("load ending on a packet boundary, sram")
        << TestCommands{load("sram", "eight.bin")} << 4 << false << "load_sram_exact";
    QTest::newRow("load with a short last packet, appcode")
        << TestCommands{load("appcode", "nine.bin")} << 4 << false << "load_appcode_rest";
    QTest::newRow("rename, folder parts dropped, appcode")
        << TestCommands{rename("appcode", "C:\\Terminal\\old.txt", "new/name.txt")} << 200 << false << "rename";
    QTest::newRow("delete, sram") << TestCommands{remove("sram", "files\\gone.dat")} << 200 << false << "delete";
    QTest::newRow("several commands, own and automatic ids")
        << TestCommands{load("sram", "eight.bin", 7), rename("flash", "a.txt", "b.txt"), load("appcode", "nine.bin"),
                        remove("flash", "c.txt")}
        << 4 << false << "several";
    QTest::newRow("enumeration mode, every storage")
        << TestCommands{load("sram", "eight.bin"), rename("flash", "a.txt", "b.txt"), remove("appcode", "c.txt")}
        << 4 << true << "enum";
    QTest::newRow("markup characters in names")
        << TestCommands{load("flash", "a&b<c>\"d\".bin"), rename("sram", "x<1>.txt", "y\"&\".txt"),
                        remove("appcode", "q&a.txt")}
        << 4 << false << "escaping";
    QTest::newRow("blanks in names")
        << TestCommands{load("sram", "my file.bin"), rename("flash", "old name.txt", "new name.txt")} << 4 << false
        << "blank_in_name";
    QTest::newRow("cyrillic names")
        << TestCommands{load("flash", QStringLiteral("данные.bin")), remove("flash", QStringLiteral("файл.txt"))}
        << 4 << false << "cyrillic";
}

void tst_KivFilePacker::runExports(const TestCommands &commands, int packetSize, bool enumMode, const QString &out)
{
    QVERIFY(SetPacketsSize(packetSize));
    if (enumMode)
        QVERIFY(SetCmdIdByEnum());
    QVERIFY(SetOutputXmlStreamFile(out.toUtf8().constData()));
    for (const TestCommand &command : commands) {
        const QByteArray storage = command.storage.toUtf8();
        const QByteArray name = (command.kind == 'L' ? inputFile(command.name) : command.name).toUtf8();
        const QByteArray newName = command.newName.toUtf8();
        switch (command.kind) {
        case 'L':
            QVERIFY(command.arrayId == -1 ? SetCommandLoadFile(storage, name)
                                          : SetCommandLoadFileById(storage, command.arrayId, name));
            break;
        case 'R': QVERIFY(SetCommandRenameFile(storage, name, newName)); break;
        case 'D': QVERIFY(SetCommandDeleteFile(storage, name)); break;
        }
    }
}

void tst_KivFilePacker::streamFromExports_data()
{
    addStreamRows();
}

void tst_KivFilePacker::streamFromExports()
{
    QFETCH(TestCommands, commands);
    QFETCH(int, packetSize);
    QFETCH(bool, enumMode);
    QFETCH(QString, expected);

    const QString out = m_work->filePath("out.xml");
    runExports(commands, packetSize, enumMode, out);
    QVERIFY(ExecuteCommands(true));
    const QByteArray stream = expectedStream(expected);
    QCOMPARE(QByteArray(GetOutXml()), stream);
    QCOMPARE(readFile(out), stream);
}

CPackerJob tst_KivFilePacker::jobFor(const TestCommands &commands, int packetSize, bool enumMode) const
{
    CPackerJob job;
    job.packetSize = packetSize;
    job.enumMode = enumMode;
    for (const TestCommand &command : commands) {
        CFileCommand packed;
        packed.kind = command.kind == 'L' ? CFileCommand::Load : command.kind == 'R' ? CFileCommand::Rename
                                                                                     : CFileCommand::Delete;
        packed.arrayId = command.arrayId;
        packed.storage = storageFromExactName(command.storage.toUtf8().constData());
        packed.name = command.kind == 'L' ? inputFile(command.name) : command.name;
        packed.newName = command.newName;
        job.commands.append(packed);
    }
    return job;
}

QStringList tst_KivFilePacker::argumentsFor(const TestCommands &commands, int packetSize, bool enumMode,
                                            const QString &out) const
{
    QStringList arguments{"/out", out, "/size", QString::number(packetSize)};
    if (enumMode)
        arguments << "/enum";
    for (const TestCommand &command : commands) {
        arguments << "/storage" << command.storage;
        if (command.kind == 'L' && command.arrayId == -1)
            arguments << "/loadup" << inputFile(command.name);
        else if (command.kind == 'L')
            arguments << "/ldid" << QString::number(command.arrayId) << inputFile(command.name);
        else if (command.kind == 'R')
            arguments << "/rename" << command.name << command.newName;
        else
            arguments << "/delete" << command.name;
    }
    return arguments;
}

QProcess *tst_KivFilePacker::runProgram(const QStringList &arguments, const QString &locale)
{
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_work->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_CTYPE"));
    environment.remove(QStringLiteral("LANG"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    m_process->setProcessEnvironment(environment);
    m_process->start(programPath(), arguments);
    if (!m_process->waitForFinished(60000))
        qWarning() << "kivfilepacker did not finish:" << m_process->errorString();
    return m_process.get();
}

void tst_KivFilePacker::streamFromCommandLine_data()
{
    addStreamRows();
}

void tst_KivFilePacker::streamFromCommandLine()
{
    QFETCH(TestCommands, commands);
    QFETCH(int, packetSize);
    QFETCH(bool, enumMode);
    QFETCH(QString, expected);

    const QString out = m_work->filePath("cli.xml");
    QProcess *program = runProgram(argumentsFor(commands, packetSize, enumMode, out));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY2(program->readAllStandardOutput().endsWith(QStringLiteral("Сохранение ... OK\r\n").toUtf8()),
             "the run did not report a saved stream");
    QCOMPARE(readFile(out), expectedStream(expected));
}

void tst_KivFilePacker::streamSpilledToDisk_data()
{
    addStreamRows();
}

// A stream past the spill threshold lives in a temporary file; its text and the
// output file must be the same bytes as a stream kept in memory.
void tst_KivFilePacker::streamSpilledToDisk()
{
    QFETCH(TestCommands, commands);
    QFETCH(int, packetSize);
    QFETCH(bool, enumMode);
    QFETCH(QString, expected);

    CPackerJob job = jobFor(commands, packetSize, enumMode);
    job.spillThreshold = 100;
    job.outputFile = m_work->filePath("spilled.xml");
    std::unique_ptr<CStreamBuffer> text;
    QCOMPARE(runPackerJob(job, text, [](const QString &) {}), qint32(CFilePacker::Ok));
    QVERIFY(text);
    QVERIFY(text->isSpilled());
    const QByteArray stream = expectedStream(expected);
    QCOMPARE(text->size(), qint64(stream.size()));
    QCOMPARE(QByteArray(text->text()), stream);
    QCOMPARE(readFile(job.outputFile), stream);
}

void tst_KivFilePacker::runErrors_data()
{
    QTest::addColumn<CFileCommand>("command");
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("result");

    auto command = [](qint32 kind, const QString &name) {
        CFileCommand c;
        c.kind = kind;
        c.name = name;
        c.newName = "x";
        return c;
    };
    const QString missing = QDir::temp().filePath("kivfilepacker-no-such-file.bin");
    QTest::newRow("file missing") << command(CFileCommand::Load, missing) << 200 << false << 1;
    QTest::newRow("folder instead of a file") << command(CFileCommand::Load, QDir::tempPath()) << 200 << false << 1;
    QTest::newRow("empty file") << command(CFileCommand::Load, "empty.bin") << 200 << false << 3;
    QTest::newRow("file past 32-bit size") << command(CFileCommand::Load, "huge.bin") << 200 << false << 3;
    QTest::newRow("packet size 0") << command(CFileCommand::Load, "nine.bin") << 0 << false << 3;
    QTest::newRow("negative packet size") << command(CFileCommand::Load, "nine.bin") << -5 << false << 3;
    // Such kernel files claim a page-sized size but hold a few bytes.
    QTest::newRow("fewer bytes than the size")
        << command(CFileCommand::Load, "/sys/kernel/mm/transparent_hugepage/enabled") << 200 << false << 4;
    QTest::newRow("kind 0") << command(CFileCommand::None, "a.txt") << 200 << false << 5;
    QTest::newRow("kind 4") << command(4, "a.txt") << 200 << false << 5;
    QTest::newRow("stopped by the progress hook") << command(CFileCommand::Delete, "a.txt") << 200 << true << 6;
}

void tst_KivFilePacker::runErrors()
{
    QFETCH(CFileCommand, command);
    QFETCH(int, packetSize);
    QFETCH(bool, cancel);
    QFETCH(int, result);

    if (command.name == "empty.bin" || command.name == "huge.bin") {
        QFile file(m_work->filePath(command.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sparse: takes no disk space.
        QVERIFY(file.resize(command.name == "huge.bin" ? CFilePacker::MaxFileSize + 1 : 0));
        command.name = file.fileName();
    } else if (command.name == "nine.bin") {
        command.name = inputFile(command.name);
    }
    if (command.kind == CFileCommand::Load && !command.name.contains("no-such"))
        QVERIFY2(QFileInfo::exists(command.name), qPrintable(command.name));

    // A good command first: its work must be dropped with the whole run.
    CFileCommand first;
    first.kind = CFileCommand::Delete;
    first.name = "first.txt";
    CFilePacker packer(false);
    packer.setProgressHook([&](qint32 kind, const QString &name, qint32) {
        return !(cancel && kind == command.kind && name == command.name);
    });
    QCOMPARE(qint32(packer.pack({first, command}, packetSize)), qint32(result));

    // The same failure through a run: reported in brackets, nothing stored or written.
    CPackerJob job;
    job.commands = {first, command};
    job.packetSize = packetSize;
    job.outputFile = m_work->filePath("failed.xml");
    QString printed;
    auto previous = std::make_unique<CStreamBuffer>();
    previous->append("previous");
    QVERIFY(previous->finish());
    std::unique_ptr<CStreamBuffer> text = std::move(previous);
    if (!cancel) {
        QCOMPARE(runPackerJob(job, text, [&](const QString &line) { printed += line; }), qint32(result));
        QVERIFY2(printed.endsWith(u'[' + CFilePacker::resultText(result) + "]\r\n"), qPrintable(printed));
        QCOMPARE(QByteArray(text->text()), QByteArray("previous"));
        QVERIFY(!QFileInfo::exists(job.outputFile));
    }
}

void tst_KivFilePacker::failedRunKeepsLastStream()
{
    QVERIFY(SetCommandDeleteFile("sram", "files\\gone.dat"));
    QVERIFY(ExecuteCommands(false));
    const QByteArray first = GetOutXml();
    QCOMPARE(first, expectedStream("delete"));

    QVERIFY(SetOutputXmlStreamFile(m_work->filePath("late.xml").toUtf8()));
    QVERIFY(SetCommandLoadFile("flash", m_work->filePath("missing.bin").toUtf8()));
    QVERIFY(!ExecuteCommands(true));
    QCOMPARE(QByteArray(GetOutXml()), first);
    QVERIFY(!QFileInfo::exists(m_work->filePath("late.xml")));
}

void tst_KivFilePacker::unwritableOutputFile()
{
    CPackerJob job;
    job.outputFile = m_work->filePath("no-such-folder/out.xml");
    QString printed;
    std::unique_ptr<CStreamBuffer> text;
    QCOMPARE(runPackerJob(job, text, [&](const QString &line) { printed += line; }), qint32(CFilePacker::Ok));
    QVERIFY2(printed.endsWith(QStringLiteral("Сохранение ... Error\r\n")), qPrintable(printed));
    QCOMPARE(QByteArray(text->text()), expectedStream("empty"));
}

void tst_KivFilePacker::progressLines()
{
    CPackerJob job = jobFor({load("sram", "nine.bin", 7), rename("flash", "C:\\a.txt", "b.txt"), remove("flash", "c.txt")},
                            4, false);
    job.outputFile = m_work->filePath("progress.xml");
    QString printed;
    std::unique_ptr<CStreamBuffer> text;
    QCOMPARE(runPackerJob(job, text, [&](const QString &line) { printed += line; }), qint32(CFilePacker::Ok));
    const QString expected = QStringLiteral("\r\nУпаковка данных\r\nРазмер пакета :[4]\r\nФайл потока   :[%1]\r\n\r\n"
                                            "Обработка ..."
                                            "\r\n - [07] [Упаковка файла]         [%2] - OK"
                                            "\r\n - [01] [Команда переименования] [C:\\a.txt] - OK"
                                            "\r\n - [02] [Команда удаления]       [c.txt] - OK"
                                            "\r\nСохранение ... OK\r\n")
                                 .arg(job.outputFile, inputFile("nine.bin"));
    QCOMPARE(printed, expected);
}

void tst_KivFilePacker::setterArguments_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("nullFirst");
    QTest::addColumn<bool>("nullSecond");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("load, name") << 0 << QByteArray("f.bin") << QByteArray() << false << false << true;
    QTest::newRow("load, empty name") << 0 << QByteArray("") << QByteArray() << false << false << false;
    QTest::newRow("load, null name") << 0 << QByteArray() << QByteArray() << true << false << false;
    QTest::newRow("load by id, empty name") << 1 << QByteArray("") << QByteArray() << false << false << false;
    QTest::newRow("rename, both names") << 2 << QByteArray("a") << QByteArray("b") << false << false << true;
    QTest::newRow("rename, empty new name") << 2 << QByteArray("a") << QByteArray("") << false << false << false;
    QTest::newRow("rename, null old name") << 2 << QByteArray() << QByteArray("b") << true << false << false;
    QTest::newRow("rename, null new name") << 2 << QByteArray("a") << QByteArray() << false << true << false;
    QTest::newRow("delete, empty name") << 3 << QByteArray("") << QByteArray() << false << false << false;
    QTest::newRow("delete, null name") << 3 << QByteArray() << QByteArray() << true << false << false;
}

void tst_KivFilePacker::setterArguments()
{
    QFETCH(int, setter);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, nullFirst);
    QFETCH(bool, nullSecond);
    QFETCH(bool, accepted);

    const char *a = nullFirst ? nullptr : first.constData();
    const char *b = nullSecond ? nullptr : second.constData();
    bool result = false;
    switch (setter) {
    case 0: result = SetCommandLoadFile("flash", a); break;
    case 1: result = SetCommandLoadFileById("flash", 3, a); break;
    case 2: result = SetCommandRenameFile("flash", a, b); break;
    case 3: result = SetCommandDeleteFile("flash", a); break;
    }
    QCOMPARE(result, accepted);
    // A refused command adds nothing: the list still packs to an empty stream.
    if (!accepted) {
        QVERIFY(ExecuteCommands(false));
        QCOMPARE(QByteArray(GetOutXml()), expectedStream("empty"));
    }
}

void tst_KivFilePacker::storageNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("storage");
    QTest::newRow("sram") << QByteArray("sram") << false << 1;
    QTest::newRow("flash") << QByteArray("flash") << false << 2;
    QTest::newRow("appcode") << QByteArray("appcode") << false << 3;
    QTest::newRow("capitals are not a name") << QByteArray("SRAM") << false << 2;
    QTest::newRow("unknown") << QByteArray("ram") << false << 2;
    QTest::newRow("empty") << QByteArray("") << false << 2;
    QTest::newRow("null") << QByteArray() << true << 2;
}

void tst_KivFilePacker::storageNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, null);
    QFETCH(int, storage);

    QVERIFY(SetCommandDeleteFile(null ? nullptr : name.constData(), "gone.dat"));
    QVERIFY(ExecuteCommands(false));
    const QString stream = rtl::fromCp1251(GetOutXml());
    static const QRegularExpression storageValue(QStringLiteral(R"(ID="302">\s*<type>UINT8</type>\s*<value>(\d+)</value>)"));
    const QRegularExpressionMatch match = storageValue.match(stream);
    QVERIFY2(match.hasMatch(), qPrintable(stream));
    QCOMPARE(match.captured(1).toInt(), storage);
}

void tst_KivFilePacker::repeatedRunsRepack()
{
    QVERIFY(SetCommandRenameFile("flash", "a.txt", "b.txt"));
    QVERIFY(SetCommandDeleteFile("flash", "c.txt"));
    QVERIFY(ExecuteCommands(false));
    const QByteArray first = GetOutXml();
    QVERIFY(ExecuteCommands(false));
    QCOMPARE(QByteArray(GetOutXml()), first);
    QVERIFY(first.contains("ID=\"2\""));

    // A new list starts from the defaults: no commands, and the stream file "stream.xml".
    QVERIFY(SetPacketsSize(4));
    QVERIFY(SetCmdIdByEnum());
    QVERIFY(ClearCommands());
    QVERIFY(QDir::setCurrent(m_work->path()));
    QVERIFY(ExecuteCommands(true));
    QCOMPARE(QByteArray(GetOutXml()), expectedStream("empty"));
    QCOMPARE(readFile(m_work->filePath("stream.xml")), expectedStream("empty"));
    QVERIFY(QDir::setCurrent(QStringLiteral(KIV_BIN_DIR)));
}

void tst_KivFilePacker::splitWords_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArrayList>("words");
    QTest::newRow("blanks and tabs") << QByteArray("  /loadup\ta.bin  \t") << QByteArrayList{"/loadup", "a.bin"};
    QTest::newRow("quoted word with blanks") << QByteArray("/loadup \"my file.bin\" /enum")
                                              << QByteArrayList{"/loadup", "my file.bin", "/enum"};
    QTest::newRow("unclosed quote runs to the end") << QByteArray("/delete \"a b") << QByteArrayList{"/delete", "a b"};
    QTest::newRow("character after the quote starts a word") << QByteArray("\"a\"b c")
                                                             << QByteArrayList{"a", "b", "c"};
    QTest::newRow("quote inside a word stays") << QByteArray("a\"b c") << QByteArrayList{"a\"b", "c"};
    QTest::newRow("empty quoted word") << QByteArray("/out \"\"") << QByteArrayList{"/out", ""};
    QTest::newRow("empty line") << QByteArray("") << QByteArrayList{};

    QByteArrayList many;
    for (int i = 0; i < CCommandLine::MaxWords; ++i)
        many.append("/enum");
    QTest::newRow("words past the limit are dropped") << (many.join(' ') + " /xyz /abc") << many;
}

void tst_KivFilePacker::splitWords()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArrayList, words);
    QCOMPARE(CCommandLine::splitWords(line), words);
}

void tst_KivFilePacker::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("commands");     // kind:storage:id:name[:new name], blank-separated
    QTest::addColumn<int>("packetSize");
    QTest::addColumn<QString>("outputFile");
    QTest::addColumn<bool>("enumMode");

    QTest::newRow("defaults") << QByteArray("/delete a") << 0 << "" << "3:2:-1:a" << 200 << "stream.xml" << false;
    QTest::newRow("options and storage ignore case")
        << QByteArray("/STORAGE SRAM /LOADUP a.bin") << 0 << "" << "1:1:-1:a.bin" << 200 << "stream.xml" << false;
    QTest::newRow("storage holds for later commands")
        << QByteArray("/storage sram /loadup a /loadup b") << 0 << "" << "1:1:-1:a 1:1:-1:b" << 200 << "stream.xml"
        << false;
    QTest::newRow("storage does not reach back")
        << QByteArray("/loadup a /storage appcode") << 0 << "" << "1:2:-1:a" << 200 << "stream.xml" << false;
    QTest::newRow("load with id, rename, settings")
        << QByteArray("/ldid 12 f.bin /rename o n /out s.xml /size 64 /enum") << 0 << ""
        << "1:2:12:f.bin 2:2:-1:o:n" << 64 << "s.xml" << true;
    QTest::newRow("numbers read like atoi") << QByteArray("/size 12abc /ldid x f") << 0 << "" << "1:2:0:f" << 12
                                            << "stream.xml" << false;
    QTest::newRow("quoted name") << QByteArray("/loadup \"my file.bin\"") << 0 << "" << "1:2:-1:my file.bin" << 200
                                 << "stream.xml" << false;
    QTest::newRow("rename missing its new name") << QByteArray("/rename a") << 2
                                                 << "Формат параметра задан с ошибкой [/rename]\r\n" << "" << 200
                                                 << "stream.xml" << false;
    QTest::newRow("out as the last word") << QByteArray("/delete a /OUT") << 2
                                          << "Формат параметра задан с ошибкой [/OUT]\r\n" << "" << 200
                                          << "stream.xml" << false;
    QTest::newRow("unknown option") << QByteArray("/delete a /Xyz b") << 1
                                    << "Найден неизвестный параметр [/Xyz]\r\n" << "" << 200 << "stream.xml" << false;
    QTest::newRow("name where an option belongs") << QByteArray("a.bin") << 1
                                                  << "Найден неизвестный параметр [a.bin]\r\n" << "" << 200
                                                  << "stream.xml" << false;
    QTest::newRow("unknown storage") << QByteArray("/storage RAM") << 5
                                     << "Не верно задан тип носителя информации /STORAGE ram\r\n" << "" << 200
                                     << "stream.xml" << false;
}

void tst_KivFilePacker::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, commands);
    QFETCH(int, packetSize);
    QFETCH(QString, outputFile);
    QFETCH(bool, enumMode);

    const CCommandLine parsed(CCommandLine::splitWords(line));
    QCOMPARE(parsed.code(), qint32(code));
    if (code != 0) {
        QCOMPARE(parsed.errorLine(), error);
        return;
    }
    QStringList described;
    for (const CFileCommand &c : parsed.commands()) {
        QString text = QStringLiteral("%1:%2:%3:%4").arg(c.kind).arg(c.storage).arg(c.arrayId).arg(c.name);
        if (c.kind == CFileCommand::Rename)
            text += u':' + c.newName;
        described << text;
    }
    QCOMPARE(described.join(u' '), commands);
    QCOMPARE(parsed.packetSize(), qint32(packetSize));
    QCOMPARE(parsed.outputFile(), outputFile);
    QCOMPARE(parsed.enumMode(), enumMode);
}

void tst_KivFilePacker::commandLineRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");

    QTest::newRow("missing word") << QStringList{"/rename", "a"} << 1
                                  << "Формат параметра задан с ошибкой [/rename]\r\n";
    QTest::newRow("unknown option") << QStringList{"/xyz"} << 1 << "Найден неизвестный параметр [/xyz]\r\n";
    QTest::newRow("unknown storage") << QStringList{"/storage", "ram"} << 1
                                     << "Не верно задан тип носителя информации /STORAGE ram\r\n";
    // A failed run is printed but the line itself was accepted.
    QTest::newRow("file cannot be opened") << QStringList{"/loadup", "missing.bin"} << 0
                                           << "[Ошибка открытия файла]\r\n";
    QTest::newRow("empty file") << QStringList{"/loadup", "empty.bin"} << 0
                                << "[Не памяти для выполнения операции]\r\n";
    QTest::newRow("file shorter than its size")
        << QStringList{"/loadup", "/sys/kernel/mm/transparent_hugepage/enabled"} << 0
        << "[Ошибка чтения данных из файла]\r\n";
    // The program cannot quote a word that holds both a blank and a double quote.
    QTest::newRow("argument the line cannot carry") << QStringList{"/delete", "a \"b\""} << 1 << "";
    QTest::newRow("line too long") << QStringList{"/delete", QString(5000, u'x')} << 1
                                   << "Слишком длинная командная строка: больше 4095 символов\r\n";
}

void tst_KivFilePacker::commandLineRefusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);

    QFile empty(m_work->filePath("empty.bin"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QProcess *program = runProgram(arguments);
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), exitCode);
    const QByteArray output = program->readAllStandardOutput();
    QVERIFY2(output.endsWith(printed.toUtf8()), output.constData());
    QVERIFY(!QFileInfo::exists(m_work->filePath("stream.xml")));
}

void tst_KivFilePacker::commandLineHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("/? alone") << QStringList{"/?"};
    QTest::newRow("/? among errors") << QStringList{"/xyz", "/?", "/out"};
}

void tst_KivFilePacker::commandLineHelp()
{
    QFETCH(QStringList, arguments);
    QProcess *program = runProgram(arguments);
    QCOMPARE(program->exitCode(), 0);
    const QString output = QString::fromUtf8(program->readAllStandardOutput());
    QVERIFY2(output.startsWith(QStringLiteral("KivFilePacker ver 1.02. (версия в DLL)\r\n")), qPrintable(output));
    for (const char *option : {"/loadup", "/ldid", "/rename", "/delete", "/out", "/size", "/enum", "/storage"})
        QVERIFY2(output.contains(QLatin1String(option)), option);
    QVERIFY(!QFileInfo::exists(m_work->filePath("stream.xml")));
}

// The lines come in the terminal's encoding: code page 866 only for a console whose
// locale names it.
void tst_KivFilePacker::consoleEncoding_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("cp866");
    QTest::newRow("UTF-8") << "ru_RU.UTF-8" << false;
    QTest::newRow("C") << "C" << false;
    QTest::newRow("CP866") << "ru_RU.CP866" << true;
    QTest::newRow("IBM866 with a modifier") << "ru_RU.ibm866@euro" << true;
}

void tst_KivFilePacker::consoleEncoding()
{
    QFETCH(QString, locale);
    QFETCH(bool, cp866);
    QProcess *program = runProgram({QStringLiteral("/?")}, locale);
    QCOMPARE(program->exitCode(), 0);
    const QByteArray output = program->readAllStandardOutput();
    const QString firstLine = QStringLiteral("KivFilePacker ver 1.02. (версия в DLL)\r\n");
    QVERIFY2(output.startsWith(cp866 ? rtl::toCp866(firstLine) : firstLine.toUtf8()), output.left(60).toHex().constData());
}

// The lines come in the language the locale names: Russian for the Russian group and for
// no language at all, English for any other.
void tst_KivFilePacker::consoleLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("helpLine");
    QTest::addColumn<QString>("errorLine");
    const QString russianHelp = QStringLiteral("KivFilePacker ver 1.02. (версия в DLL)\r\n");
    const QString russianError = QStringLiteral("Найден неизвестный параметр [/xyz]\r\n");
    const QString englishHelp = QStringLiteral("KivFilePacker ver 1.02. (the version in the library)\r\n");
    const QString englishError = QStringLiteral("Unknown parameter [/xyz]\r\n");
    QTest::newRow("Russian") << "ru_RU.UTF-8" << russianHelp << russianError;
    QTest::newRow("Ukrainian") << "uk_UA.UTF-8" << russianHelp << russianError;
    QTest::newRow("no language") << "C.UTF-8" << russianHelp << russianError;
    QTest::newRow("English") << "en_US.UTF-8" << englishHelp << englishError;
    QTest::newRow("German") << "de_DE.UTF-8@euro" << englishHelp << englishError;
}

void tst_KivFilePacker::consoleLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, helpLine);
    QFETCH(QString, errorLine);
    QProcess *program = runProgram({QStringLiteral("/?")}, locale);
    QCOMPARE(program->exitCode(), 0);
    const QString help = QString::fromUtf8(program->readAllStandardOutput());
    QVERIFY2(help.startsWith(helpLine), qPrintable(help.left(80)));
    program = runProgram({QStringLiteral("/xyz")}, locale);
    QCOMPARE(program->exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program->readAllStandardOutput()), errorLine);
}

// Execute leaves the exports' own list alone and replaces the stream only on success.
void tst_KivFilePacker::executeExport()
{
    QVERIFY(SetCommandDeleteFile("sram", "files\\gone.dat"));
    const QByteArray out = m_work->filePath("execute.xml").toUtf8();
    const QByteArray line = "/out " + out + " /size 4 /storage sram /loadup " + inputFile("eight.bin").toUtf8();
    QCOMPARE(Execute(line.constData(), false), 0);
    QCOMPARE(QByteArray(GetOutXml()), expectedStream("load_sram_exact"));
    QVERIFY(!QFileInfo::exists(QString::fromUtf8(out)));

    QCOMPARE(Execute("/loadup no-such-file.bin", true), 0);
    QCOMPARE(QByteArray(GetOutXml()), expectedStream("load_sram_exact"));
    QCOMPARE(Execute("/storage ram", true), 1);
    QCOMPARE(Execute(nullptr, true), 0);

    QVERIFY(ExecuteCommands(false));
    QCOMPARE(QByteArray(GetOutXml()), expectedStream("delete"));
}

QTEST_GUILESS_MAIN(tst_KivFilePacker)
#include "tst_kivfilepacker.moc"
