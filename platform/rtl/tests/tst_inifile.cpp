#include <QtTest/QtTest>

#include "inifile.h"
#include "textcodec.h"

#include <csignal>

#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

using rtl::IniFile;

namespace {

const QString writerSection = QStringLiteral("Writers");

// The test program run as one of several writers of a shared file:
//   --write-keys <file> <prefix> <count>   writes <prefix>_<i>=<i>, one write per key
//   --write-limited <file> <bytes>         writes a long value with files limited to <bytes>,
//                                          as a full disk would stop the write
// A limited writer started as root runs as "nobody", so that a read-only folder holds for it.
int runWriter(const QStringList &args)
{
    IniFile ini(args.at(2));
    if (args.at(1) == QLatin1String("--write-keys")) {
        const int count = args.at(4).toInt();
        for (int i = 0; i < count; ++i) {
            if (!ini.writeInteger(writerSection, args.at(3) + u'_' + QString::number(i), i)) {
                fprintf(stderr, "%s\n", qPrintable(ini.errorString()));
                return 1;
            }
        }
        return 0;
    }
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            return 10;
    }
    const rlimit limit{args.at(3).toULongLong(), args.at(3).toULongLong()};
    std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 11;
    if (ini.writeString(writerSection, QStringLiteral("long"), QString(4000, u'x')))
        return 0;
    fprintf(stderr, "%s\n", qPrintable(ini.errorString()));
    return 2;
}

} // namespace

// Each fixture in data/ shows one rule of the system's ini files.
class tst_IniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void readFloat_data();
    void readFloat();
    void fileOrder();
    void exists_data();
    void exists();

    void write_data();
    void write();
    void writeThrough();
    void missingFile();
    void writeRefused_data();
    void writeRefused();
    void unreadableFileIsNotReplaced();
    void writeToImpossiblePath();
    void concurrentWriters();
    void readOnlyFolder();
    void roundTrip_data();
    void roundTrip();

private:
    static QString fixture(const QString &name);
    QString copyOf(const QString &name);
    static QByteArray contents(const QString &path);
    static int runWriterProcess(const QStringList &args, QString *output);

    std::unique_ptr<QTemporaryDir> m_dir;
};

QString tst_IniFile::fixture(const QString &name)
{
    return QStringLiteral(KIV_CURRENT_SOURCE_DIR "/data/") + name;
}

QString tst_IniFile::copyOf(const QString &name)
{
    QString path = m_dir->filePath(name);
    QFile::remove(path);
    if (!QFile::copy(fixture(name), path))
        qFatal("cannot copy fixture %s", qPrintable(name));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QByteArray tst_IniFile::contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void tst_IniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_IniFile::readString_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact case") << "case.ini" << "Terminal" << "PortName" << "COM1";
    QTest::newRow("other case") << "case.ini" << "TERMINAL" << "portname" << "COM1";
    QTest::newRow("blanks around asked names") << "case.ini" << " Terminal " << " PortName" << "COM1";
    QTest::newRow("cyrillic other case") << "case.ini" << "НАСТРОЙКИ" << "язык" << "Русский";
    QTest::newRow("missing key gives default") << "case.ini" << "Terminal" << "Baud" << "<default>";
    QTest::newRow("missing section gives default") << "case.ini" << "Other" << "PortName" << "<default>";
    QTest::newRow("outer quotes stripped") << "quotes.ini" << "Q" << "quoted" << "quoted value";
    QTest::newRow("only one pair stripped") << "quotes.ini" << "Q" << "doubled" << "\"inner\"";
    QTest::newRow("lone quote kept") << "quotes.ini" << "Q" << "left" << "\"only left";
    QTest::newRow("blanks around value trimmed") << "quotes.ini" << "Q" << "blanks" << "padded";
    QTest::newRow("blanks inside quotes kept") << "quotes.ini" << "Q" << "inner" << " inner blanks ";
    QTest::newRow("apostrophes kept") << "quotes.ini" << "Q" << "single" << "'apostrophes'";
    QTest::newRow("backslashes raw") << "quotes.ini" << "Q" << "backslash" << "C:\\Temp\\n";
    QTest::newRow("no list splitting") << "quotes.ini" << "Q" << "list" << "a,b;c";
    QTest::newRow("empty value is not the default") << "booleans.ini" << "B" << "empty" << "";
    QTest::newRow("utf-8 with bom") << "bom.ini" << "язык" << "имя" << "Ёлка €";
    QTest::newRow("windows-1251") << "cp1251.ini" << "Язык" << "Имя" << "Ёлка №1";
    QTest::newRow("lf line ends") << "lf.ini" << "S" << "b" << "2";
    QTest::newRow("comment is no key") << "comments.ini" << "S" << "; a comment" << "<default>";
    QTest::newRow("key after comments") << "comments.ini" << "S" << "a" << "1";
}

