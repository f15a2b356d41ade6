/*
 * Checks how version files become a list: decoding one record, refusing records of a wrong size,
 * ordering the files of a folder, and showing titles in a tree. Two builders produce the accepted
 * layouts, 80 bytes with 32-bit version parts and 64 bytes with 8-bit ones, and the tests write
 * them to temporary folders for TVerItem and TVerList to read. The last test joins the steps:
 * records in Data, title files beside it, then the filled view.
 */
#include "uVerList.h"

#include "datetime.h"
#include "inifile.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <cstring>

namespace {

// Layout of the 80 bytes: name from 0, version parts at 52, 56, 60 and 64, date at 72. The name is
// cut to 51 bytes, so byte 51 stays zero and ends even the longest name. The list must hold at
// least four parts.
QByteArray longRecord(const QByteArray &name, const QList<qint32> &parts, double date)
{
    QByteArray r(80, '\0');
    std::memcpy(r.data(), name.constData(), size_t(qMin<qsizetype>(name.size(), 51)));
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(parts.at(i), r.data() + 52 + 4 * i);
    // The double is copied in the byte order of the machine, unlike the parts, which are converted
    // to little-endian.
    std::memcpy(r.data() + 72, &date, 8);
    return r;
}

// Layout of the 64 bytes: name from 0, one byte per version part at 51 to 54, date at 56. Here a
// name of 51 bytes runs right up to the first part with no zero between them.
QByteArray shortRecord(const QByteArray &name, const QList<quint8> &parts, double date)
{
    QByteArray r(64, '\0');
    std::memcpy(r.data(), name.constData(), size_t(qMin<qsizetype>(name.size(), 51)));
    for (int i = 0; i < 4; ++i)
        r[51 + i] = char(parts.at(i));
    std::memcpy(r.data() + 56, &date, 8);
    return r;
}

// The file is closed on return, so a reader that checks the size sees all bytes. A failed open is
// reported but does not stop the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_uVerList : public QObject
{
    Q_OBJECT
private slots:
    void readsRecord_data();
    void readsRecord();
    void refusesWrongSize_data();
    void refusesWrongSize();
    void listsFilesInReverseAndSkipsFolders();
    void missingFolderGivesEmptyList();
    void aboutBuildSizeError_data();
    void aboutBuildSizeError();
    void titlesOfTheLanguage_data();
    void titlesOfTheLanguage();
};

// The rows cover the limits of both layouts. Part -2 shows that long parts are signed, while 255
// in a short record must not turn into -1, so its bytes are read as unsigned.
void tst_uVerList::readsRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    const double date = rtl::toDelphiDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QTest::newRow("long") << longRecord("Pultron", {7, 5, 0, 0}, date) << "Pultron" << "7.5.0.0";
    QTest::newRow("long negative part") << longRecord("X", {1, -2, 3, 4}, date) << "X" << "1.-2.3.4";
    QTest::newRow("short bytes widened") << shortRecord("Old", {3, 1, 0, 255}, date) << "Old" << "3.1.0.255";
    QTest::newRow("name of 51 without NUL") << longRecord(QByteArray(51, 'A'), {1, 0, 0, 0}, date) << QString(51, u'A') << "1.0.0.0";
    // The length 15 is given because the literal has a zero inside: ten digits, the zero and
    // "tail". Without it QByteArray would stop at the zero and the tail would never reach the
    // record.
    QTest::newRow("name cut at NUL") << longRecord(QByteArray("0123456789\0tail", 15), {1, 0, 0, 0}, date) << "0123456789" << "1.0.0.0";
    QTest::newRow("cp1251 name") << longRecord(QByteArray("\xCA\xE8\xE2"), {1, 0, 0, 0}, date) << QStringLiteral("Кив") << "1.0.0.0";
}

void tst_uVerList::readsRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ver"));
    writeFile(path, bytes);
    TVerItem item(path);
    QCOMPARE(item.Name, name);
    QCOMPARE(item.VersionText, version);
    // The date separator may depend on the locale, so it is taken from the same formatting
    // routine. With a slash, 5 March 2024 is expected as 05/03/24.
    const QString sep = rtl::formatDateTime(u"/", QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(item.DateText, QStringLiteral("05") + sep + QStringLiteral("03") + sep + QStringLiteral("24"));
}

// Sizes next to the two accepted ones, 64 and 80, and an empty file: being one byte off is enough
// to be refused.
void tst_uVerList::refusesWrongSize_data()
{
    QTest::addColumn<int>("size");
    for (int size : {0, 63, 65, 79, 81})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

// The constructor taking just a path puts "TVerItem.Create: " before its message, unlike the one
// with message arguments tested further down. QFAIL turns a missing exception into a failure.
void tst_uVerList::refusesWrongSize()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ver"));
    writeFile(path, QByteArray(size, 'x'));
    try {
        TVerItem item(path);
        QFAIL("a record of the wrong size was read");
    } catch (const EVerListError &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("TVerItem.Create: ")));
        QVERIFY(e.message().contains(path));
    }
}

