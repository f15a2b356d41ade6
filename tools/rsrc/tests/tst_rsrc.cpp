#include "moduleresources.h"
#include "resourcedescription.h"
#include "resourcedirectory.h"
#include "resourcewriter.h"
#include "versioninfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString DataDir = QStringLiteral(KIV_CURRENT_SOURCE_DIR "/data");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_Rsrc : public QObject
{
    Q_OBJECT

private slots:
    void descriptionErrors_data();
    void descriptionErrors();
    void writerRejectsBadFiles_data();
    void writerRejectsBadFiles();
    void directoryLayout();
    void stringBlockSlots();
    void iconGroups_data();
    void iconGroups();
    void iconFileDecodes();
    void bitmaps_data();
    void bitmaps();
    void strings_data();
    void strings();
    void versionBlock_data();
    void versionBlock();
    void versionBlockFixedPart();
    void ownExecutableVersion();
    void toolReportsErrors();
    void toolWritesDepfile();
    void toolWritesVersionRecord_data();
    void toolWritesVersionRecord();

};

void tst_Rsrc::descriptionErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unknown keyword") << "cursor A b.cur\n"_ba << u"x.kivres:1: unknown keyword \"cursor\""_s;
    QTest::newRow("missing file") << "\nicon A \"missing.ico\"\n"_ba << u"x.kivres:2: the file"_s;
    QTest::newRow("string id not a number") << "string one \"a\"\n"_ba << u":1: \"one\" is not a number"_s;
    QTest::newRow("string id too large") << "string 65536 \"a\"\n"_ba << u":1: \"65536\" is not a number"_s;
    QTest::newRow("string twice") << "string 1 \"a\"\nstring 1 \"b\"\n"_ba << u":2: the string 1 is given twice"_s;
    QTest::newRow("same id, other language") << "string 1 \"a\"\nlanguage 0409\nstring 1 \"b\"\n"_ba << QString();
    QTest::newRow("unterminated text") << "string 1 \"abc\n"_ba << u":1: unterminated quoted text"_s;
    QTest::newRow("short version") << "version\n fileversion 4.1\nend\n"_ba << u":2: \"4.1\" is not a version"_s;
    QTest::newRow("version part too large") << "version\n productversion 1.2.3.70000\nend\n"_ba
                                            << u":2: \"1.2.3.70000\" is not a version"_s;
    QTest::newRow("bad table name") << "version\n block 0419\n end\nend\n"_ba << u":2: \"0419\" is not a language"_s;
    QTest::newRow("unclosed block") << "version\n block 041904E3\n  A \"b\"\n"_ba << u"not closed"_s;
    QTest::newRow("two version blocks") << "version\nend\nversion\nend\n"_ba << u":3: only one version block"_s;
    QTest::newRow("key twice") << "version\n block 041904E3\n  A \"1\"\n  a \"2\"\n end\nend\n"_ba
                               << u":4: \"a\" is given twice"_s;
    QTest::newRow("bad file type") << "version\n filetype driver\nend\n"_ba << u":2: the file type"_s;
    QTest::newRow("comments and blank lines") << "# a comment\n\n; another\nstring 5 \"x\" # trailing\n"_ba
                                              << QString();
}

void tst_Rsrc::descriptionErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);

    rsrc::ResourceDescription description;
    QString error;
    const bool ok = rsrc::ResourceDescription::parse(text, DataDir + u"/x.kivres"_s, description, error);
    QCOMPARE(ok, expected.isEmpty());
    if (!ok)
        QVERIFY2(error.contains(expected), qPrintable(error));
}

void tst_Rsrc::writerRejectsBadFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("file");

    QTest::newRow("text as icon") << "icon A not_an_icon.ico\n"_ba << u"not_an_icon.ico: not an icon file"_s;
    QTest::newRow("icon as bitmap") << "bitmap 1 two_sizes.ico\n"_ba << u"two_sizes.ico: not a bitmap file"_s;
}

