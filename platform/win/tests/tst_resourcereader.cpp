// The readers of resource sections, directories and version blocks against damaged
// and hostile files. Built with the address sanitizer, so a read outside a buffer
// fails the test even where the answer would look right.

#include "moduleresources.h"
#include "resourcedirectory.h"
#include "resourcesection.h"
#include "versioninfo.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void put(QByteArray &out, quint64 value, int bytes, bool bigEndian = false)
{
    for (int i = 0; i < bytes; ++i) {
        const int shift = bigEndian ? (bytes - 1 - i) : i;
        out.append(shift < 8 ? char((value >> (8 * shift)) & 0xFF) : '\0');
    }
}

void set(QByteArray &out, qsizetype at, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

struct Section
{
    QByteArray name;
    quint32 type = 1;  // program data
    QByteArray data;
    quint64 address = 0;
};

// A minimal ELF file: header, the sections' contents, the section names, then the
// section table. Enough for a reader that looks at sections only.
QByteArray makeElf(const QList<Section> &sections, bool is64 = true, bool bigEndian = false)
{
    const int headerSize = is64 ? 64 : 52;
    const int entrySize = is64 ? 64 : 40;
    const int word = is64 ? 8 : 4;
    QByteArray names(1, '\0');
    QList<quint64> nameOffsets;
    for (const Section &s : sections) {
        nameOffsets.append(quint64(names.size()));
        names += s.name + '\0';
    }
    const quint64 shstrtabName = quint64(names.size());
    names += ".shstrtab";
    names += '\0';

    QByteArray body;
    QList<quint64> offsets;
    for (const Section &s : sections) {
        offsets.append(quint64(headerSize + body.size()));
        body += s.data;
    }
    const quint64 namesOffset = quint64(headerSize + body.size());
    body += names;
    while ((headerSize + body.size()) % 8)
        body.append('\0');
    const quint64 tableOffset = quint64(headerSize + body.size());
    const int count = int(sections.size()) + 2;

    QByteArray elf("\x7F" "ELF", 4);
    elf.append(char(is64 ? 2 : 1));
    elf.append(char(bigEndian ? 2 : 1));
    elf.append(char(1));
    elf.append(QByteArray(9, '\0'));
    put(elf, 3, 2, bigEndian);  // shared object
    put(elf, 62, 2, bigEndian);
    put(elf, 1, 4, bigEndian);
    put(elf, 0, word, bigEndian);  // entry
    put(elf, 0, word, bigEndian);  // program headers
    put(elf, tableOffset, word, bigEndian);
    put(elf, 0, 4, bigEndian);
    put(elf, quint64(headerSize), 2, bigEndian);
    put(elf, 0, 2, bigEndian);
    put(elf, 0, 2, bigEndian);
    put(elf, quint64(entrySize), 2, bigEndian);
    put(elf, quint64(count), 2, bigEndian);
    put(elf, quint64(count - 1), 2, bigEndian);
    elf += body;

    const auto entry = [&](quint64 name, quint32 type, quint64 address, quint64 offset, quint64 size) {
        QByteArray e;
        put(e, name, 4, bigEndian);
        put(e, type, 4, bigEndian);
        put(e, 0, word, bigEndian);  // flags
        put(e, address, word, bigEndian);
        put(e, offset, word, bigEndian);
        put(e, size, word, bigEndian);
        put(e, 0, 4, bigEndian);  // link
        put(e, 0, 4, bigEndian);  // info
        put(e, 1, word, bigEndian);
        put(e, 0, word, bigEndian);
        return e;
    };
    elf += QByteArray(entrySize, '\0');
    for (int i = 0; i < sections.size(); ++i) {
        const Section &s = sections.at(i);
        elf += entry(nameOffsets.at(i), s.type, s.address, offsets.at(i), quint64(s.data.size()));
    }
    elf += entry(shstrtabName, 3, 0, namesOffset, quint64(names.size()));
    return elf;
}

QByteArray utf16z(const QString &text)
{
    QByteArray out;
    for (QChar c : text)
        put(out, c.unicode(), 2);
    put(out, 0, 2);
    return out;
}

QByteArray versionNode(const QString &key, const QByteArray &value, quint16 valueLength, quint16 type,
                       const QList<QByteArray> &children = {})
{
    QByteArray node;
    put(node, 0, 2);
    put(node, valueLength, 2);
    put(node, type, 2);
    node += utf16z(key);
    while (node.size() % 4)
        node.append('\0');
    node += value;
    for (const QByteArray &child : children) {
        while (node.size() % 4)
            node.append('\0');
        node += child;
    }
    set(node, 0, quint64(node.size()), 2);
    return node;
}

// A version block with file version 4.1.0.0 and one table 041904E3.
QByteArray sampleVersionBlock()
{
    QByteArray fixed;
    for (quint32 v : {0xFEEF04BDu, 0x00010000u, 0x00040001u, 0u, 0x00040001u, 0u, 0x3Fu, 0u, 0u, 1u, 0u, 0u, 0u})
        put(fixed, v, 4);
    const QByteArray fileVersion = versionNode(u"FileVersion"_s, utf16z(u"4.1.0.0"_s), 8, 1);
    const QByteArray product = versionNode(u"ProductName"_s, utf16z(u"Pultron"_s), 8, 1);
    const QByteArray table = versionNode(u"041904E3"_s, {}, 0, 1, {fileVersion, product});
    const QByteArray strings = versionNode(u"StringFileInfo"_s, {}, 0, 1, {table});
    return versionNode(u"VS_VERSION_INFO"_s, fixed, 52, 0, {strings});
}

// A resource directory holding the version block as type 16, name 1, language 0x419,
// with its data at base + offset as a PE or our ELF sections address it.
QByteArray sampleDirectory(quint32 base)
{
    QByteArray d;
    const auto directory = [&](quint16 named, quint16 numbered) {
        put(d, 0, 12);
        put(d, named, 2);
        put(d, numbered, 2);
    };
    directory(0, 1);
    put(d, 16, 4);
    put(d, 0x80000000u | 24, 4);  // type directory at 24
    directory(0, 1);
    put(d, 1, 4);
    put(d, 0x80000000u | 48, 4);  // name directory at 48
    directory(0, 1);
    put(d, 0x419, 4);
    put(d, 72, 4);  // data entry at 72
    const QByteArray block = sampleVersionBlock();
    put(d, base + 88, 4);
    put(d, quint64(block.size()), 4);
    put(d, 0, 8);
    return d + block;
}

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(u"module.so"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

using Patch = std::function<void(QByteArray &)>;

} // namespace

Q_DECLARE_METATYPE(Patch)

class tst_ResourceReader : public QObject
{
    Q_OBJECT

private slots:
    void findsTheSection_data();
    void findsTheSection();
    void damagedFiles_data();
    void damagedFiles();
    void missingFile();
    void directoryLookups();
    void hostileDirectory_data();
    void hostileDirectory();
    void everyTruncationIsSafe();
    void hostileVersionBlock_data();
    void hostileVersionBlock();
    void versionInfoOfFiles();
};

void tst_ResourceReader::findsTheSection_data()
{
    QTest::addColumn<bool>("is64");
    QTest::addColumn<bool>("bigEndian");

    QTest::newRow("64-bit") << true << false;
    QTest::newRow("32-bit") << false << false;
    QTest::newRow("64-bit big-endian") << true << true;
}

void tst_ResourceReader::findsTheSection()
{
    QFETCH(bool, is64);
    QFETCH(bool, bigEndian);

    const QByteArray rsrc = sampleDirectory(0x1000);
    QTemporaryDir dir;
    const QString path = writeFile(dir, makeElf({{".text", 1, "code", 0x400}, {".rsrc", 1, rsrc, 0x1000},
                                                 {".rsrc2", 1, "other", 0}},
                                                is64, bigEndian));
    const win::ResourceSection section = win::ResourceSection::fromFile(path);
    QVERIFY2(section.isValid(), qPrintable(section.errorString()));
    QCOMPARE(section.data(), rsrc);
    QCOMPARE(section.virtualAddress(), quint64(0x1000));
    const win::ResourceDirectory directory(section.data(), section.virtualAddress());
    QCOMPARE(win::VersionInfo::fromResource(directory.data(win::ResourceType::Version, 1)).fileVersion(),
             u"4.1.0.0"_s);
}

void tst_ResourceReader::damagedFiles_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("error");

    // Offsets in a 64-bit file: section table offset 0x28, entry size 0x3A, count 0x3C.
    QTest::newRow("empty file") << Patch([](QByteArray &f) { f.clear(); }) << u"not an ELF file"_s;
    QTest::newRow("a PE file") << Patch([](QByteArray &f) { f.replace(0, 4, "MZ\x90\x00"); }) << u"not an ELF file"_s;
    QTest::newRow("header only") << Patch([](QByteArray &f) { f.truncate(40); }) << u"not an ELF file"_s;
    QTest::newRow("unknown class") << Patch([](QByteArray &f) { f[4] = 7; }) << u"unknown ELF class"_s;
    QTest::newRow("table beyond the end") << Patch([](QByteArray &f) { set(f, 0x28, 0xFFFFFFFFFFFF0000ull, 8); })
                                          << u"outside the file"_s;
    QTest::newRow("table cut off") << Patch([](QByteArray &f) { f.chop(70); }) << u"outside the file"_s;
    QTest::newRow("tiny table entries") << Patch([](QByteArray &f) { set(f, 0x3A, 8, 2); }) << u"no section table"_s;
    QTest::newRow("huge section count") << Patch([](QByteArray &f) { set(f, 0x3C, 0xFFFE, 2); }) << u"damaged"_s;
    QTest::newRow("names index past the table") << Patch([](QByteArray &f) { set(f, 0x3E, 40, 2); })
                                                << u"section names are missing"_s;
    QTest::newRow("no .rsrc") << Patch([](QByteArray &f) { f.replace(".rsrc", ".data"); })
                              << u"no \".rsrc\" section"_s;
    QTest::newRow(".rsrc with no bytes") << Patch([](QByteArray &f) {
        const qsizetype table = qsizetype(f.size() - 4 * 64);  // null, .text, .rsrc, .shstrtab
        set(f, table + 2 * 64 + 4, 8, 4);
    }) << u"empty or damaged"_s;
    QTest::newRow(".rsrc beyond the end") << Patch([](QByteArray &f) {
        const qsizetype table = qsizetype(f.size() - 4 * 64);
        set(f, table + 2 * 64 + 24, 0x7FFFFFF0, 8);
    }) << u"outside the file"_s;
    QTest::newRow(".rsrc size overflows") << Patch([](QByteArray &f) {
        const qsizetype table = qsizetype(f.size() - 4 * 64);
        set(f, table + 2 * 64 + 32, 0xFFFFFFFFFFFFFFF0ull, 8);
    }) << u"empty or damaged"_s;
    QTest::newRow("name offset outside the names") << Patch([](QByteArray &f) {
        const qsizetype table = qsizetype(f.size() - 4 * 64);
        set(f, table + 2 * 64, 0x7FFFFFFF, 4);
    }) << u"no \".rsrc\" section"_s;
}

