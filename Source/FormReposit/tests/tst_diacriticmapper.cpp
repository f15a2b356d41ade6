#include "uDiacriticMapper.h"

#include "uComExceptions.h"

#include <QtTest/QTest>

namespace {

// Writes the display's escape sequence for an accent code.
QString esc(const char *hex)
{
    return QStringLiteral("\\\\x") + QLatin1String(hex);
}

} // namespace

class tst_DiacriticMapper : public QObject
{
    Q_OBJECT

private slots:
    void mapString_data();
    void mapString();
    void localeTables_data();
    void localeTables();
    void unsupportedLocale_data();
    void unsupportedLocale();
    void emptyMapperCopies();
};

void tst_DiacriticMapper::mapString_data()
{
    QTest::addColumn<int>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("expected");
    const QString eAcute = QStringLiteral("e") + esc("B0");
    QTest::newRow("accents mapped") << 1033 << QStringLiteral("Été") << 20
                                    << QStringLiteral("E") + esc("B0") + QStringLiteral("t") + eAcute;
    QTest::newRow("replacement too long ends") << 1033 << QStringLiteral("xÁy") << 5 << QStringLiteral("x");
    QTest::newRow("exact fit appended and ends") << 1033 << QStringLiteral("xÁy") << 7
                                                 << QStringLiteral("xA") + esc("B0");
    QTest::newRow("unmapped never cut") << 1033 << QStringLiteral("plain text longer than limit") << 3
                                        << QStringLiteral("plain text longer than limit");
    QTest::newRow("grave has three sequences") << 1033 << QStringLiteral("à") << 20
                                               << QStringLiteral("a") + esc("F0") + esc("B0") + esc("F0");
    QTest::newRow("y with diaeresis") << 1033 << QStringLiteral("ÿ") << 20 << QStringLiteral("y") + esc("B6");
    QTest::newRow("Czech caron") << 1029 << QStringLiteral("ščř") << 30
                                 << QStringLiteral("s") + esc("BA") + QStringLiteral("c") + esc("BA")
                                        + QStringLiteral("r") + esc("BA");
    QTest::newRow("Polish ogonek and stroke") << 1045 << QStringLiteral("ąŁ") << 30
                                              << QStringLiteral("a") + esc("C0") + QStringLiteral("L") + esc("D0");
    QTest::newRow("Russian yo") << 1049 << QStringLiteral("ёЁж") << 30
                                << QStringLiteral("e") + esc("B6") + QStringLiteral("E") + esc("B6")
                                       + QStringLiteral("ж");
    QTest::newRow("Ukrainian ghe without sequence") << 1058 << QStringLiteral("ґ") << 30 << QStringLiteral("г");
    QTest::newRow("Kazakh letters") << 1087 << QStringLiteral("\u0402\u0452") << 30
                                    << QStringLiteral("Y") + esc("C2") + esc("D3") + QStringLiteral("v") + esc("C2") + esc("D3");
}

void tst_DiacriticMapper::mapString()
{
    QFETCH(int, locale);
    QFETCH(QString, text);
    QFETCH(int, maxLen);
    QFETCH(QString, expected);
    TDiacriticMapper mapper;
    mapper.LoadTable(locale);
    QString result = QStringLiteral("stale");
    mapper.MapString(text, maxLen, result);
    QCOMPARE(result, expected);
}

void tst_DiacriticMapper::localeTables_data()
{
    QTest::addColumn<int>("locale");
    QTest::addColumn<int>("rows");
    QTest::newRow("English US") << 1033 << 48;
    QTest::newRow("English, last country") << 1033 + 17 * 1024 << 48;
    QTest::newRow("Spanish, last country") << 1034 + 21 * 1024 << 48;
    QTest::newRow("French, last country") << 1036 + 14 * 1024 << 48;
    QTest::newRow("French North Africa") << 58380 << 48;
    QTest::newRow("Czech") << 1029 << 67;
    QTest::newRow("Russian") << 1049 << 15;
    QTest::newRow("Belarusian") << 1059 << 15;
    QTest::newRow("Mongolian") << 1104 << 20;
}

void tst_DiacriticMapper::localeTables()
{
    QFETCH(int, locale);
    QFETCH(int, rows);
    TDiacriticMapper mapper;
    mapper.LoadTable(locale);
    QCOMPARE(mapper.count(), rows);
}

void tst_DiacriticMapper::unsupportedLocale_data()
{
    QTest::addColumn<int>("locale");
    QTest::newRow("German") << 1031;
    QTest::newRow("English past its countries") << 1033 + 18 * 1024;
    QTest::newRow("French past its countries") << 1036 + 15 * 1024;
    QTest::newRow("none") << 0;
}

void tst_DiacriticMapper::unsupportedLocale()
{
    QFETCH(int, locale);
    TDiacriticMapper mapper;
    try {
        mapper.LoadTable(locale);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("Unsupported locale settings"));
    }
}

void tst_DiacriticMapper::emptyMapperCopies()
{
    TDiacriticMapper mapper;
    QString result;
    mapper.MapString(QStringLiteral("Été"), 1, result);
    QCOMPARE(result, QStringLiteral("Été"));
}

QTEST_GUILESS_MAIN(tst_DiacriticMapper)
#include "tst_diacriticmapper.moc"