void tst_Rsrc::writerRejectsBadFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, file);

    rsrc::ResourceDescription description;
    QString error;
    QVERIFY(rsrc::ResourceDescription::parse(text, DataDir + u"/x.kivres"_s, description, error));
    QByteArray section;
    QVERIFY(!rsrc::ResourceWriter::write(description, section, error));
    QVERIFY2(error.contains(file), qPrintable(error));
}

void tst_Rsrc::directoryLayout()
{
    rsrc::ResourceDescription description;
    QString error;
    QVERIFY2(rsrc::ResourceDescription::load(DataDir + u"/sample.kivres"_s, description, error), qPrintable(error));
    QByteArray section;
    QVERIFY2(rsrc::ResourceWriter::write(description, section, error), qPrintable(error));

    const win::ResourceDirectory directory(section, 0);
    QList<quint16> types;
    for (const win::ResourceId &id : directory.types())
        types.append(id.number);
    QCOMPARE(types, (QList<quint16>{2, 3, 6, 14, 16}));
    // Named entries come before numbered ones, as the format requires.
    const QList<win::ResourceId> groups = directory.names(win::ResourceType::GroupIcon);
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0).name, u"MAINICON"_s);
    QCOMPARE(groups.at(1).name, u"SMALLICON"_s);  // names are stored in capitals
    QCOMPARE(groups.at(2).number, quint16(7));
    // Each group has its own images: six in all.
    QCOMPARE(directory.names(win::ResourceType::Icon).size(), 6);
    QCOMPARE(directory.languages(win::ResourceType::Version, 1), QList<quint16>{0x0419});
}

void tst_Rsrc::stringBlockSlots()
{
    const QList<rsrc::StringResource> strings{{16, 0, u"a"_s}, {31, 0, u"bc"_s}, {16, 9, u"other"_s}};
    const QByteArray block = rsrc::ResourceWriter::stringBlock(strings, 2, 0);
    // Sixteen counted texts: slot 0 is id 16, slot 15 is id 31; the rest are empty.
    QCOMPARE(block.size(), 16 * 2 + 1 * 2 + 2 * 2);
    QCOMPARE(block.left(4), QByteArray("\x01\x00" "a\x00", 4));
    QCOMPARE(block.right(6), QByteArray("\x02\x00" "b\x00" "c\x00", 6));
}

void tst_Rsrc::iconGroups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("by name") << u"MAINICON"_s << QList<int>{16, 32};
    QTest::newRow("name ignoring case") << u"MainIcon"_s << QList<int>{16, 32};
    QTest::newRow("by number") << u"7"_s << QList<int>{16, 32};
    QTest::newRow("missing") << u"OTHER"_s << QList<int>{};
}

void tst_Rsrc::iconGroups()
{
    QFETCH(QString, group);
    QFETCH(QList<int>, widths);

    win::ModuleResources resources;
    QVERIFY2(resources.open(QStringLiteral(SAMPLE_MODULE)), qPrintable(resources.errorString()));
    bool isNumber = false;
    const quint16 number = quint16(group.toUInt(&isNumber));
    const auto images = resources.iconGroup(isNumber ? win::ResourceId(number) : win::ResourceId(group));
    QList<int> got;
    for (const win::IconGroupEntry &e : images) {
        got.append(e.width);
        QCOMPARE(e.height, e.width);
        QCOMPARE(e.bitCount, 32);
        QVERIFY(!e.data.isEmpty());
    }
    QCOMPARE(got, widths);
}

void tst_Rsrc::iconFileDecodes()
{
    win::ModuleResources resources;
    QVERIFY(resources.open(QStringLiteral(SAMPLE_MODULE)));
    QByteArray ico = resources.iconFile(u"MAINICON"_s);
    QBuffer buffer(&ico);
    QImageReader reader(&buffer, "ico");
    QCOMPARE(reader.imageCount(), 2);
    QList<QSize> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        sizes.append(image.size());
    }
    QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}}));
    // The rebuilt file holds the same images as the one the tool read.
    QCOMPARE(ico, fileBytes(DataDir + u"/two_sizes.ico"_s));
}

void tst_Rsrc::bitmaps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");

    QTest::newRow("24-bit by number") << u"53"_s << u"glyph.bmp"_s;
    QTest::newRow("palette by name") << u"CLOSE"_s << u"palette.bmp"_s;
    QTest::newRow("missing") << u"54"_s << QString();
}