void tst_ResourceReader::damagedFiles()
{
    QFETCH(Patch, patch);
    QFETCH(QString, error);

    QByteArray file = makeElf({{".text", 1, "code", 0}, {".rsrc", 1, sampleDirectory(0), 0}});
    patch(file);
    QTemporaryDir dir;
    const QString path = writeFile(dir, file);
    const win::ResourceSection section = win::ResourceSection::fromFile(path);
    QVERIFY(!section.isValid());
    QVERIFY(section.data().isEmpty());
    QVERIFY2(section.errorString().contains(path), qPrintable(section.errorString()));
    QVERIFY2(section.errorString().contains(error), qPrintable(section.errorString()));
    QVERIFY(win::fileVersionInfo(path).isEmpty());
    win::ModuleResources resources;
    QVERIFY(!resources.open(path));
    QVERIFY(resources.iconGroup(u"MAINICON"_s).isEmpty());
}

void tst_ResourceReader::missingFile()
{
    const win::ResourceSection section = win::ResourceSection::fromFile(u"/nonexistent/KivTerminal.so"_s);
    QVERIFY(!section.isValid());
    QVERIFY(section.errorString().contains(u"/nonexistent/KivTerminal.so"_s));
    const win::VersionInfo info = win::fileVersionInfo(u"/nonexistent/KivTerminal.so"_s);
    QVERIFY(info.isEmpty());
    QVERIFY(info.errorString().contains(u"KivTerminal.so"_s));
}