void tst_IniFile::readString()
{
    QFETCH(QString, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    IniFile ini(fixture(file));
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
    QVERIFY(!ini.hasError());
}

void tst_IniFile::readInteger_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("one") << "one" << 1;
    QTest::newRow("negative") << "minus" << -1;
    QTest::newRow("word gives default") << "word" << 42;
    QTest::newRow("0x hexadecimal") << "hex" << 16;
    QTest::newRow("$ hexadecimal") << "dollar" << 255;
    QTest::newRow("empty gives default") << "empty" << 42;
    QTest::newRow("overflow gives default") << "big" << 42;
    QTest::newRow("blank before number") << "spaced" << 7;
    QTest::newRow("missing gives default") << "nothing" << 42;
}

void tst_IniFile::readInteger()
{
    QFETCH(QString, key);
    QFETCH(int, expected);
    IniFile ini(fixture(QStringLiteral("booleans.ini")));
    QCOMPARE(ini.readInteger(QStringLiteral("B"), key, 42), expected);
}

void tst_IniFile::readBool_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "one" << false << true;
    QTest::newRow("0") << "zero" << true << false;
    QTest::newRow("-1 is not 0") << "minus" << false << true;
    QTest::newRow("0x10 is not 0") << "hex" << false << true;
    QTest::newRow("word true gives default false") << "word" << false << false;
    QTest::newRow("word true gives default true") << "word" << true << true;
    QTest::newRow("empty gives default") << "empty" << true << true;
    QTest::newRow("missing gives default") << "nothing" << true << true;
}

void tst_IniFile::readBool()
{
    QFETCH(QString, key);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    IniFile ini(fixture(QStringLiteral("booleans.ini")));
    QCOMPARE(ini.readBool(QStringLiteral("B"), key, defaultValue), expected);
}

void tst_IniFile::readFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("point") << "1.5" << 1.5;
    QTest::newRow("comma") << "-2,25" << -2.25;
    QTest::newRow("exponent") << "1E20" << 1e20;
    QTest::newRow("integer") << "7" << 7.0;
    QTest::newRow("not a number") << "abc" << 9.75;
    QTest::newRow("empty") << "" << 9.75;
}

void tst_IniFile::readFloat()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    IniFile ini(m_dir->filePath(QStringLiteral("f.ini")));
    QVERIFY(ini.writeString(QStringLiteral("F"), QStringLiteral("v"), text));
    QCOMPARE(ini.readFloat(QStringLiteral("F"), QStringLiteral("v"), 9.75), expected);
}

void tst_IniFile::fileOrder()
{
    IniFile ini(fixture(QStringLiteral("order.ini")));
    QCOMPARE(ini.readSections(), QStringList({"Zeta", "Alpha", "Mid"}));
    QCOMPARE(ini.readSection(QStringLiteral("zeta")), QStringList({"c", "a", "b"}));
    QCOMPARE(ini.readSectionValues(QStringLiteral("ZETA")), QStringList({"c=3", "a=1", "b=2"}));
    QVERIFY(ini.readSection(QStringLiteral("None")).isEmpty());

    IniFile quoted(fixture(QStringLiteral("quotes.ini")));
    QVERIFY(quoted.readSectionValues(QStringLiteral("Q")).contains(QStringLiteral("quoted=quoted value")));
    IniFile comments(fixture(QStringLiteral("comments.ini")));
    QCOMPARE(comments.readSection(QStringLiteral("S")), QStringList({"a"}));
}

void tst_IniFile::exists_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("sectionExists");
    QTest::addColumn<bool>("valueExists");
    QTest::newRow("both") << "Terminal" << "PortName" << true << true;
    QTest::newRow("case") << "terminal" << "PORTNAME" << true << true;
    QTest::newRow("no key") << "Terminal" << "Baud" << true << false;
    QTest::newRow("no section") << "Other" << "PortName" << false << false;
    QTest::newRow("empty section") << "Empty" << "x" << false << false;
}

