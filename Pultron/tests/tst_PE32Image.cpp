// Icons from module files: our ELF modules and Windows executables, with the damaged
// files a reader must refuse without reading outside them.

#include "resourcesection.h"
#include "uPE32Image.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

QString fixtureModule()
{
    return QStringLiteral(KIV_BIN_DIR "/KivFixtureService.so");
}

void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// A 32-bit executable holding the given resource directory (addresses relative to 0)
// in a section of the given name.
QByteArray peFile(const QByteArray &resources, const QByteArray &sectionName = ".rsrc")
{
    const int nt = 64;
    const int sectionTable = nt + 24 + 224;
    const int raw = 512;
    QByteArray file(raw, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 60, nt);
    file.replace(nt, 4, QByteArray("PE\0\0", 4));
    put16(file, nt + 4, 0x14C);
    put16(file, nt + 6, 1);
    put16(file, nt + 20, 224);
    file.replace(sectionTable, qMin<int>(8, sectionName.size()), sectionName.left(8));
    put32(file, sectionTable + 8, quint32(resources.size()));
    put32(file, sectionTable + 12, 0);
    put32(file, sectionTable + 16, quint32(resources.size()));
    put32(file, sectionTable + 20, raw);
    return file + resources;
}

QByteArray fixtureResources()
{
    win::ResourceSection section;
    if (!section.load(fixtureModule()))
        qFatal("fixture module has no resources: %s", qPrintable(section.errorString()));
    return section.data();
}

QString writeTemp(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("module.dll"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QSize sizeOf(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QSize() : sizes.first();
}

} // namespace

class tst_PE32Image : public QObject
{
    Q_OBJECT
private slots:
    void bestSize_data();
    void bestSize();
    void sizeDistance();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
};

void tst_PE32Image::bestSize_data()
{
    QTest::addColumn<bool>("pe");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QSize>("chosen");
    for (bool pe : {false, true}) {
        const char *kind = pe ? "pe" : "elf";
        QTest::addRow("%s 16 of 16+32", kind) << pe << "FIXTURE" << 16 << QSize(16, 16);
        QTest::addRow("%s 32 of 16+32", kind) << pe << "FIXTURE" << 32 << QSize(32, 32);
        QTest::addRow("%s tie goes to the earlier", kind) << pe << "WIDE" << 32 << QSize(16, 16);
        QTest::addRow("%s 48 of 16+48", kind) << pe << "WIDE" << 48 << QSize(48, 48);
        QTest::addRow("%s name differing in case", kind) << pe << "fixture" << 16 << QSize();
        QTest::addRow("%s unknown group", kind) << pe << "NONE" << 16 << QSize();
    }
}

void tst_PE32Image::bestSize()
{
    QFETCH(bool, pe);
    QFETCH(QString, group);
    QFETCH(int, wanted);
    QFETCH(QSize, chosen);
    QTemporaryDir dir;
    const QString file = pe ? writeTemp(dir, peFile(fixtureResources())) : fixtureModule();
    const QIcon icon = IconFromModule(file, group, wanted, wanted);
    QCOMPARE(icon.isNull(), !chosen.isValid());
    if (chosen.isValid())
        QCOMPARE(sizeOf(icon), chosen);
}

void tst_PE32Image::sizeDistance()
{
    QCOMPARE(SizeDistance(32, 32, 16, 16), 32 / 3.0);
    QCOMPARE(SizeDistance(32, 32, 48, 48), 32 / 3.0);
    QCOMPARE(SizeDistance(16, 16, 16, 16), 0.0);
    QCOMPARE(SizeDistance(16, 16, 32, 16), 32 / 3.0);
}

void tst_PE32Image::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = peFile(fixtureResources());
    QTest::newRow("empty") << QByteArray() << "unrecognized file format";
    QTest::newRow("not MZ") << QByteArray("ZM") + good.mid(2) << "unrecognized file format";
    QTest::newRow("only MZ") << QByteArray("MZ") << "Not a PE (WIN32 Executable) file";
    QByteArray farHeader = good;
    put32(farHeader, 60, 0x7FFFFFF0);
    QTest::newRow("header offset past the end") << farHeader << "Not a PE (WIN32 Executable) file";
    QByteArray badSignature = good;
    badSignature[64] = 'N';
    QTest::newRow("no PE signature") << badSignature << "Not a PE (WIN32 Executable) file";
    QTest::newRow("no resource section") << peFile(fixtureResources(), ".text") << "No resources in this file.";
    QByteArray manySections = good;
    put16(manySections, 64 + 6, 0xFFFF);
    put16(manySections, 64 + 20, 0xFFF0);
    QTest::newRow("section table past the end") << manySections << "No resources in this file.";
    QByteArray farData = good;
    put32(farData, 64 + 24 + 224 + 20, 0x7FFFFFF0);
    QTest::newRow("section data past the end") << farData << "No resources in this file.";
}

void tst_PE32Image::refusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = writeTemp(dir, bytes);
    try {
        IconFromModule(file, QStringLiteral("FIXTURE"), 16, 16);
        QFAIL("a damaged file was read");
    } catch (const EExeError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

QTEST_MAIN(tst_PE32Image)
#include "tst_PE32Image.moc"