void tst_ResourceReader::directoryLookups()
{
    const win::ResourceDirectory directory(sampleDirectory(0x2000), 0x2000);
    QVERIFY(directory.isValid());
    QCOMPARE(directory.types().size(), 1);
    QCOMPARE(directory.languages(win::ResourceType::Version, 1), QList<quint16>{0x419});
    QVERIFY(!directory.data(win::ResourceType::Version, 1, 0x419).isEmpty());
    QVERIFY(directory.data(win::ResourceType::Version, 1, 0x409).isEmpty());
    QVERIFY(directory.data(win::ResourceType::Version, 2).isEmpty());
    QVERIFY(directory.data(win::ResourceType::Icon, 1).isEmpty());
    QVERIFY(directory.data(u"VERSION"_s, 1).isEmpty());
    // The wrong base puts the data outside the section: nothing, not garbage.
    QVERIFY(win::ResourceDirectory(sampleDirectory(0x2000), 0).data(win::ResourceType::Version, 1).size()
            == 0);
    QVERIFY(!win::ResourceDirectory(QByteArray(8, '\0'), 0).isValid());
}

void tst_ResourceReader::hostileDirectory_data()
{
    QTest::addColumn<Patch>("patch");

    QTest::newRow("huge entry count") << Patch([](QByteArray &d) { set(d, 14, 0xFFFF, 2); });
    QTest::newRow("named entry with a wild name") << Patch([](QByteArray &d) {
        set(d, 12, 1, 2);
        set(d, 14, 0, 2);
        set(d, 16, 0x8FFFFFF0u, 4);
    });
    QTest::newRow("name longer than the section") << Patch([](QByteArray &d) {
        set(d, 12, 1, 2);
        set(d, 14, 0, 2);
        set(d, 16, 0x80000000u | 4, 4);  // the name's length is read from offset 4
        set(d, 4, 0xFFFF, 2);
    });
    QTest::newRow("subdirectory outside") << Patch([](QByteArray &d) { set(d, 20, 0xFFFFFFFFu, 4); });
    QTest::newRow("directory pointing at itself") << Patch([](QByteArray &d) { set(d, 20, 0x80000000u, 4); });
    QTest::newRow("data entry outside") << Patch([](QByteArray &d) { set(d, 68, 0x7FFFFFF0, 4); });
    QTest::newRow("data address below the base") << Patch([](QByteArray &d) { set(d, 72, 0, 4); });
    QTest::newRow("data size too large") << Patch([](QByteArray &d) { set(d, 76, 0xFFFFFFFFu, 4); });
    QTest::newRow("data address wraps") << Patch([](QByteArray &d) { set(d, 72, 0xFFFFFFF0u, 4); });
    QTest::newRow("cut after the root") << Patch([](QByteArray &d) { d.truncate(24); });
}