void tst_IniFile::exists()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, sectionExists);
    QFETCH(bool, valueExists);
    QString path = copyOf(QStringLiteral("case.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("[Empty]\r\n");
    file.close();
    IniFile ini(path);
    QCOMPARE(ini.sectionExists(section), sectionExists);
    QCOMPARE(ini.valueExists(section, key), valueExists);
}

// Operations as text: "write section key value", "delete section key", "erase section".
void tst_IniFile::write_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("operation");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("replace keeps key spelling and place")
        << "order.ini" << QStringList{"write", "ZETA", "A", "10"}
        << QByteArray("; sections and keys keep the order of the file, not sorted\r\n[Zeta]\r\nc=3\r\na=10\r\nb=2\r\n\r\n[Alpha]\r\nz=26\r\n\r\n[Mid]\r\nm=13\r\n");
    QTest::newRow("new key at end of its section")
        << "order.ini" << QStringList{"write", "zeta", "d", "4"}
        << QByteArray("; sections and keys keep the order of the file, not sorted\r\n[Zeta]\r\nc=3\r\na=1\r\nb=2\r\nd=4\r\n\r\n[Alpha]\r\nz=26\r\n\r\n[Mid]\r\nm=13\r\n");
    QTest::newRow("new section at end of file")
        << "order.ini" << QStringList{"write", "New", "k", "v"}
        << QByteArray("; sections and keys keep the order of the file, not sorted\r\n[Zeta]\r\nc=3\r\na=1\r\nb=2\r\n\r\n[Alpha]\r\nz=26\r\n\r\n[Mid]\r\nm=13\r\n\r\n[New]\r\nk=v\r\n");
    QTest::newRow("delete key")
        << "order.ini" << QStringList{"delete", "Zeta", "A"}
        << QByteArray("; sections and keys keep the order of the file, not sorted\r\n[Zeta]\r\nc=3\r\nb=2\r\n\r\n[Alpha]\r\nz=26\r\n\r\n[Mid]\r\nm=13\r\n");
    QTest::newRow("erase section")
        << "order.ini" << QStringList{"erase", "alpha"}
        << QByteArray("; sections and keys keep the order of the file, not sorted\r\n[Zeta]\r\nc=3\r\na=1\r\nb=2\r\n\r\n[Mid]\r\nm=13\r\n");
    QTest::newRow("lf file written with crlf")
        << "lf.ini" << QStringList{"write", "S", "a", "5"} << QByteArray("; LF line ends are read; writes use CR LF\r\n[S]\r\na=5\r\nb=2\r\n");
    QTest::newRow("comments and stray lines kept")
        << "comments.ini" << QStringList{"write", "S", "b", "2"}
        << QByteArray("; comments and stray lines are no keys, and survive writes\r\n[S]\r\n; a comment\r\nstray line\r\na=1\r\nb=2\r\n");
    QTest::newRow("bom file stays utf-8 with bom")
        << "bom.ini" << QStringList{"write", "ЯЗЫК", "Код", "ё"}
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("; UTF-8 with a byte order mark, kept so when written\r\n[Язык]\r\nИмя=Ёлка €\r\nКод=ё\r\n").toUtf8();
    QTest::newRow("plain file stays windows-1251")
        << "cp1251.ini" << QStringList{"write", "Язык", "Код", "ё"}
        << rtl::toCp1251(u"; Windows-1251 without a mark\r\n[Язык]\r\nИмя=Ёлка №1\r\nКод=ё\r\n");
    QTest::newRow("blanks around names dropped")
        << "lf.ini" << QStringList{"write", " New ", " k ", "v"}
        << QByteArray("; LF line ends are read; writes use CR LF\r\n[S]\r\na=1\r\nb=2\r\n\r\n[New]\r\nk=v\r\n");
    QTest::newRow("blanks around names find the key")
        << "lf.ini" << QStringList{"write", " s", "b ", "3"}
        << QByteArray("; LF line ends are read; writes use CR LF\r\n[S]\r\na=1\r\nb=3\r\n");
    QTest::newRow("quotes written as given")
        << "lf.ini" << QStringList{"write", "S", "q", "\"x\""} << QByteArray("; LF line ends are read; writes use CR LF\r\n[S]\r\na=1\r\nb=2\r\nq=\"x\"\r\n");
}

