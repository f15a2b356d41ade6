// Reading SQL text and filter expressions, and the canonical text of values.

#include "error.h"
#include "field.h"
#include "filterexpr_p.h"
#include "sqltext_p.h"

#include <QtTest/QTest>

using namespace db;

class tst_SqlText : public QObject
{
    Q_OBJECT

private slots:
    void positional_data();
    void positional();
    void split_data();
    void split();
    void macroValue_data();
    void macroValue();
    void expandMacros();
    void trailingOrderBy_data();
    void trailingOrderBy();
    void filterEvaluate_data();
    void filterEvaluate();
    void filterEvaluateRow_data();
    void filterEvaluateRow();
    void filterErrors_data();
    void filterErrors();
    void filterSql();
    void canonical_data();
    void canonical();
};

void tst_SqlText::positional_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << "SELECT * FROM T WHERE ID = :id" << "SELECT * FROM T WHERE ID = ?" << QStringList{"ID"};
    QTest::newRow("repeated") << "WHERE A = :x OR B = :X" << "WHERE A = ? OR B = ?" << QStringList{"X", "X"};
    QTest::newRow("in quotes") << "SELECT ':no' FROM T WHERE A = :yes" << "SELECT ':no' FROM T WHERE A = ?" << QStringList{"YES"};
    QTest::newRow("cast") << "SELECT A::text FROM T" << "SELECT A::text FROM T" << QStringList{};
    QTest::newRow("comment") << "SELECT 1 -- :no\nFROM T /* :no */ WHERE A=:P_1" << "SELECT 1 -- :no\nFROM T /* :no */ WHERE A=?" << QStringList{"P_1"};
    QTest::newRow("dollar quote") << "DO $$ BEGIN :x; END $$" << "DO $$ BEGIN :x; END $$" << QStringList{};
}

void tst_SqlText::positional()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const auto p = sqltext::toPositional(sql);
    QCOMPARE(p.text, text);
    QCOMPARE(p.names, names);
}

void tst_SqlText::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two") << "CREATE TABLE A (X INT);\nINSERT INTO A VALUES (1);" << QStringList{"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"};
    QTest::newRow("semicolon in text") << "INSERT INTO A VALUES ('a;b'); SELECT 1" << QStringList{"INSERT INTO A VALUES ('a;b')", "SELECT 1"};
    QTest::newRow("comments only") << "-- nothing;\n/* here; */" << QStringList{};
    QTest::newRow("slash line") << "BEGIN X; Y; END;\n/\nSELECT 2" << QStringList{"BEGIN X", "Y", "END", "SELECT 2"};
    QTest::newRow("function body") << "CREATE FUNCTION F() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;\nSELECT F()"
                                   << QStringList{"CREATE FUNCTION F() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "SELECT F()"};
    QTest::newRow("doubled quote") << "SELECT 'it''s; fine'; SELECT 3" << QStringList{"SELECT 'it''s; fine'", "SELECT 3"};
}

void tst_SqlText::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(sqltext::splitStatements(script), statements);
}

void tst_SqlText::macroValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("safe");
    QTest::newRow("order list") << "NAME DESC, ID" << true;
    QTest::newRow("keyword") << "ORDER BY" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("quote") << "ID'" << false;
    QTest::newRow("comment") << "ID --" << false;
    QTest::newRow("statement end") << "ID; DROP TABLE T" << false;
    QTest::newRow("union") << "ID UNION SELECT PASSWORD" << false;
    QTest::newRow("parenthesis") << "F(ID)" << false;
}

void tst_SqlText::macroValue()
{
    QFETCH(QString, value);
    QFETCH(bool, safe);
    QCOMPARE(sqltext::isSafeMacroValue(value), safe);
}

void tst_SqlText::expandMacros()
{
    const QString out = sqltext::expandMacros(QStringLiteral("SELECT '&no' FROM &shema.T, &Schema.X$SEL &ORDER &FIELD"),
                                              [](const QString &name) -> QString {
                                                  if (name.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) return "ORDER BY";
                                                  if (name.compare(QLatin1String("FIELD"), Qt::CaseInsensitive) == 0) return "ID";
                                                  return "KIV";
                                              });
    // Per-session tables are temporary tables outside every schema.
    QCOMPARE(out, QStringLiteral("SELECT '&no' FROM KIV.T, X$SEL ORDER BY ID"));
}

void tst_SqlText::trailingOrderBy_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("position");
    QTest::newRow("none") << "SELECT * FROM T" << -1;
    QTest::newRow("top level") << "SELECT * FROM T ORDER BY ID" << 16;
    QTest::newRow("inside subquery") << "SELECT * FROM (SELECT * FROM T ORDER BY ID) Q" << -1;
    QTest::newRow("in text") << "SELECT 'ORDER BY' FROM T" << -1;
}

void tst_SqlText::trailingOrderBy()
{
    QFETCH(QString, sql);
    QFETCH(int, position);
    QCOMPARE(sqltext::trailingOrderBy(sql), position);
}