void tst_ResourceReader::hostileDirectory()
{
    QFETCH(Patch, patch);

    QByteArray bytes = sampleDirectory(0x100);
    patch(bytes);
    const win::ResourceDirectory directory(bytes, 0x100);
    const QByteArray data = directory.data(win::ResourceType::Version, 1);
    QVERIFY(data.isEmpty() || bytes.contains(data));
    const win::VersionInfo info = win::VersionInfo::fromResource(data);
    QVERIFY(info.isEmpty() || info.fileVersion() == u"4.1.0.0"_s);
    for (const win::ResourceId &type : directory.types())
        QVERIFY(directory.names(type).size() <= bytes.size() / 8);
}

void tst_ResourceReader::everyTruncationIsSafe()
{
    const QByteArray full = sampleDirectory(0);
    for (qsizetype length = 0; length < full.size(); ++length) {
        const win::ResourceDirectory directory(full.left(length), 0);
        const win::VersionInfo info = win::VersionInfo::fromResource(directory.data(win::ResourceType::Version, 1));
        QVERIFY(info.isEmpty() || info.fileVersion() == u"4.1.0.0"_s);
        const std::optional<QString> product = info.value(u"041904E3"_s, u"ProductName"_s);
        QVERIFY(!product || u"Pultron"_s.startsWith(*product));
    }
    const QByteArray block = sampleVersionBlock();
    for (qsizetype length = 0; length <= block.size(); ++length)
        win::VersionInfo::fromResource(block.left(length)).query(u"\\StringFileInfo\\041904E3\\FileVersion"_s);
}