void tst_Rsrc::bitmaps()
{
    QFETCH(QString, name);
    QFETCH(QString, file);

    win::ModuleResources resources;
    QVERIFY(resources.open(QStringLiteral(SAMPLE_MODULE)));
    bool isNumber = false;
    const quint16 number = quint16(name.toUInt(&isNumber));
    const QByteArray bmp = resources.bitmapFile(isNumber ? win::ResourceId(number) : win::ResourceId(name));
    // The restored file header, pixel offset included, matches the original file.
    QCOMPARE(bmp, file.isEmpty() ? QByteArray() : fileBytes(DataDir + u"/"_s + file));
}

void tst_Rsrc::strings_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("first block") << 1 << u"Первая строка"_s;
    QTest::newRow("second block, quotes") << 17 << u"Вторая \"в кавычках\""_s;
    QTest::newRow("empty slot") << 2 << QString();
    QTest::newRow("missing block") << 100 << QString();
}

void tst_Rsrc::strings()
{
    QFETCH(int, id);
    QFETCH(QString, text);

    win::ModuleResources resources;
    QVERIFY(resources.open(QStringLiteral(SAMPLE_MODULE)));
    QCOMPARE(resources.string(quint16(id)), text);
    QCOMPARE(resources.hasString(quint16(id)), !text.isEmpty());
}

void tst_Rsrc::versionBlock_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("value");

    const QString ru = u"\\StringFileInfo\\041904E3\\"_s;
    QTest::newRow("CompanyName") << ru + u"CompanyName"_s << true << u"KIV"_s;
    QTest::newRow("FileDescription") << ru + u"FileDescription"_s << true << u"Модуль для проверки ресурсов"_s;
    QTest::newRow("FileVersion") << ru + u"FileVersion"_s << true << u"4.1.2.3"_s;
    QTest::newRow("InternalName") << ru + u"InternalName"_s << true << u"rsrc_sample"_s;
    QTest::newRow("LegalCopyright") << ru + u"LegalCopyright"_s << true << u"(c) KIV"_s;
    QTest::newRow("OriginalFilename") << ru + u"OriginalFilename"_s << true << u"rsrc_sample.so"_s;
    QTest::newRow("ProductName") << ru + u"ProductName"_s << true << u"Pultron"_s;
    QTest::newRow("ProductVersion") << ru + u"ProductVersion"_s << true << u"4.1.0.0"_s;
    QTest::newRow("present but empty") << ru + u"Comments"_s << true << QString();
    QTest::newRow("absent key") << ru + u"SpecialBuild"_s << false << QString();
    QTest::newRow("second table") << u"\\StringFileInfo\\040904E4\\FileDescription"_s << true
                                  << u"Resource test library"_s;
    QTest::newRow("key only in the other table") << u"\\StringFileInfo\\040904E4\\ProductName"_s << false
                                                 << QString();
    QTest::newRow("absent table") << u"\\StringFileInfo\\040904B0\\ProductName"_s << false << QString();
}

void tst_Rsrc::versionBlock()
{
    QFETCH(QString, path);
    QFETCH(bool, present);
    QFETCH(QString, value);

    const win::VersionInfo info = win::fileVersionInfo(QStringLiteral(SAMPLE_MODULE));
    QVERIFY2(!info.isEmpty(), qPrintable(info.errorString()));
    const std::optional<QString> got = info.query(path);
    QCOMPARE(got.has_value(), present);
    if (present)
        QCOMPARE(*got, value);
}

void tst_Rsrc::versionBlockFixedPart()
{
    const win::VersionInfo info = win::fileVersionInfo(QStringLiteral(SAMPLE_MODULE));
    QCOMPARE(info.fileVersion(), u"4.1.2.3"_s);
    QCOMPARE(info.productVersion(), u"4.1.0.0"_s);
    QCOMPARE(info.stringTables(), (QStringList{u"041904E3"_s, u"040904E4"_s}));
    using Pair = QPair<quint16, quint16>;
    QCOMPARE(info.translations(), (QList<Pair>{{0x0419, 0x04E3}, {0x0409, 0x04E4}}));
}

