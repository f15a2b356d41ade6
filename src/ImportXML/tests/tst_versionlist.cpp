#include <QtTest/QtTest>

#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "xmldomdocument.h"

// Version lists are written as compact strings here: "1.00a" for a decimal
// entry with its letter, "2.50.00123.0001" for a four-part one.
namespace {

QStringList texts(const TArrVer &list)
{
    QStringList out;
    for (int i = 0; i < list.size(); ++i)
        out << VersionText(list, i) + list.at(i).Letter;
    return out;
}

TArrVer parse(const QByteArray &inner)
{
    XmlDomDocument doc;
    doc.loadBytes("<?xml version=\"1.0\"?><version>" + inner + "</version>");
    TArrVer list;
    ParseVersionList(doc.documentElement(), list);
    return list;
}

} // namespace

class tst_VersionList : public QObject
{
    Q_OBJECT

private slots:
    void parseList_data();
    void parseList();
    void refused_data();
    void refused();
    void fourPartParts_data();
    void fourPartParts();
    void displayText_data();
    void displayText();
    void matching_data();
    void matching();
    void linkedIds();
};

void tst_VersionList::parseList_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("decimal range with letter on max")
        << QByteArray("<range><min>1.00</min><max>1.05a</max></range>")
        << QStringList{"1.00a", "1.01a", "1.02a", "1.03a", "1.04a", "1.05a"};
    QTest::newRow("one decimal is padded") << QByteArray("<value>1.5</value>") << QStringList{"1.50"};
    QTest::newRow("whole number gets two zeros") << QByteArray("<value>3</value>") << QStringList{"3.00"};
    QTest::newRow("five characters stay decimal") << QByteArray("<value>1.05a</value>") << QStringList{"1.05a"};
    QTest::newRow("letter of min kept when max has none")
        << QByteArray("<range><min>2.10b</min><max>2.11</max></range>") << QStringList{"2.10b", "2.11b"};
    QTest::newRow("four-part value") << QByteArray("<value>2.5.123.1</value>") << QStringList{"2.50.00123.0001"};
    QTest::newRow("four-part range")
        << QByteArray("<range><min>1.00.0.1</min><max>1.00.0.3</max></range>")
        << QStringList{"1.00.00000.0001", "1.00.00000.0002", "1.00.00000.0003"};
    // The second part is a two-digit fraction: 1.0 to 1.1 means 00 to 10, so
    // the range spans eleven second parts, each with fourth parts 1 and 2.
    QTest::newRow("four-part range over the second part")
        << QByteArray("<range><min>1.0.0.1</min><max>1.1.0.2</max></range>")
        << [] {
               QStringList l;
               for (int p2 = 0; p2 <= 10; ++p2)
                   for (int p4 = 1; p4 <= 2; ++p4)
                       l << QStringLiteral("1.%1.00000.000%2").arg(p2, 2, 10, QLatin1Char('0')).arg(p4);
               return l;
           }();
    QTest::newRow("decimal before four-part whatever the order")
        << QByteArray("<value>2.5.123.1</value><value>1.10</value>")
        << QStringList{"1.10", "2.50.00123.0001"};
    QTest::newRow("reversed decimal range is empty")
        << QByteArray("<range><min>1.05</min><max>1.00</max></range><value>2</value>") << QStringList{"2.00"};
    QTest::newRow("reversed four-part part is empty")
        << QByteArray("<range><min>1.20.0.1</min><max>1.10.0.1</max></range><value>3.1</value>")
        << QStringList{"3.10"};
    QTest::newRow("bad part of a four-part value keeps the parts before it")
        << QByteArray("<value>7.1.x.5</value>") << QStringList{"7.10.00000.0000"};
}

void tst_VersionList::parseList()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    QCOMPARE(texts(parse(xml)), expected);
}