void tst_ResourceReader::hostileVersionBlock_data()
{
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<bool>("readable");

    QTest::newRow("intact") << Patch([](QByteArray &) {}) << true;
    QTest::newRow("zero length") << Patch([](QByteArray &b) { set(b, 0, 0, 2); }) << false;
    QTest::newRow("length past the end") << Patch([](QByteArray &b) { set(b, 0, 0xFFFF, 2); }) << false;
    QTest::newRow("wrong root key") << Patch([](QByteArray &b) { b[6] = 'X'; }) << false;
    QTest::newRow("bad fixed signature") << Patch([](QByteArray &b) { b[40] = 0; }) << true;
    QTest::newRow("value length past the block") << Patch([](QByteArray &b) {
        const qsizetype at = b.indexOf(utf16z(u"FileVersion"_s));
        set(b, at - 4, 0xFFFF, 2);
    }) << true;
    QTest::newRow("child length zero") << Patch([](QByteArray &b) {
        const qsizetype at = b.indexOf(utf16z(u"StringFileInfo"_s));
        set(b, at - 6, 0, 2);
    }) << true;
    QTest::newRow("text without terminator") << Patch([](QByteArray &b) {
        b.chop(2);
        b.append("XX");
    }) << true;
}

void tst_ResourceReader::hostileVersionBlock()
{
    QFETCH(Patch, patch);
    QFETCH(bool, readable);

    QByteArray block = sampleVersionBlock();
    patch(block);
    const win::VersionInfo info = win::VersionInfo::fromResource(block);
    QCOMPARE(!info.isEmpty() || !info.stringTables().isEmpty(), readable);
    const std::optional<QString> version = info.query(u"\\StringFileInfo\\041904E3\\FileVersion"_s);
    QVERIFY(!version || version->size() <= 7);
}

void tst_ResourceReader::versionInfoOfFiles()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, makeElf({{".rsrc", 1, sampleDirectory(0), 0}}));
    const win::VersionInfo info = win::fileVersionInfo(path);
    QCOMPARE(info.fileVersion(), u"4.1.0.0"_s);
    QCOMPARE(info.query(u"\\StringFileInfo\\041904E3\\ProductName"_s).value_or(QString()), u"Pultron"_s);
    QCOMPARE(info.query(u"\\StringFileInfo\\041904e3\\productname"_s).value_or(QString()), u"Pultron"_s);
    QVERIFY(!info.query(u"\\StringFileInfo\\041904E3"_s));
    QVERIFY(!info.query(u"\\VarFileInfo\\Translation"_s));

    // A resource section without a version block.
    QByteArray noVersion = sampleDirectory(0);
    set(noVersion, 16, 14, 4);  // the type becomes an icon group
    const QString other = dir.filePath(u"other.so"_s);
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(makeElf({{".rsrc", 1, noVersion, 0}}));
    f.close();
    const win::VersionInfo none = win::fileVersionInfo(other);
    QVERIFY(none.isEmpty());
    QVERIFY2(none.errorString().contains(u"has no version block"_s), qPrintable(none.errorString()));
}

QTEST_GUILESS_MAIN(tst_ResourceReader)
#include "tst_resourcereader.moc"