// The order ignores case: C, b, a. A plain comparison of character codes, reversed, would give b,
// a, C instead.
void tst_uVerList::listsFilesInReverseAndSkipsFolders()
{
    QTemporaryDir dir;
    // Written out of order: the list is by name, last name first, whatever the folder keeps.
    int minor = 0;
    // The counter marks each file by the order of writing: b gets 1, C gets 2 and a gets 3. The
    // expected versions therefore end in 2, 1, 3 when the list runs C, b, a.
    for (const char *name : {"b.ver", "C.ver", "a.ver"})
        writeFile(dir.filePath(QString::fromLatin1(name)), longRecord("P", {1, 2, 3, ++minor}, 0.0));
    // The folder name fits the version file extension and would come first in reverse order, so a
    // list that did not skip folders would fail here.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.ver")));
    QCOMPARE(TVerList::ListFiles(dir.path()),
             (QStringList{dir.filePath("C.ver"), dir.filePath("b.ver"), dir.filePath("a.ver")}));
    TVerList list(dir.path());
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.Versions(), QStringLiteral("1.2.3.2\r\n1.2.3.1\r\n1.2.3.3\r\n"));
    QVERIFY(list.Dates().endsWith(u'\r'));
}

// A folder that cannot be found is no error: the constructor does not throw, and the joined names
// are empty too.
void tst_uVerList::missingFolderGivesEmptyList()
{
    TVerList list(QStringLiteral("/nonexistent/kiv/Data"));
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Names(), QString());
}

// The second constructor takes the wording from its caller. With the flag off the passed text is
// ignored in favour of the Russian one.
void tst_uVerList::aboutBuildSizeError_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("text");
    QTest::newRow("source text") << false << QStringLiteral("Не является файлом версии!");
    QTest::newRow("own text") << true << QStringLiteral("Own text");
}

// The message is the quoted path, a space and the text, with no constructor prefix, because it is
// meant to be shown to the user.
void tst_uVerList::aboutBuildSizeError()
{
    QFETCH(bool, own);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ver"));
    writeFile(path, QByteArray(79, 'x'));
    try {
        TVerItem item(path, own, QStringLiteral("Own text"));
        QFAIL("a record of the wrong size was read");
    } catch (const EVerListError &e) {
        QCOMPARE(e.message(), u'"' + path + QStringLiteral("\" ") + text);
    }
}

// For language 9 Beta is renamed and Alpha, which has no entry there, keeps its record name.
// Language 12 matches neither title file, so both names stay.
void tst_uVerList::titlesOfTheLanguage_data()
{
    QTest::addColumn<int>("langId");
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<QString>("beta");
    QTest::newRow("title file of the language") << 9 << "Alpha" << "Beta in English";
    QTest::newRow("no title file: names") << 12 << "Alpha" << "Beta";
}

void tst_uVerList::titlesOfTheLanguage()
{
    QFETCH(int, langId);
    QFETCH(QString, alpha);
    QFETCH(QString, beta);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data")));
    writeFile(dir.filePath(QStringLiteral("Data/a.ver")), longRecord("Alpha", {1, 0, 0, 0}, 0.0));
    // The records keep their plain names; those names are the keys that the title files use in
    // ABOUTBOX.
    writeFile(dir.filePath(QStringLiteral("Data/b.ver")), longRecord("Beta", {2, 0, 0, 0}, 0.0));
    {
        rtl::IniFile titles(dir.filePath(QStringLiteral("titles.ini")));
        titles.writeInteger(QStringLiteral("TITLE"), QStringLiteral("LangId"), 9);
        titles.writeString(QStringLiteral("ABOUTBOX"), QStringLiteral("Beta"), QStringLiteral("Beta in English"));
        // A second title file, for language 10, translates Alpha. It must not be picked up in
        // either row, so a list that merged all title files would show "Alfa".
        rtl::IniFile other(dir.filePath(QStringLiteral("other.ini")));
        other.writeInteger(QStringLiteral("TITLE"), QStringLiteral("LangId"), 10);
        other.writeString(QStringLiteral("ABOUTBOX"), QStringLiteral("Alpha"), QStringLiteral("Alfa"));
    }
    // This constructor takes no folder and works from the program folder, which is therefore
    // redirected just while the list is built. The titles checked afterwards come from what was
    // read then.
    win::setProgramFolder(dir.path());
    TVerList list(false, langId, QString());
    win::setProgramFolder(QString());
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.GetTitle(QStringLiteral("Alpha")), alpha);
    QCOMPARE(list.GetTitle(QStringLiteral("Beta")), beta);
    QTreeWidget view;
    // The old texts show that filling the view really overwrites both widgets and does not just
    // leave them alone.
    QLabel link(QStringLiteral("old link"));
    QLineEdit folder(QStringLiteral("old folder"));
    list.FillListView(&view, &link, &folder);
    QCOMPARE(view.topLevelItemCount(), 2);
    QStringList captions;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        captions.append(view.topLevelItem(i)->text(0));
    // Looks the caption up without regard to its row, so the order of the view is not fixed by
    // this test.
    QVERIFY(captions.contains(beta));
    // The first row is current but not selected. The about box relies on this difference: it
    // reacts to selection, so no product is active when it opens.
    QCOMPARE(view.currentItem(), view.topLevelItem(0));
    QVERIFY(view.selectedItems().isEmpty());
    // A row's change shows its (empty) update link and folder.
    QCOMPARE(link.text(), QString());
    QCOMPARE(folder.text(), QString());
}

QTEST_MAIN(tst_uVerList)
#include "tst_uVerList.moc"