void tst_IniFile::write()
{
    QFETCH(QString, file);
    QFETCH(QStringList, operation);
    QFETCH(QByteArray, expected);
    QString path = copyOf(file);
    IniFile ini(path);
    bool ok = false;
    if (operation[0] == u"write")
        ok = ini.writeString(operation[1], operation[2], operation[3]);
    else if (operation[0] == u"delete")
        ok = ini.deleteKey(operation[1], operation[2]);
    else if (operation[0] == u"erase")
        ok = ini.eraseSection(operation[1]);
    QVERIFY2(ok, qPrintable(ini.errorString()));
    QVERIFY(!ini.hasError());
    QCOMPARE(contents(path), expected);
}

void tst_IniFile::writeThrough()
{
    QString path = copyOf(QStringLiteral("booleans.ini"));
    IniFile writer(path);
    IniFile reader(path);
    QCOMPARE(reader.readBool(QStringLiteral("B"), QStringLiteral("zero"), true), false);

    QVERIFY(writer.writeBool(QStringLiteral("B"), QStringLiteral("zero"), true));
    QVERIFY(contents(path).contains("zero=1\r\n"));
    QCOMPARE(reader.readBool(QStringLiteral("B"), QStringLiteral("zero"), false), true);

    QVERIFY(writer.writeBool(QStringLiteral("B"), QStringLiteral("one"), false));
    QVERIFY(contents(path).contains("one=0\r\n"));
    QCOMPARE(reader.readInteger(QStringLiteral("b"), QStringLiteral("ONE"), 5), 0);

    // A change made behind both objects' backs is seen too.
    QVERIFY(reader.writeInteger(QStringLiteral("B"), QStringLiteral("minus"), -7));
    QCOMPARE(writer.readInteger(QStringLiteral("B"), QStringLiteral("minus"), 0), -7);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));

    // So is a file rewritten in place by another program, even at the same size.
    QByteArray text = contents(path);
    text.replace("minus=-7", "minus=-8");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QCOMPARE(reader.readInteger(QStringLiteral("B"), QStringLiteral("minus"), 0), -8);
}

void tst_IniFile::missingFile()
{
    QString path = m_dir->filePath(QStringLiteral("sub/folder/new.ini"));
    IniFile ini(path);
    QCOMPARE(ini.fileName(), path);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(ini.readSections().isEmpty());
    QVERIFY(ini.deleteKey(QStringLiteral("S"), QStringLiteral("k")));
    QVERIFY(ini.eraseSection(QStringLiteral("S")));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("sub")))); // nothing to write: no folder made
    QVERIFY(!ini.hasError());

    QVERIFY(ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("Значение")));
    QCOMPARE(contents(path), rtl::toCp1251(u"[S]\r\nk=Значение\r\n"));
}

void tst_IniFile::writeRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in value") << "S" << "k" << "one\r\ntwo";
    QTest::newRow("line feed in value") << "S" << "k" << "one\n[Evil]";
    QTest::newRow("equals in key") << "S" << "a=b" << "v";
    QTest::newRow("empty key") << "S" << "" << "v";
    QTest::newRow("blank key") << "S" << "  " << "v";
    QTest::newRow("bracket in section") << "S]x" << "k" << "v";
    QTest::newRow("empty section") << "" << "k" << "v";
}

void tst_IniFile::writeRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QString path = copyOf(QStringLiteral("lf.ini"));
    IniFile ini(path);
    QVERIFY(!ini.writeString(section, key, value));
    QVERIFY(ini.hasError());
    QVERIFY(ini.errorString().contains(QStringLiteral("rtl::IniFile")));
    QCOMPARE(contents(path), contents(fixture(QStringLiteral("lf.ini"))));
}

