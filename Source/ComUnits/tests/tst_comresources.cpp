#include "uComColors.h"
#include "uComRepResources.h"
#include "uComResources.h"
#include "uKivConstants.h"

#include <QtTest/QtTest>

class tst_ComResources : public QObject
{
    Q_OBJECT

private slots:
    void columnList_data();
    void columnList();
    void valuesSigns_data();
    void valuesSigns();
    void findByName_data();
    void findByName();
    void writeThroughName();
    void baseTypes_data();
    void baseTypes();
    void lightenColor_data();
    void lightenColor();
};

void tst_ComResources::columnList_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QStringLiteral("Столбцы ");
    QTest::newRow("one") << QStringList{QStringLiteral("Дата")} << QStringLiteral("Столбцы \"Дата\"");
    QTest::newRow("two") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                         << QStringLiteral("Столбцы \"A\", \"B\"");
}

void tst_ComResources::columnList()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    QCOMPARE(repGetCaptionColumnList(names), expected);
    // The shared variable keeps its quoted placeholder for the next caller.
    QCOMPARE(rrstr_fmt_Columns, QStringLiteral("Столбцы \"%s\""));
}

void tst_ComResources::valuesSigns_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("minus");
    QTest::addColumn<QString>("expected");
    QTest::newRow("minus only, no names")
        << QStringList() << QString() << QStringLiteral("расход")
        << QStringLiteral("Знаки величин : \"-\" - расход");
    QTest::newRow("plus only") << QStringList{QStringLiteral("Сумма")} << QStringLiteral("приход") << QString()
                               << QStringLiteral("Знаки величин \"Сумма\": \"+\" - приход");
    QTest::newRow("both") << QStringList{QStringLiteral("A"), QStringLiteral("B")} << QStringLiteral("p")
                          << QStringLiteral("m")
                          << QStringLiteral("Знаки величин \"A\", \"B\": \"+\" - p; \"-\" - m");
    QTest::newRow("neither") << QStringList{QStringLiteral("A")} << QString() << QString()
                             << QStringLiteral("Знаки величин \"A\": ");
}

void tst_ComResources::valuesSigns()
{
    QFETCH(QStringList, names);
    QFETCH(QString, plus);
    QFETCH(QString, minus);
    QFETCH(QString, expected);
    QCOMPARE(repGetSymbolValuesSigns(names, plus, minus), expected);
}

void tst_ComResources::findByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("general") << QStringLiteral("rstrConfirmation") << QStringLiteral("Подтверждение");
    QTest::newRow("any case") << QStringLiteral("RSTR_MSG_EXECUTIONISABORT") << QStringLiteral("Выполнение прервано");
    QTest::newRow("report") << QStringLiteral("rrstrMonth12") << QStringLiteral("Декабрь");
    QTest::newRow("latin c until translated") << QStringLiteral("rrstr_fmt_Period") << QStringLiteral("c %s по %s");
    QTest::newRow("empty namesake in the general unit") << QStringLiteral("rrstrOKPO") << QString();
}

void tst_ComResources::findByName()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QString *value = findResourceString(name);
    QVERIFY2(value, qPrintable(name));
    QCOMPARE(*value, text);
}

void tst_ComResources::writeThroughName()
{
    QVERIFY(!findResourceString(u"rstrNoSuchText"));
    QString *value = findResourceString(u"rstrError");
    QVERIFY(value);
    const QString saved = *value;
    *value = QStringLiteral("Error");
    QCOMPARE(rstrError, QStringLiteral("Error"));
    rstrError = saved;
    QCOMPARE(*findResourceString(u"rstrError"), saved);
}

void tst_ComResources::baseTypes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << QStringLiteral("UnDef");
    QTest::newRow("3") << 3 << QStringLiteral("Str");
    QTest::newRow("6") << 6 << QStringLiteral("Null");
}

void tst_ComResources::baseTypes()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    const TBaseTypeRec *type = findBaseType(code);
    QVERIFY(type);
    QCOMPARE(type->Name, name);
    QVERIFY(!findBaseType(7));
}

void tst_ComResources::lightenColor_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("changes");
    QTest::newRow("no rounds") << uint(0x00336699) << 0 << false;
    QTest::newRow("negative rounds") << uint(0x00336699) << -2 << false;
    QTest::newRow("white stays") << uint(0x00FFFFFF) << 3 << false;
    QTest::newRow("light grey stays") << uint(0x00F0F0F0) << 1 << false;
    QTest::newRow("dark blue lightens") << uint(0x00800000) << 1 << true;
}

void tst_ComResources::lightenColor()
{
    QFETCH(uint, color);
    QFETCH(int, times);
    QFETCH(bool, changes);
    const TColor result = LightenColor(color, times);
    QCOMPARE(result != color, changes);
    if (changes) {
        // Lighter in every channel that was not already at its brightest.
        const auto sum = [](TColor c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
        QVERIFY(sum(result) > sum(color));
        QVERIFY(LightenColor(color, 2) != result);
    }
}

QTEST_GUILESS_MAIN(tst_ComResources)
#include "tst_comresources.moc"
