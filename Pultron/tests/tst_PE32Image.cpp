// Icons from module files: our ELF modules and Windows executables, with the damaged
// files a reader must refuse without reading outside them.

#include "resourcesection.h"
#include "uPE32Image.h"
#include "uResourceItem.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace {

QString fixtureModule()
{
    return QStringLiteral(KIV_TEST_MODULE_DIR "/KivFixtureService.so");
}

// Both writers take a byte offset and need the whole value to fit inside b, since neither extends
// the array. data() detaches a shared QByteArray first, so patching a copy leaves its source
// unchanged; the damaged files below rely on that.
void put16(QByteArray &b, int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// A 32-bit executable holding the given resource directory (addresses relative to 0)
// in a section of the given name.
QByteArray peFile(const QByteArray &resources, const QByteArray &sectionName = ".rsrc")
{
    const int nt = 64;
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header: 64 + 24 + 224 = 312. Its single 40-byte entry ends at 352, inside the 512 bytes that
    // precede the section data.
    const int sectionTable = nt + 24 + 224;
    const int raw = 512;
    QByteArray file(raw, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 60, nt);
    // The explicit length is needed because the constructor from plain text would stop at the
    // first zero byte and drop the end of the signature.
    file.replace(nt, 4, QByteArray("PE\0\0", 4));
    put16(file, nt + 4, 0x14C);
    put16(file, nt + 6, 1);
    put16(file, nt + 20, 224);
    // As many bytes are replaced as are inserted, so nothing behind the name moves. ".rsrc"
    // replaces five bytes and leaves three zeros as padding.
    file.replace(sectionTable, qMin<int>(8, sectionName.size()), sectionName.left(8));
    put32(file, sectionTable + 8, quint32(resources.size()));
    // With a section address of 0, an address in the resource directory equals its offset in the
    // section: address 88 is byte 512 + 88 = 600 of the file.
    put32(file, sectionTable + 12, 0);
    put32(file, sectionTable + 16, quint32(resources.size()));
    put32(file, sectionTable + 20, raw);
    return file + resources;
}

QByteArray fixtureResources()
{
    win::ResourceSection section;
    // A failed load ends the whole test program, so no caller goes on with an empty directory.
    if (!section.load(fixtureModule()))
        qFatal("fixture module has no resources: %s", qPrintable(section.errorString()));
    return section.data();
}

QString writeTemp(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("module.dll"));
    // The file is flushed and closed when f goes out of scope, before the caller reads the path. A
    // second call with the same folder overwrites the file, and the path is good only while dir
    // lives.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A resource directory holding one resource: type, numeric name, language 0419.
QByteArray directoryOf(quint16 type, quint16 name, const QByteArray &data)
{
    // Three directory levels of 24 bytes each (a 16-byte header and one 8-byte entry) and a
    // 16-byte data entry give 3 * 24 + 16 = 88, which is where the data begins.
    QByteArray dir(88, '\0');
    auto level = [&](int at, int entries, quint16 id, quint32 target) {
        put16(dir, at + 14, quint16(entries));
        put16(dir, at + 16, id);
        put32(dir, at + 20, target);
    };
    // The high bit marks a target as another directory, so the type at 0 leads to 24 and the name
    // at 24 leads to 48. The language entry has the bit clear, because 72 is the data entry
    // itself.
    level(0, 1, type, 0x80000000u | 24);
    level(24, 1, name, 0x80000000u | 48);
    level(48, 1, 0x0419, 72);
    put32(dir, 72, 88);
    put32(dir, 76, quint32(data.size()));
    return dir + data;
}

// A menu template: flags, id (not for pop-ups) and zero-terminated UTF-16 text per item.
QByteArray menuTemplate(const QList<std::tuple<quint16, quint16, QString>> &items)
{
    QByteArray bytes(4, '\0');
    for (const auto &[flags, id, text] : items) {
        QByteArray item(2, '\0');
        put16(item, 0, flags);
        // Flag 0x10 marks a pop-up, which has no id field; the id in its tuple is ignored.
        if (!(flags & 0x10)) {
            item.append(2, '\0');
            put16(item, 2, id);
        }
        // Adding QChar(0) writes the terminator through the same loop as the text. An empty text
        // therefore still takes two bytes.
        for (QChar c : text + QChar(0)) {
            item.append(2, '\0');
            put16(item, int(item.size()) - 2, c.unicode());
        }
        bytes += item;
    }
    return bytes;
}

QStringList namesOf(TResourceList *list)
{
    QStringList names;
    for (int i = 0; i < list->Count(); ++i)
        names.append(list->Items(i)->Name());
    return names;
}

// The first language's item of a resource of the image.
TResourceItem *leafOf(TExeImage &image, const QString &type, const QString &name)
{
    // Returns null when the type or the name is missing, so callers check the result before using
    // it. Once both are found, the first child is taken without looking at the count.
    TResourceItem *typeItem = image.Resources()->Find(type);
    TResourceItem *nameItem = typeItem ? typeItem->List()->Find(name) : nullptr;
    return nameItem ? nameItem->List()->Items(0) : nullptr;
}

QSize sizeOf(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    // An icon without sizes gives the invalid QSize(), which equals none of the valid sizes a test
    // expects.
    return sizes.isEmpty() ? QSize() : sizes.first();
}

} // namespace

