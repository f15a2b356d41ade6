#include <QtTest/QtTest>

#include "crc32.h"
#include "textcodec.h"

class tst_TextCodec : public QObject
{
    Q_OBJECT

private slots:
    void cp1251_data();
    void cp1251();
    void cp866();
    void console_data();
    void console();
    void crc_data();
    void crc();
    void crcOfDevice();
};

void tst_TextCodec::cp1251_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("abc 123") << QByteArray("abc 123");
    QTest::newRow("cyrillic") << QStringLiteral("Терминалы") << QByteArray("\xD2\xE5\xF0\xEC\xE8\xED\xE0\xEB\xFB");
    QTest::newRow("yo and numero") << QStringLiteral("Ёё№") << QByteArray("\xA8\xB8\xB9");
    QTest::newRow("unmappable") << QStringLiteral("a€b中c") << QByteArray("a\x88" "b?c");
    QTest::newRow("surrogate pair") << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QByteArray("x?y");
}

void tst_TextCodec::cp1251()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(rtl::toCp1251(text), bytes);
    if (!bytes.contains('?'))
        QCOMPARE(rtl::fromCp1251(bytes), text);
}

void tst_TextCodec::cp866()
{
    QCOMPARE(rtl::toCp866(u"Привет"), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2"));
    QCOMPARE(rtl::fromCp866("\x8F\xE0\xA8\xA2\xA5\xE2"), QStringLiteral("Привет"));
}

void tst_TextCodec::console_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("File 1.txt") << QByteArray("File 1.txt");
    QTest::newRow("russian letters") << QStringLiteral("Привет Ёё") << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2 \xF0\xF1");
    QTest::newRow("signs cp866 has") << QStringLiteral("№°\u00A0") << QByteArray("\xFC\xF8\xFF");
    QTest::newRow("quotes and dashes") << QStringLiteral("«a» “b” – — …") << QByteArray("\"a\" \"b\" - - .");
    QTest::newRow("look-alike letters") << QStringLiteral("ІіЅЈҐґ") << QByteArray("IiSJ\x83\xA3");
    QTest::newRow("no stand-in") << QStringLiteral("€§Љ") << QByteArray("___");
    QTest::newRow("not in windows-1251") << QStringLiteral("中") << QByteArray("?");
}

void tst_TextCodec::console()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(rtl::toConsole(text), bytes);
    QCOMPARE(rtl::cp1251ToConsole(rtl::toCp1251(text)), bytes);
}

void tst_TextCodec::crc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("00000000");
    QTest::newRow("check value") << QByteArray("123456789") << QStringLiteral("CBF43926");
    QTest::newRow("leading zero") << QByteArray("a") << QStringLiteral("E8B7BE43");
}

void tst_TextCodec::crc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(rtl::Crc32::textOf(bytes), text);
    rtl::Crc32 split;
    split.update(bytes.left(3));
    split.update(bytes.mid(3));
    QCOMPARE(split.text(), text);
}

void tst_TextCodec::crcOfDevice()
{
    QByteArray big(3 * 1024 * 1024 + 17, 'x');
    QBuffer buffer(&big);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    quint32 crc = 0;
    qint64 size = 0;
    QVERIFY(rtl::Crc32::ofDevice(buffer, &crc, &size));
    QCOMPARE(size, big.size());
    QCOMPARE(crc, rtl::Crc32::of(big));
}

QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_textcodec.moc"
