/*
 * Checks the functions that read and write form, column, toggle and combo box settings in
 * UserSaves.ini. Values are written through one function and read back through its partner, or
 * compared with the raw text of the file, which fixes the key names and the format. Each test
 * starts in an empty temporary program folder, so a value that was not written in the same test
 * comes from a default.
 */
#include "uKivLoadSavesIni.h"

#include "support/programfolder.h"

#include "inifile.h"
#include "uComExceptions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

class tst_KivLoadSavesIni : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<TemporaryProgramFolder>(); }
    void cleanup() { m_dir.reset(); }

    void fileBesideProgram();
    void defaultsWhenAbsent();
    void roundTrip();
    void sectionsPerUserAndComponent();
    void columnsOrder_data();
    void columnsOrder();
    void badOrderPositionRaises();
    void fieldsOrder();
    void unwritableFileRaises();

private:
    std::unique_ptr<TemporaryProgramFolder> m_dir;
};

void tst_KivLoadSavesIni::fileBesideProgram()
{
    QCOMPARE(UserSavesFileName(), m_dir->filePath(QStringLiteral("UserSaves.ini")));
    // The path exists as a name before the file does; the first write creates it.
    WriteFormLeft(QStringLiteral("U.TFormAccess"), 5);
    QVERIFY(QFile::exists(UserSavesFileName()));
}

void tst_KivLoadSavesIni::defaultsWhenAbsent()
{
    const QString s = QStringLiteral("U.TForm");
    // The five geometry readers return the caller's fallback. The numbers differ so that a reader
    // using another one's value would be noticed.
    QCOMPARE(ReadFormLeft(s, 11), 11);
    QCOMPARE(ReadFormTop(s, 12), 12);
    QCOMPARE(ReadFormWidth(s, 13), 13);
    QCOMPARE(ReadFormHeight(s, 14), 14);
    QCOMPARE(ReadTreeWidth(s, 15), 15);
    QCOMPARE(ReadFormAlign(s), false);
    // These readers take no fallback and have built-in defaults: columns are visible, toggles are
    // on, the width is 10 and the combo index is 0.
    QCOMPARE(ReadColumnVisible(s, QStringLiteral("grid"), QStringLiteral("3")), true);
    QCOMPARE(ReadColumnWidth(s, QStringLiteral("grid"), QStringLiteral("3")), 10);
    QCOMPARE(ReadToggleCheck(s, QStringLiteral("btn")), true);
    QCOMPARE(ReadComboIndex(s, QStringLiteral("cmb")), 0);
}

void tst_KivLoadSavesIni::roundTrip()
{
    const QString s = QStringLiteral("U.TForm");
    WriteFormLeft(s, 1);
    WriteFormTop(s, 2);
    WriteFormWidth(s, 3);
    WriteFormHeight(s, 4);
    WriteTreeWidth(s, 5);
    WriteFormAlign(s, true);
    // false is written here and for the toggle because true is the default: reading back true
    // would not prove that anything was stored.
    WriteColumnVisible(s, QStringLiteral("grid"), QStringLiteral("7"), false);
    WriteColumnWidth(s, QStringLiteral("grid"), QStringLiteral("7"), 120);
    WriteToggleCheck(s, QStringLiteral("btn"), false);
    WriteComboIndex(s, QStringLiteral("cmb"), 2);
    WriteSplitLen(s, QStringLiteral("pnl"), 300);
    // The fallback 0 differs from the values written, so a missed entry would show.
    QCOMPARE(ReadFormLeft(s, 0), 1);
    QCOMPARE(ReadFormTop(s, 0), 2);
    QCOMPARE(ReadFormWidth(s, 0), 3);
    QCOMPARE(ReadFormHeight(s, 0), 4);
    QCOMPARE(ReadTreeWidth(s, 0), 5);
    QCOMPARE(ReadFormAlign(s), true);
    QCOMPARE(ReadColumnVisible(s, QStringLiteral("grid"), QStringLiteral("7")), false);
    QCOMPARE(ReadColumnWidth(s, QStringLiteral("grid"), QStringLiteral("7")), 120);
    QCOMPARE(ReadToggleCheck(s, QStringLiteral("btn")), false);
    QCOMPARE(ReadComboIndex(s, QStringLiteral("cmb")), 2);

    // The file keeps the system's keys and Booleans as 1 and 0.
    const rtl::IniFile ini(UserSavesFileName());
    QCOMPARE(ini.readString(s, QStringLiteral("FORMALIGN"), {}), QStringLiteral("1"));
    QCOMPARE(ini.readString(s + QStringLiteral(".grid"), QStringLiteral("VISIBLE_7"), {}), QStringLiteral("0"));
    QCOMPARE(ini.readString(s + QStringLiteral(".pnl"), QStringLiteral("SPLITLEN"), {}), QStringLiteral("300"));
    QCOMPARE(ini.readString(s + QStringLiteral(".cmb"), QStringLiteral("INDEX"), {}), QStringLiteral("2"));
}