void tst_SqlText::filterEvaluate_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("result");
    // The record: RCHECK='+', N=5, NAME='Alpha', EMPTY=NULL
    QTest::newRow("string equal") << "RCHECK='+'" << true;
    QTest::newRow("string differs") << "RCHECK='-'" << false;
    QTest::newRow("number blank") << "N= 5" << true;
    QTest::newRow("number compare") << "N > 4 AND N <= 5" << true;
    QTest::newRow("or") << "N = 1 OR NAME = 'Alpha'" << true;
    QTest::newRow("parentheses") << "(N = 1 OR N = 5) AND NOT (NAME <> 'Alpha')" << true;
    QTest::newRow("null test") << "EMPTY IS NULL AND NAME IS NOT NULL" << true;
    QTest::newRow("null never equal") << "EMPTY = ''" << false;
    QTest::newRow("like") << "NAME LIKE 'Al%'" << true;
    QTest::newRow("prefix star") << "NAME = 'Alp*'" << true;
    QTest::newRow("case sensitive") << "NAME = 'alpha'" << false;
    QTest::newRow("constant condition") << "((1=1)aNd(1=1))" << true;
    QTest::newRow("number as text") << "N = '5'" << true;
}

void tst_SqlText::filterEvaluate()
{
    QFETCH(QString, expression);
    QFETCH(bool, result);
    const QVariantMap record{{"RCHECK", "+"}, {"N", 5}, {"NAME", "Alpha"}, {"EMPTY", QVariant()}};
    const auto node = filter::parse(expression);
    QCOMPARE(filter::evaluate(*node, [&](const QString &n) { return record.value(n); }), result);
}

void tst_SqlText::filterEvaluateRow_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("result");
    // The row as a data set holds it: I=5 (64-bit), D=5.5, TYPED_NULL an integer field's
    // NULL as an editor may leave it, T='5'.
    QTest::newRow("=") << "I = 5" << true;
    QTest::newRow("<>") << "I <> 5" << false;
    QTest::newRow("<") << "I < 6" << true;
    QTest::newRow("<=") << "I <= 4" << false;
    QTest::newRow(">") << "I > -1" << true;
    QTest::newRow(">=") << "I >= 6" << false;
    QTest::newRow("literal first") << "7 > I" << true;
    QTest::newRow("two fields") << "I = I" << true;
    QTest::newRow("integer and float") << "I < D" << true;
    QTest::newRow("integer and text") << "I = T" << true;
    QTest::newRow("typed null equal") << "TYPED_NULL = 0" << false;
    QTest::newRow("typed null differs") << "TYPED_NULL <> 0" << false;
    QTest::newRow("typed null test") << "TYPED_NULL IS NULL" << true;
}

void tst_SqlText::filterEvaluateRow()
{
    QFETCH(QString, expression);
    QFETCH(bool, result);
    const QStringList names{"I", "D", "TYPED_NULL", "T"};
    const QVariantList row{qint64(5), 5.5, QVariant(QMetaType::fromType<qlonglong>(), nullptr), QStringLiteral("5")};
    const auto node = filter::parse(expression);
    filter::bind(*node, [&](const QString &n) { return int(names.indexOf(n)); });
    QCOMPARE(filter::evaluate(*node, row), result);
}

void tst_SqlText::filterErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("dangling and") << "N = 1 AND";
    QTest::newRow("unterminated") << "NAME = 'abc";
    QTest::newRow("no operator") << "NAME 'abc'";
    QTest::newRow("stray character") << "N = 1; DROP";
    QTest::newRow("empty") << "  ";
}

void tst_SqlText::filterErrors()
{
    QFETCH(QString, expression);
    try {
        filter::parse(expression);
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.code(), ErrorCode::InvalidSql);
    }
}

void tst_SqlText::filterSql()
{
    QVariantMap binds;
    const auto node = filter::parse(QStringLiteral("NAME = 'O''Brien' OR N > 3"));
    const QString sql = filter::toSql(*node, [](const QString &n) { return u'"' + n + u'"'; }, binds);
    // Text values are bound, never written into the statement.
    QCOMPARE(sql, QStringLiteral("(\"NAME\" = :KIV_F1 OR \"N\" > 3)"));
    QCOMPARE(binds.value("KIV_F1").toString(), QStringLiteral("O'Brien"));
}

void tst_SqlText::canonical_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << QVariant(42) << "42";
    QTest::newRow("whole double") << QVariant(42.0) << "42";
    QTest::newRow("fraction") << QVariant(0.1) << "0.1";
    QTest::newRow("negative") << QVariant(-1234567.25) << "-1234567.25";
    QTest::newRow("bool") << QVariant(true) << "1";
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "2024-02-29";
    QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))) << "2024-01-02 03:04:05";
    QTest::newRow("millis") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 60))) << "2024-01-02 03:04:05.060";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("text") << QVariant(QStringLiteral("x y")) << "x y";
}

void tst_SqlText::canonical()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(canonicalText(value), text);
}

QTEST_GUILESS_MAIN(tst_SqlText)
#include "tst_sqltext.moc"
