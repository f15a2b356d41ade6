#include <QtTest/QtTest>

#include "textcase.h"

class tst_TextCase : public QObject
{
    Q_OBJECT

private slots:
    void changeCase_data();
    void changeCase();
    void asciiCase_data();
    void asciiCase();
    void compareText_data();
    void compareText();
    void trim_data();
    void trim();
};

void tst_TextCase::changeCase_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::newRow("latin") << "abc xyz" << "ABC XYZ";
    QTest::newRow("cyrillic") << "привет, мир" << "ПРИВЕТ, МИР";
    QTest::newRow("yo") << "ёлка" << "ЁЛКА";
    QTest::newRow("ukrainian and belarusian letters") << "їєіґў" << "ЇЄІҐЎ";
    QTest::newRow("digits and signs unchanged") << "№1-2_3!" << "№1-2_3!";
    QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U00010428x") << QString::fromUcs4(U"\U00010400X");
}

void tst_TextCase::changeCase()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QCOMPARE(rtl::ansiUpperCase(lower), upper);
    QCOMPARE(rtl::ansiLowerCase(upper), lower);
}

void tst_TextCase::asciiCase_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("mixed");
    QTest::newRow("latin") << "kiv_orderby" << "KIV_ORDERBY" << "Kiv_OrderBy";
    QTest::newRow("cyrillic unchanged") << "схема_orderby" << "схема_ORDERBY" << "схема_OrderBy";
    QTest::newRow("accented latin unchanged") << "éa" << "éA" << "éa";
}

void tst_TextCase::asciiCase()
{
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, mixed);
    QCOMPARE(rtl::upperCase(mixed), upper);
    QCOMPARE(rtl::lowerCase(mixed), lower);
}

void tst_TextCase::compareText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("same ignoring case") << "Терминал" << "ТЕРМИНАЛ" << 0;
    QTest::newRow("latin ignoring case") << "abc" << "ABC" << 0;
    QTest::newRow("yo ignoring case") << "ёж" << "ЁЖ" << 0;
    QTest::newRow("yo after ye") << "ё" << "Е" << 1;
    QTest::newRow("yo before zhe") << "Ё" << "ж" << -1;
    QTest::newRow("alphabetical") << "а" << "Б" << -1;
    QTest::newRow("latin before cyrillic") << "Z" << "а" << -1;
    QTest::newRow("prefix first") << "ab" << "ABC" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    QTest::newRow("sharp s keeps its place") << "straße" << "STRASSE" << 1;
}

void tst_TextCase::compareText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    auto signOf = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(signOf(rtl::ansiCompareText(a, b)), sign);
    QCOMPARE(signOf(rtl::ansiCompareText(b, a)), -sign);
    QCOMPARE(rtl::ansiSameText(a, b), sign == 0);
}

void tst_TextCase::trim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and line breaks") << " \t a b \r\n" << "a b";
    QTest::newRow("control characters") << QString::fromLatin1("\x01x\x1f") << "x";
    QTest::newRow("no-break space kept") << "\u00A0x\u00A0" << "\u00A0x\u00A0";
    QTest::newRow("all blank") << " \t " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("inner blanks kept") << "a  b" << "a  b";
}

void tst_TextCase::trim()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(rtl::trimDelphi(text), expected);
}

QTEST_GUILESS_MAIN(tst_TextCase)
#include "tst_textcase.moc"