// Qt Test runs the private slots in order and feeds each row of a slot ending in _data to the slot
// of the same name without it. There is no shared setup: each test opens its own image or writes
// its own temporary file.
class tst_PE32Image : public QObject
{
    Q_OBJECT
private slots:
    void bestSize_data();
    void bestSize();
    void sizeDistance();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void resourceTree();
    void bitmaps();
    void strings();
    void menus_data();
    void menus();
};

void tst_PE32Image::bestSize_data()
{
    QTest::addColumn<bool>("pe");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QSize>("chosen");
    // The rows run once for the ELF module and once for the executable, so both containers must
    // choose the same image from the same resources. An invalid QSize stands for "no icon".
    for (bool pe : {false, true}) {
        const char *kind = pe ? "pe" : "elf";
        QTest::addRow("%s 16 of 16+32", kind) << pe << "FIXTURE" << 16 << QSize(16, 16);
        QTest::addRow("%s 32 of 16+32", kind) << pe << "FIXTURE" << 32 << QSize(32, 32);
        // WIDE holds 16 and 48, and both are 32 / 3 away from 32 by SizeDistance, so the order in
        // the group decides.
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
    // The executable wraps the resource bytes of the ELF fixture. dir is declared outside the
    // expression because the file must still exist when the icon is read.
    const QString file = pe ? writeTemp(dir, peFile(fixtureResources())) : fixtureModule();
    const QIcon icon = IconFromModule(file, group, wanted, wanted);
    // A missing group gives a null icon and no exception, unlike a damaged file, which throws.
    QCOMPARE(icon.isNull(), !chosen.isValid());
    if (chosen.isValid())
        QCOMPARE(sizeOf(icon), chosen);
}

void tst_PE32Image::sizeDistance()
{
    QCOMPARE(SizeDistance(32, 32, 16, 16), 32 / 3.0);
    QCOMPARE(SizeDistance(32, 32, 48, 48), 32 / 3.0);
    QCOMPARE(SizeDistance(16, 16, 16, 16), 0.0);
    // A width that is 16 off costs as much as both sides being 16 off, so the distance is not
    // simply the sum of the two differences.
    QCOMPARE(SizeDistance(16, 16, 32, 16), 32 / 3.0);
}

void tst_PE32Image::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = peFile(fixtureResources());
    // The messages follow the stages of reading: the first two bytes, then the header they lead
    // to, then the resource section. Each row breaks one stage and keeps the earlier ones valid.
    QTest::newRow("empty") << QByteArray() << "unrecognized file format";
    QTest::newRow("not MZ") << QByteArray("ZM") + good.mid(2) << "unrecognized file format";
    QTest::newRow("only MZ") << QByteArray("MZ") << "Not a PE (WIN32 Executable) file";
    QByteArray farHeader = good;
    // The offset lies just below the signed 32-bit limit: adding only 16 gives 0x80000000, so a
    // bounds check that adds in a signed int would overflow.
    put32(farHeader, 60, 0x7FFFFFF0);
    QTest::newRow("header offset past the end") << farHeader << "Not a PE (WIN32 Executable) file";
    QByteArray badSignature = good;
    badSignature[64] = 'N';
    QTest::newRow("no PE signature") << badSignature << "Not a PE (WIN32 Executable) file";
    QTest::newRow("no resource section") << peFile(fixtureResources(), ".text") << "No resources in this file.";
    QByteArray manySections = good;
    // The table would start at 64 + 24 + 0xFFF0 = 65608 and hold 65535 entries of 40 bytes, over
    // 2.6 million bytes.
    put16(manySections, 64 + 6, 0xFFFF);
    put16(manySections, 64 + 20, 0xFFF0);
    QTest::newRow("section table past the end") << manySections << "No resources in this file.";
    QByteArray farData = good;
    // Offset 332 is the raw data pointer of the only section; its header stays valid and only the
    // data lies outside the file.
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
        // Reached only when nothing was thrown. An exception of another type is not caught here,
        // so it cannot pass for a refusal.
        QFAIL("a damaged file was read");
    } catch (const EExeError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

// Types by name, names and languages as lists; icon images only through their groups.
void tst_PE32Image::resourceTree()
{
    TExeImage image(fixtureModule());
    TResourceList *root = image.Resources();
    QVERIFY(namesOf(root).contains(QStringLiteral("Icon")));
    QVERIFY(namesOf(root).contains(QStringLiteral("Bitmap")));
    QVERIFY(!namesOf(root).contains(QStringLiteral("IconEntry")));
    TResourceItem *groups = root->Find(QStringLiteral("Icon"));
    QVERIFY(groups->IsList());
    QCOMPARE(groups->Size(), 0);
    QCOMPARE(namesOf(groups->List()), (QStringList{"FIXTURE", "WIDE"}));
    const QStringList images = namesOf(groups->List()->Find(QStringLiteral("WIDE"))->List());
    QCOMPARE(images.size(), 2);
    QVERIFY2(images.at(0).startsWith(QStringLiteral("16 X 16 ")) && images.at(0).endsWith(QStringLiteral(" Colors")),
             qPrintable(images.at(0)));
    QVERIFY(images.at(1).startsWith(QStringLiteral("48 X 48 ")));
    TResourceItem *leaf = leafOf(image, QStringLiteral("Bitmap"), QStringLiteral("7"));
    QVERIFY(leaf);
    // A leaf is named by its language as a decimal number: 0x0419 is 1049.
    QCOMPARE(leaf->Name(), QStringLiteral("1049"));
    QVERIFY(!leaf->IsList());
    try {
        leaf->List();
        QFAIL("a leaf gave a list");
    } catch (const EExeError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ResourceItem is not a list"));
    }
}

// A bitmap resource saves as a .bmp file: the file header restored in front of it.
void tst_PE32Image::bitmaps()
{
    TExeImage image(fixtureModule());
    TResourceItem *bitmap = leafOf(image, QStringLiteral("Bitmap"), QStringLiteral("7"));
    QVERIFY(bitmap);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    bitmap->SaveToStream(saved);
    QFile original(QStringLiteral(KIV_CURRENT_SOURCE_DIR "/fixture/red.bmp"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so the restored file header must match the original as well
    // as the pixels.
    QCOMPARE(saved.data(), original.readAll());
    QImage picture;
    bitmap->AssignTo(picture);
    QCOMPARE(picture.size(), QSize(4, 2));
    // (3, 1) is the far corner of the 4 by 2 picture, which a wrong row length or a lost row would
    // spoil.
    QCOMPARE(picture.pixelColor(3, 1), QColor(Qt::red));
    QStringList lines;
    // The target type must suit the resource: a bitmap does not turn into text lines.
    QVERIFY_THROWS_EXCEPTION(EExeError, bitmap->AssignTo(lines));
}

// Each string block gives the numbered lines of its strings that are not empty.
void tst_PE32Image::strings()
{
    TExeImage image(fixtureModule());
    TResourceList *blocks = image.Resources()->Find(QStringLiteral("String"))->List();
    // A block holds 16 consecutive string numbers, and string n is in block n / 16 + 1: string 1
    // in block 1, string 17 in block 2.
    QCOMPARE(namesOf(blocks), (QStringList{"1", "2"}));
    QStringList lines;
    // AssignTo adds to the list without clearing it, so one list collects the lines of both
    // blocks.
    for (int i = 0; i < blocks->Count(); ++i)
        blocks->Items(i)->List()->Items(0)->AssignTo(lines);
    QCOMPARE(lines, (QStringList{"1,  \"Первая\"", "17,  \"Семнадцатая\""}));
}

void tst_PE32Image::menus_data()
{
    QTest::addColumn<QByteArray>("menu");
    QTest::addColumn<QStringList>("script");
    // Flag 0x80 marks the last item of its level: on 101 it closes the pop-up, on 200 it ends the
    // menu. An item with id 0 and no text is a separator, and each open pop-up indents by two
    // spaces.
    QTest::newRow("pop-up then item") << menuTemplate({{0x10, 0, "Файл"}, {0, 100, "Открыть"}, {0, 0, ""}, {0x80, 101, "Выход"},
                                                       {0x80, 200, "Справка"}})
                                      << QStringList{"POPUP \"Файл\"", "  MENUITEM \"Открыть\",  100", "  MENUITEM SEPARATOR",
                                                     "  MENUITEM \"Выход\",  101", "ENDPOPUP", "MENUITEM \"Справка\",  200"};
    // A last pop-up inside a last pop-up: one item closes both.
    QTest::newRow("nested last pop-ups") << menuTemplate({{0x90, 0, "A"}, {0x90, 0, "B"}, {0x80, 1, "x"}})
                                         << QStringList{"POPUP \"A\"", "  POPUP \"B\"", "    MENUITEM \"x\",  1", "  ENDPOPUP",
                                                        "ENDPOPUP"};
    // The file ends inside the terminator of the first text.
    QTest::newRow("cut short") << menuTemplate({{0x10, 0, "A"}}).chopped(1) << QStringList{"POPUP \"A\""};
}

// A menu template of a Windows executable as a menu script.
void tst_PE32Image::menus()
{
    QFETCH(QByteArray, menu);
    QFETCH(QStringList, script);
    QTemporaryDir dir;
    // Resource type 4 is the standard menu type, found below as "Menu". dir is declared before
    // image and so is removed after image is destroyed.
    TExeImage image(writeTemp(dir, peFile(directoryOf(4, 1, menu))));
    TResourceItem *item = leafOf(image, QStringLiteral("Menu"), QStringLiteral("1"));
    QVERIFY(item);
    QStringList lines;
    item->AssignTo(lines);
    QCOMPARE(lines, script);
}

// The macro creates the application object before any test runs, which icons need. The include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_PE32Image)
#include "tst_PE32Image.moc"