void tst_Rsrc::ownExecutableVersion()
{
    const win::VersionInfo info = win::fileVersionInfo(QCoreApplication::applicationFilePath());
    QCOMPARE(info.fileVersion(), u"1.2.3.4"_s);
    QCOMPARE(info.value(u"041904E3"_s, u"InternalName"_s).value_or(QString()), u"tst_rsrc"_s);
}

void tst_Rsrc::toolReportsErrors()
{
    QTemporaryDir dir;
    QFile description(dir.filePath(u"bad.kivres"_s));
    QVERIFY(description.open(QIODevice::WriteOnly));
    description.write("string 1 \"ok\"\nbitmap 2 \"nowhere.bmp\"\n");
    description.close();

    QProcess tool;
    tool.start(QStringLiteral(KIVRSRC_TOOL), {description.fileName(), dir.filePath(u"out.res"_s)});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(err.contains(description.fileName() + u":2: the file"_s), qPrintable(err));
    QVERIFY(!QFile::exists(dir.filePath(u"out.res"_s)));
}

void tst_Rsrc::toolWritesDepfile()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.res"_s);
    QProcess tool;
    tool.start(QStringLiteral(KIVRSRC_TOOL),
               {DataDir + u"/sample.kivres"_s, out, u"--depfile"_s, out + u".d"_s});
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(QFileInfo(out).size() > 0);
    const QByteArray deps = fileBytes(out + u".d"_s);
    QVERIFY(deps.startsWith(out.toUtf8() + ':'));
    for (const char *input : {"sample.kivres", "two_sizes.ico", "glyph.bmp", "palette.bmp"})
        QVERIFY2(deps.contains(input), input);
}

void tst_Rsrc::toolWritesVersionRecord_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QByteArray>("name"); // the name field's bytes up to its NUL
    QTest::addColumn<QString>("error");   // part of the tool's message when it refuses

    const QString sample = DataDir + u"/sample.kivres"_s;
    QTest::newRow("latin name") << sample << u"Pultron"_s << "Pultron"_ba << QString();
    QTest::newRow("cyrillic name in Windows-1251") << sample << u"Пульт"_s << "\xCF\xF3\xEB\xFC\xF2"_ba << QString();
    QTest::newRow("name filling its field") << sample << QString(51, u'A') << QByteArray(51, 'A') << QString();
    QTest::newRow("name too long") << sample << QString(52, u'A') << QByteArray() << u"longer than 51"_s;
    QTest::newRow("name outside Windows-1251") << sample << u"产品"_s << QByteArray() << u"Windows-1251"_s;
    QTest::newRow("no version block") << DataDir + u"/no_version.kivres"_s << u"Pultron"_s << QByteArray() << u"no version block"_s;
}

// The version record of a product: its name, the description's product version and the
// release day that SOURCE_DATE_EPOCH names, in the 80 bytes the about box reads.
void tst_Rsrc::toolWritesVersionRecord()
{
    QFETCH(QString, description);
    QFETCH(QString, product);
    QFETCH(QByteArray, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"Pultron.ver"_s);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"SOURCE_DATE_EPOCH"_s, u"1709251200"_s); // 1 March 2024
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KIVRSRC_TOOL), {u"--version-record"_s, product, description, out});
    QVERIFY(tool.waitForFinished());
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    if (!error.isEmpty()) {
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY2(err.contains(error), qPrintable(err));
        QVERIFY(!QFile::exists(out));
        return;
    }
    QVERIFY2(tool.exitCode() == 0, qPrintable(err));
    const QByteArray record = fileBytes(out);
    QCOMPARE(record.size(), 80);
    QCOMPARE(QByteArray(record.constData(), int(qstrnlen(record.constData(), 51))), name);
    QCOMPARE(record.mid(52, 16), QByteArray::fromHex("04000000" "01000000" "00000000" "00000000"));
    double date;
    std::memcpy(&date, record.constData() + 72, sizeof date);
    QCOMPARE(date, 45352.0); // days from 30 December 1899
}

QTEST_GUILESS_MAIN(tst_Rsrc)
#include "tst_rsrc.moc"
