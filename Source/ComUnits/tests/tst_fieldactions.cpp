#include "uFieldActions.h"

#include <QtTest/QtTest>

Q_DECLARE_METATYPE(TFieldActions)

class tst_FieldActions : public QObject
{
    Q_OBJECT

private slots:
    void toWord_data();
    void toWord();
    void fromWord_data();
    void fromWord();
    void roundTrip_data();
    void roundTrip();
};

using A = TFieldAction;

void tst_FieldActions::toWord_data()
{
    QTest::addColumn<TFieldActions>("actions");
    QTest::addColumn<int>("word");
    QTest::newRow("empty") << TFieldActions() << 0;
    QTest::newRow("filter") << TFieldActions(A::faSqlFiltered) << 249;
    QTest::newRow("sort") << TFieldActions(A::faSorted) << 250;
    QTest::newRow("search") << TFieldActions(A::faSearhed) << 252;
    QTest::newRow("filter and sort") << (A::faSqlFiltered | A::faSorted) << 251;
    QTest::newRow("filter and search") << (A::faSqlFiltered | A::faSearhed) << 253;
    QTest::newRow("sort and search") << (A::faSorted | A::faSearhed) << 254;
    QTest::newRow("all three") << (A::faSqlFiltered | A::faSorted | A::faSearhed) << 255;
    QTest::newRow("none wins") << (A::faNone | A::faSorted) << 0;
}

void tst_FieldActions::toWord()
{
    QFETCH(TFieldActions, actions);
    QFETCH(int, word);
    QCOMPARE(int(FieldActionsToWord(actions)), word);
}

void tst_FieldActions::fromWord_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<TFieldActions>("actions");
    QTest::newRow("255") << 255 << (A::faSqlFiltered | A::faSorted | A::faSearhed);
    QTest::newRow("251") << 251 << (A::faSqlFiltered | A::faSorted);
    QTest::newRow("252") << 252 << TFieldActions(A::faSearhed);
    QTest::newRow("249") << 249 << TFieldActions(A::faSqlFiltered);
    QTest::newRow("0") << 0 << TFieldActions();
    QTest::newRow("248 is no action") << 248 << TFieldActions();
    QTest::newRow("a plain tag 1") << 1 << TFieldActions();
}

void tst_FieldActions::fromWord()
{
    QFETCH(int, word);
    QFETCH(TFieldActions, actions);
    QCOMPARE(WordToFieldActions(quint16(word)), actions);
}

void tst_FieldActions::roundTrip_data()
{
    QTest::addColumn<TFieldActions>("actions");
    // Every set without faNone.
    for (int bits = 0; bits < 8; ++bits) {
        TFieldActions set;
        if (bits & 1)
            set |= A::faSqlFiltered;
        if (bits & 2)
            set |= A::faSorted;
        if (bits & 4)
            set |= A::faSearhed;
        QTest::addRow("set %d", bits) << set;
    }
}

void tst_FieldActions::roundTrip()
{
    QFETCH(TFieldActions, actions);
    QCOMPARE(WordToFieldActions(FieldActionsToWord(actions)), actions);
}

QTEST_GUILESS_MAIN(tst_FieldActions)
#include "tst_fieldactions.moc"