void tst_IniFile::unreadableFileIsNotReplaced()
{
    // A folder where the file should be: it cannot be read, so it must not be overwritten.
    QString path = m_dir->filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(ini.hasError());
    QVERIFY(!ini.writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(ini.hasError());
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

void tst_IniFile::writeToImpossiblePath()
{
    QString blocker = m_dir->filePath(QStringLiteral("plain-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    IniFile ini(blocker + QStringLiteral("/x.ini"));
    QVERIFY(!ini.writeInteger(QStringLiteral("S"), QStringLiteral("k"), 1));
    QVERIFY(ini.hasError());
    QVERIFY(ini.errorString().contains(QStringLiteral("x.ini")));
}

int tst_IniFile::runWriterProcess(const QStringList &args, QString *output)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(QCoreApplication::applicationFilePath(), args);
    if (!writer.waitForFinished(120000))
        return -1;
    *output = QString::fromLocal8Bit(writer.readAll());
    return writer.exitStatus() == QProcess::NormalExit ? writer.exitCode() : -2;
}

// Eight programs each write a hundred keys of their own into one file at the same time:
// every write reads the file as the others left it, so none is lost.
void tst_IniFile::concurrentWriters()
{
    const QString path = m_dir->filePath(QStringLiteral("shared.ini"));
    constexpr int Writers = 8;
    constexpr int Keys = 100;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < Writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {"--write-keys", path, QStringLiteral("w%1").arg(w), QString::number(Keys)});
        QVERIFY(process->waitForStarted());
        writers.push_back(std::move(process));
    }
    for (const auto &process : writers) {
        QVERIFY(process->waitForFinished(120000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAll().constData());
    }
    IniFile ini(path);
    QCOMPARE(ini.readSection(writerSection).size(), Writers * Keys);
    for (int w = 0; w < Writers; ++w) {
        for (const int i : {0, Keys / 2, Keys - 1})
            QCOMPARE(ini.readInteger(writerSection, QStringLiteral("w%1_%2").arg(w).arg(i), -1), i);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("shared.ini")});
}

// A file that may be written in a folder that may not: changed in place, and a write the
// disk cannot take leaves the old text whole.
void tst_IniFile::readOnlyFolder()
{
    const QString folder = m_dir->filePath(QStringLiteral("locked"));
    const QString path = folder + QStringLiteral("/settings.ini");
    QVERIFY(QDir().mkpath(folder));
    {
        IniFile ini(path);
        QVERIFY(ini.writeString(writerSection, QStringLiteral("kept"), QStringLiteral("yes")));
    }
    const QByteArray before = contents(path);
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                   | QFile::ReadOther | QFile::WriteOther;
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                        | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(m_dir->path(), readOnly | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(path, all));
    QVERIFY(QFile::setPermissions(folder, readOnly));

    QString output;
    QCOMPARE(runWriterProcess({"--write-limited", path, QString::number(before.size() + 100)}, &output), 2);
    QVERIFY2(output.contains(QStringLiteral("settings.ini")), qPrintable(output));
    QCOMPARE(contents(path), before);

    QCOMPARE(runWriterProcess({"--write-limited", path, QString::number(1 << 20)}, &output), 0);
    IniFile ini(path);
    QCOMPARE(ini.readString(writerSection, QStringLiteral("kept"), QString()), QStringLiteral("yes"));
    QCOMPARE(ini.readString(writerSection, QStringLiteral("long"), QString()), QString(4000, u'x'));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("settings.ini")});
    QVERIFY(QFile::setPermissions(folder, readOnly | QFile::WriteOwner));
}

void tst_IniFile::roundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("fraction") << 2.5 << QByteArray("v=2.5\r\n");
    QTest::newRow("third") << 1.0 / 3 << QByteArray("v=0.333333333333333\r\n");
    QTest::newRow("large") << 1e20 << QByteArray("v=1E20\r\n");
    QTest::newRow("negative integer") << -3.0 << QByteArray("v=-3\r\n");
}

void tst_IniFile::roundTrip()
{
    QFETCH(double, value);
    QFETCH(QByteArray, line);
    QString path = m_dir->filePath(QStringLiteral("float.ini"));
    IniFile ini(path);
    QVERIFY(ini.writeFloat(QStringLiteral("F"), QStringLiteral("v"), value));
    QVERIFY(contents(path).endsWith(line));
    // What is read back is what the text says, to its 15 digits.
    double back = IniFile(path).readFloat(QStringLiteral("F"), QStringLiteral("v"), 0);
    QVERIFY(qAbs(back - value) <= qAbs(value) * 1e-14);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1).startsWith(QLatin1String("--write-")))
        return runWriter(args);
    tst_IniFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inifile.moc"