void tst_VersionList::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    const QString noVersion = QStringLiteral("Не указана версия приложения!");
    QTest::newRow("empty") << QByteArray("") << noVersion;
    QTest::newRow("blank only") << QByteArray("\n   ") << noVersion;
    QTest::newRow("foreign child") << QByteArray("<value>1.00</value><item>1</item>") << noVersion;
    QTest::newRow("bad decimal") << QByteArray("<value>1.x5</value>") << QString();
    QTest::newRow("bad four-part range") << QByteArray("<range><min>1.00.0.x</min><max>1.00.0.2</max></range>")
                                         << QString();
}

void tst_VersionList::refused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        parse(xml);
        QFAIL("the list was accepted");
    } catch (const EImportFailure &e) {
        if (!message.isEmpty())
            QCOMPARE(e.text(), message);
    }
}

void tst_VersionList::fourPartParts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("parts");
    QTest::newRow("short second part") << "2.5.123.1" << QList<int>{2, 50, 123, 1};
    QTest::newRow("two-digit second part") << "2.05.123.1" << QList<int>{2, 5, 123, 1};
    QTest::newRow("fourth holds the rest") << "4.10.3.17" << QList<int>{4, 10, 3, 17};
}

void tst_VersionList::fourPartParts()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, parts);
    int p[4];
    ParseFourPartVersion(text, p[0], p[1], p[2], p[3]);
    QCOMPARE((QList<int>{p[0], p[1], p[2], p[3]}), parts);
}

void tst_VersionList::displayText_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("shown");
    QTest::newRow("decimal unpadded with letter") << QByteArray("<value>1.50a</value>") << "1.5a";
    QTest::newRow("whole") << QByteArray("<value>2</value>") << "2";
    QTest::newRow("four-part as stored") << QByteArray("<value>2.5.123.1</value>") << "2.50.00123.0001";
}

void tst_VersionList::displayText()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, shown);
    QCOMPARE(VersionDisplayText(parse(xml).first()), shown);
}

void tst_VersionList::matching_data()
{
    QTest::addColumn<QByteArray>("imported");
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one of two")
        << QByteArray("<value>1.00</value><value>1.01</value>") << QByteArray("<value>1.01</value>")
        << QList<int>{101};
    QTest::newRow("letter must match")
        << QByteArray("<value>1.00a</value>") << QByteArray("<value>1.00</value><value>1.00a</value>")
        << QList<int>{-1, 100};
    QTest::newRow("written differently, same number")
        << QByteArray("<value>1.5</value>") << QByteArray("<value>1.50</value>") << QList<int>{100};
    QTest::newRow("not imported")
        << QByteArray("<value>1.00</value>") << QByteArray("<value>2.00</value>") << QList<int>{-1};
    QTest::newRow("four-part compares all parts")
        << QByteArray("<value>1.00.0.1</value><value>1.00.0.2</value>") << QByteArray("<value>1.00.0.2</value>")
        << QList<int>{101};
    QTest::newRow("decimal never matches four-part")
        << QByteArray("<value>1.00.0.1</value>") << QByteArray("<value>1.00</value>") << QList<int>{-1};
}

void tst_VersionList::matching()
{
    QFETCH(QByteArray, imported);
    QFETCH(QByteArray, nested);
    QFETCH(QList<int>, ids);
    TArrVer imp = parse(imported);
    for (int i = 0; i < imp.size(); ++i)
        imp[i].Id = 100 + i;
    TArrVer list = parse(nested);
    MatchVersions(list, imp);
    QList<int> got;
    for (const auto &e : list)
        got << e.Id;
    QCOMPARE(got, ids);
}

void tst_VersionList::linkedIds()
{
    TArrVer imp = parse("<value>1.00</value><value>1.01</value>");
    imp[0].Id = 7;
    imp[1].Id = 8;
    TArrVer none = parse("<value>3.00</value>");
    MatchVersions(none, imp);
    QCOMPARE(LinkedVersionIds(nullptr, imp), (QList<int>{7, 8}));
    QVERIFY(LinkedVersionIds(&none, imp).isEmpty());
}

QTEST_GUILESS_MAIN(tst_VersionList)
#include "tst_versionlist.moc"