// Column "1" is stored three times, for two users and for two grids of one user. None of the
// writes may overwrite another.
void tst_KivLoadSavesIni::sectionsPerUserAndComponent()
{
    WriteColumnWidth(QStringLiteral("ALICE.TForm"), QStringLiteral("grid"), QStringLiteral("1"), 50);
    WriteColumnWidth(QStringLiteral("BOB.TForm"), QStringLiteral("grid"), QStringLiteral("1"), 70);
    WriteColumnWidth(QStringLiteral("BOB.TForm"), QStringLiteral("grid2"), QStringLiteral("1"), 90);
    QCOMPARE(ReadColumnWidth(QStringLiteral("ALICE.TForm"), QStringLiteral("grid"), QStringLiteral("1")), 50);
    QCOMPARE(ReadColumnWidth(QStringLiteral("BOB.TForm"), QStringLiteral("grid"), QStringLiteral("1")), 70);
    QCOMPARE(ReadColumnWidth(QStringLiteral("BOB.TForm"), QStringLiteral("grid2"), QStringLiteral("1")), 90);
}

void tst_KivLoadSavesIni::columnsOrder_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("ids");
    // Entries come back in text order of their keys, and "ORDER_10" sorts before "ORDER_2" because
    // '1' precedes '2', hence positions 10, 2. The VISIBLE_7 key is not an order entry and is
    // skipped.
    QTest::newRow("text order of keys") << QStringList{"ORDER_2=5", "VISIBLE_7=1", "ORDER_10=3"}
                                        << QList<int>{10, 2} << QList<int>{3, 5};
    // With equal digit counts, text order and numeric order agree, whatever the order of lines in
    // the file.
    QTest::newRow("padded keys sort by position")
        << QStringList{"ORDER_02=9", "ORDER_00=4", "ORDER_01=6"} << QList<int>{0, 1, 2} << QList<int>{4, 6, 9};
    QTest::newRow("bad value reads -1") << QStringList{"ORDER_0=abc"} << QList<int>{0} << QList<int>{-1};
    // The lower-case key is passed over, leaving the one entry with the exact prefix.
    QTest::newRow("case of prefix matters") << QStringList{"order_1=3", "ORDER_0=1"} << QList<int>{0}
                                            << QList<int>{1};
    QTest::newRow("empty section") << QStringList{} << QList<int>{} << QList<int>{};
}

void tst_KivLoadSavesIni::columnsOrder()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, ids);
    QFile f(UserSavesFileName());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as raw text rather than through the Write functions, so the line order, the padding
    // and the bad value reach the reader as given.
    f.write("[U.TForm.grid]\r\n" + lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    f.close();
    // Starts with a leftover entry that the reader must discard: for the empty section the size
    // has to become 0, not stay 1.
    TArrColumns arr{{99, 99}};
    ReadColumnsOrder(QStringLiteral("U.TForm"), QStringLiteral("grid"), arr);
    QCOMPARE(arr.size(), positions.size());
    for (int i = 0; i < arr.size(); ++i) {
        QCOMPARE(arr.at(i).Position, positions.at(i));
        QCOMPARE(arr.at(i).ColumnId, ids.at(i));
    }
}

void tst_KivLoadSavesIni::badOrderPositionRaises()
{
    // A key suffix that is not a number raises an error, unlike a value that is not a number,
    // which reads as -1.
    WriteColumnOrder(QStringLiteral("U.TForm"), QStringLiteral("grid"), QStringLiteral("x1"), 3);
    TArrColumns arr;
    QVERIFY_THROWS_EXCEPTION(EConvertError, ReadColumnsOrder(QStringLiteral("U.TForm"), QStringLiteral("grid"), arr));
}

void tst_KivLoadSavesIni::fieldsOrder()
{
    const QString s = QStringLiteral("U.TForm");
    // Written in reverse so that the order of reading cannot come from the order of writing.
    WriteFieldOrder(s, QStringLiteral("qList"), QStringLiteral("1"), QStringLiteral("NAME"));
    WriteFieldOrder(s, QStringLiteral("qList"), QStringLiteral("0"), QStringLiteral("ID"));
    // Adds a WIDTH key to the same section, which must not turn up among the two order entries.
    WriteColumnWidth(s, QStringLiteral("qList"), QStringLiteral("NAME"), 40);
    TArrColumnsGrd arr;
    ReadFieldsOrder(s, QStringLiteral("qList"), arr);
    QCOMPARE(arr.size(), 2);
    QCOMPARE(arr.at(0).Position, 0);
    QCOMPARE(arr.at(0).FieldName, QStringLiteral("ID"));
    QCOMPARE(arr.at(1).Position, 1);
    QCOMPARE(arr.at(1).FieldName, QStringLiteral("NAME"));
}

void tst_KivLoadSavesIni::unwritableFileRaises()
{
    // The layout file's place is taken by a folder, so no write can reach it.
    QVERIFY(QDir().mkpath(UserSavesFileName()));
    QVERIFY_THROWS_EXCEPTION(Exception, WriteFormLeft(QStringLiteral("U.TForm"), 1));
}

// No widgets are created here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_KivLoadSavesIni)
#include "tst_kivloadsavesini.moc"
