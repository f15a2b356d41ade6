#include <QtTest/QtTest>

#include "commatext.h"

class tst_CommaText : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void otherDelimiter();
};

void tst_CommaText::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("commas") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("blank separates") << "a b" << QStringList{"a", "b"};
    QTest::newRow("comma and blank are one separator") << "a, b" << QStringList{"a", "b"};
    QTest::newRow("saved sort order") << "ID, NAME DESC" << QStringList{"ID", "NAME", "DESC"};
    QTest::newRow("tabs and line breaks separate") << "a\tb\r\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("quoted blank") << "\"a b\",c" << QStringList{"a b", "c"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
    QTest::newRow("empty between commas") << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("comma at end") << "a," << QStringList{"a", ""};
    QTest::newRow("comma at start") << ",a" << QStringList{"", "a"};
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("blanks only") << "   " << QStringList{};
    QTest::newRow("two quotes") << "\"\"" << QStringList{""};
    QTest::newRow("unterminated quote") << "\"open end" << QStringList{"open end"};
    QTest::newRow("text after quotes is an item") << "\"ab\"cd" << QStringList{"ab", "cd"};
    QTest::newRow("no-break space is no blank") << "a\u00A0b" << QStringList{"a\u00A0b"};
    QTest::newRow("cyrillic") << "Ёлка,\"Ель ель\"" << QStringList{"Ёлка", "Ель ель"};
}

void tst_CommaText::read()
{
    QFETCH(QString, text);
    QFETCH(QStringList, list);
    QCOMPARE(rtl::commaTextToList(text), list);
}

void tst_CommaText::write_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringList{"a", "b"} << "a,b";
    QTest::newRow("blank quoted") << QStringList{"a b", "c"} << "\"a b\",c";
    QTest::newRow("comma quoted") << QStringList{"a,b"} << "\"a,b\"";
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    QTest::newRow("control character quoted") << QStringList{"tab\there"} << "\"tab\there\"";
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
    QTest::newRow("empty item among others") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("two empty items") << QStringList{"", ""} << ",";
    QTest::newRow("empty list") << QStringList{} << "";
    QTest::newRow("ids") << QStringList{"1", "2.5", "10"} << "1,2.5,10";
}

// What is written reads back as the same list.
void tst_CommaText::write()
{
    QFETCH(QStringList, list);
    QFETCH(QString, text);
    QCOMPARE(rtl::listToCommaText(list), text);
    QCOMPARE(rtl::commaTextToList(text), list);
}

void tst_CommaText::otherDelimiter()
{
    const QStringList list{"a;b", "c,d", "it's"};
    const QString text = rtl::delimitedText(list, u';', u'\'');
    QCOMPARE(text, QStringLiteral("'a;b';c,d;'it''s'"));
    QCOMPARE(rtl::delimitedTextToList(text, u';', u'\''), list);
}

QTEST_GUILESS_MAIN(tst_CommaText)
#include "tst_commatext.moc"
