// Reading SQL text and filter expressions, and the canonical text of values.

#include "error.h"
#include "field.h"
#include "filterexpr_p.h"
#include "sqltext_p.h"

#include <QtTest/QTest>

using namespace db;

// Checks the SQL text helpers, the filter parser with its evaluator and SQL writer, and
// canonicalText against fixed expected results. Except for expandMacros, each test is a pair: Qt
// Test calls the slot ending in _data once to fill a table, then runs its partner once per row,
// where QFETCH reads the columns by name. Filter texts go through filter::parse first; the
// resulting tree is then evaluated by field name, bound to column positions and evaluated on a
// row, or written as SQL with its values in a map. Rejected texts must surface as an Error with
// code InvalidSql. The rows share no state, so each one can run alone.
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
    void filterHostile_data();
    void filterHostile();
    void filterSql_data();
    void filterSql();
    void canonical_data();
    void canonical();
};

void tst_SqlText::positional_data()
{
    // The name and type given here must match the QFETCH in positional() exactly, since Qt Test
    // looks the column up by name and checks its type.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << "SELECT * FROM T WHERE ID = :id" << "SELECT * FROM T WHERE ID = ?" << QStringList{"ID"};
    // Every marker becomes its own ? and adds its upper-cased name, so :x and :X yield X twice.
    // The list then lines up with the question marks one for one.
    QTest::newRow("repeated") << "WHERE A = :x OR B = :X" << "WHERE A = ? OR B = ?" << QStringList{"X", "X"};
    QTest::newRow("in quotes") << "SELECT ':no' FROM T WHERE A = :yes" << "SELECT ':no' FROM T WHERE A = ?" << QStringList{"YES"};
    // A double colon is a cast, so ::text must not be taken for a marker called text.
    QTest::newRow("cast") << "SELECT A::text FROM T" << "SELECT A::text FROM T" << QStringList{};
    // Markers inside both comment forms stay as written and add no name. Digits and underscores
    // belong to a name, hence P_1.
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
    // The semicolon itself is dropped, and the one at the end of the script must not produce an
    // empty last statement.
    QTest::newRow("two") << "CREATE TABLE A (X INT);\nINSERT INTO A VALUES (1);" << QStringList{"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"};
    QTest::newRow("semicolon in text") << "INSERT INTO A VALUES ('a;b'); SELECT 1" << QStringList{"INSERT INTO A VALUES ('a;b')", "SELECT 1"};
    QTest::newRow("comments only") << "-- nothing;\n/* here; */" << QStringList{};
    // BEGIN and END do not hold a block together: the three semicolons cut it into three
    // statements, and the line with only a slash ends up in none of them. A body that must stay
    // whole needs dollar quotes, as in the next row.
    QTest::newRow("slash line") << "BEGIN X; Y; END;\n/\nSELECT 2" << QStringList{"BEGIN X", "Y", "END", "SELECT 2"};
    QTest::newRow("function body") << "CREATE FUNCTION F() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;\nSELECT F()"
                                   << QStringList{"CREATE FUNCTION F() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql", "SELECT F()"};
    // A doubled quote does not end the literal, so the semicolon after it's still counts as text.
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
    // Commas and blanks have to pass, because a macro may stand for a whole sort list.
    QTest::newRow("order list") << "NAME DESC, ID" << true;
    QTest::newRow("keyword") << "ORDER BY" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("quote") << "ID'" << false;
    QTest::newRow("comment") << "ID --" << false;
    QTest::newRow("statement end") << "ID; DROP TABLE T" << false;
    // This value holds nothing but letters and blanks, so a check of characters alone would let it
    // through; the words have to be looked at too.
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
    // Covers four outcomes in one text: &no inside quotes stays, &shema.T becomes KIV.T, &Schema.
    // in front of X$SEL disappears together with its dot, and &ORDER and &FIELD take whatever the
    // callback returns.
    const QString out = sqltext::expandMacros(QStringLiteral("SELECT '&no' FROM &shema.T, &Schema.X$SEL &ORDER &FIELD"),
                                              [](const QString &name) -> QString {
                                                  // Compared without regard to case, so the test does
                                                  // not depend on the case in which expandMacros hands
                                                  // over the name.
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
    // The position is a zero-based index of the word ORDER: "SELECT * FROM T " is 16 characters
    // long, so ORDER starts at 16. The result is -1 when there is no such clause at the outer
    // level.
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
    // NULL compared with anything is not a match, not even with an empty text; only IS NULL finds
    // it.
    QTest::newRow("null never equal") << "EMPTY = ''" << false;
    QTest::newRow("like") << "NAME LIKE 'Al%'" << true;
    // A star at the end of a literal turns equality into a prefix match, so Alp* matches Alpha
    // without LIKE.
    QTest::newRow("prefix star") << "NAME = 'Alp*'" << true;
    QTest::newRow("case sensitive") << "NAME = 'alpha'" << false;
    // Words and parentheses may touch without blanks and keywords may be in mixed case, so the
    // reader cannot rely on white space to separate them.
    QTest::newRow("constant condition") << "((1=1)aNd(1=1))" << true;
    QTest::newRow("number as text") << "N = '5'" << true;
}

void tst_SqlText::filterEvaluate()
{
    QFETCH(QString, expression);
    QFETCH(bool, result);
    // A default QVariant stands for NULL here. record.value() also returns one for an unknown
    // name, so a misspelt field in a row above would behave as NULL instead of failing.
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
    // Both = and <> are false for NULL, so neither may be computed as the plain opposite of the
    // other.
    QTest::newRow("typed null differs") << "TYPED_NULL <> 0" << false;
    QTest::newRow("typed null test") << "TYPED_NULL IS NULL" << true;
}

void tst_SqlText::filterEvaluateRow()
{
    QFETCH(QString, expression);
    QFETCH(bool, result);
    const QStringList names{"I", "D", "TYPED_NULL", "T"};
    // The third value has an integer type but is null, and converting it to a number gives 0.
    // Without a null check before the comparison, TYPED_NULL = 0 would come out true.
    const QVariantList row{qint64(5), 5.5, QVariant(QMetaType::fromType<qlonglong>(), nullptr), QStringLiteral("5")};
    const auto node = filter::parse(expression);
    filter::bind(*node, [&](const QString &n) { return int(names.indexOf(n)); });
    QCOMPARE(filter::evaluate(*node, row), result);
}

void tst_SqlText::filterErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("server");
    // Adds every case once per syntax. The prefix keeps the row names distinct and shows in a
    // failure which syntax was at work.
    for (const bool server : {false, true}) {
        const QString s = server ? QStringLiteral("server: ") : QStringLiteral("local: ");
        QTest::newRow(qPrintable(s + "dangling and")) << "N = 1 AND" << server;
        QTest::newRow(qPrintable(s + "unterminated")) << "NAME = 'abc" << server;
        QTest::newRow(qPrintable(s + "no operator")) << "NAME 'abc'" << server;
        QTest::newRow(qPrintable(s + "stray character")) << "N = 1; DROP" << server;
        QTest::newRow(qPrintable(s + "empty")) << "  " << server;
        QTest::newRow(qPrintable(s + "line comment")) << "N = 1 -- AND N = 2" << server;
        QTest::newRow(qPrintable(s + "block comment")) << "N = 1 /* x */" << server;
        QTest::newRow(qPrintable(s + "subquery")) << "N IN (SELECT N FROM T)" << server;
        QTest::newRow(qPrintable(s + "exists")) << "EXISTS (SELECT 1)" << server;
        QTest::newRow(qPrintable(s + "union")) << "N = 1 UNION SELECT 1" << server;
        QTest::newRow(qPrintable(s + "escape of two characters")) << "NAME LIKE 'a' ESCAPE '!!'" << server;
        QTest::newRow(qPrintable(s + "escape not quoted")) << "NAME LIKE 'a' ESCAPE NAME" << server;
        QTest::newRow(qPrintable(s + "between without and")) << "N BETWEEN 1 OR 2" << server;
        QTest::newRow(qPrintable(s + "empty in")) << "N IN ()" << server;
        QTest::newRow(qPrintable(s + "not alone")) << "N NOT 1" << server;
    }
    // What only the server condition takes.
    QTest::newRow("local: arithmetic") << "N + 1 > 2" << false;
    QTest::newRow("local: concatenation") << "NAME || 'x' = 'ax'" << false;
    QTest::newRow("local: between") << "N BETWEEN 1 AND 2" << false;
    QTest::newRow("local: in") << "N IN (1, 2)" << false;
    QTest::newRow("local: escape") << "NAME LIKE 'a!%' ESCAPE '!'" << false;
    QTest::newRow("local: function") << "UPPER(NAME) = 'A'" << false;
}

void tst_SqlText::filterErrors()
{
    QFETCH(QString, expression);
    QFETCH(bool, server);
    try {
        // Reaching the next line means the text was accepted, which fails the row. Only Error is
        // caught, so an exception of another type also counts as a failure.
        filter::parse(expression, server ? filter::Syntax::Server : filter::Syntax::Local);
        QFAIL("no error");
    } catch (const Error &e) {
        QCOMPARE(e.code(), ErrorCode::InvalidSql);
    }
}

namespace {

QString repeated(const QString &piece, int count, const QString &separator = QString())
{
    // The separator goes between the pieces and not after the last: "1" three times with " + "
    // gives "1 + 1 + 1".
    return QStringList(count, piece).join(separator);
}

} // namespace

// Texts a caller may hand the filter that once ran the parser or the walks over its tree
// out of stack: long lists of alternatives are read, deep nesting is refused.
void tst_SqlText::filterHostile_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("accepted");
    QString alternatives;
    // The numbers run from 1000 to 5999, so a record with N = 5 matches none of them and only the
    // NAME test added last can make the whole true. Evaluation therefore has to get through the
    // entire list.
    for (int i = 0; i < 5000; ++i)
        alternatives += QStringLiteral("N = %1 OR ").arg(1000 + i);
    alternatives += QStringLiteral("NAME = 'Alpha'");
    QTest::newRow("5000 alternatives") << alternatives << false << true;
    QTest::newRow("5000 alternatives, server") << alternatives << true << true;
    QTest::newRow("5000 conditions") << repeated(QStringLiteral("N = 5"), 5000, QStringLiteral(" AND ")) << false << true;
    // Together with the next row this brackets the nesting limit: 100 levels must pass and 50000
    // must not. The exact limit is not fixed here.
    QTest::newRow("100 parentheses") << repeated("(", 100) + "N = 5" + repeated(")", 100) << false << true;
    QTest::newRow("50000 parentheses") << repeated("(", 50000) + "N = 5" + repeated(")", 50000) << false << false;
    QTest::newRow("50000 unclosed parentheses") << repeated("(", 50000) << false << false;
    QTest::newRow("50000 parentheses round an operand")
        << repeated("(", 50000) + "N" + repeated(")", 50000) + " = 5" << true << false;
    QTest::newRow("50000 NOT") << repeated("NOT ", 50000) + "N = 5" << false << false;
    QTest::newRow("50000 signs") << "N = " + repeated("- ", 50000) + "N" << true << false;
    QTest::newRow("50000 powers") << "N = " + repeated("N ** ", 50000) + "1" << true << false;
    QTest::newRow("50000 nested calls") << repeated("UPPER(", 50000) + "NAME" + repeated(")", 50000) + " = 'A'" << true << false;
    // A chain of sums is refused at the same length at which a list of OR alternatives is
    // accepted, though it has no parentheses either.
    QTest::newRow("5000 sums") << "N = " + repeated("1", 5000, " + ") << true << false;
    // 2 << 20 is 2097152 characters. The condition is a single comparison without nesting, so its
    // length alone has to get it refused.
    QTest::newRow("2 MB of text") << "NAME = '" + QString(2 << 20, u'x') + "'" << false << false;
}

void tst_SqlText::filterHostile()
{
    QFETCH(QString, expression);
    QFETCH(bool, server);
    QFETCH(bool, accepted);
    // Declared outside the try block so that the tree outlives parsing and can be walked below.
    std::unique_ptr<filter::Node> node;
    try {
        node = filter::parse(expression, server ? filter::Syntax::Server : filter::Syntax::Local);
        QVERIFY2(accepted, "a text beyond the bounds was taken");
    } catch (const Error &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        QCOMPARE(e.code(), ErrorCode::InvalidSql);
        // A refused text leaves no tree, so the walks below must be skipped.
        return;
    }
    if (server) {
        filter::SqlDialect dialect;
        dialect.column = [](const QString &name) { return name; };
        dialect.isDateField = [](const QString &) { return false; };
        QVariantMap binds;
        const QString sql = filter::toSql(*node, dialect, binds);
        // 5999 is the last number in the list, so finding it followed by OR shows that the writer
        // reached the end. The column callback returns names unquoted, which is why plain N is
        // expected.
        QVERIFY(sql.contains(QLatin1String("N = 5999 OR")));
    } else {
        const QVariantMap record{{"N", 5}, {"NAME", "Alpha"}};
        QVERIFY(filter::evaluate(*node, [&](const QString &n) { return record.value(n); }));
        // The opposite check: N = 4 and NAME = Beta satisfy no alternative and no condition, so a
        // result that is simply true for long lists would be noticed.
        QVERIFY(!filter::evaluate(*node, [&](const QString &n) { return n == "N" ? QVariant(4) : QVariant("Beta"); }));
    }
}

void tst_SqlText::filterSql_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    // The doubled quote is reduced to one before the text is bound. Texts become numbered binds,
    // while numbers such as 3 are written straight into the SQL.
    QTest::newRow("text bound") << "NAME = 'O''Brien' OR N > 3" << false
                                << "(\"NAME\" = :KIV_F1 OR \"N\" > 3)" << QVariantList{"O'Brien"};
    // ** binds tighter than *, and * tighter than +, so the left side means N + (2 * 9). The minus
    // before a literal stays part of the number, unlike the minus before a field in the next row.
    QTest::newRow("precedence") << "N + 2 * 3 ** 2 > -1" << false
                                << "(\"N\" + (2 * power(3, 2))) > -1" << QVariantList{};
    QTest::newRow("unary minus of a field") << "-N < 0" << false << "(- \"N\") < 0" << QVariantList{};
    // PostgreSQL divides integers without a fraction, so 3 / 2 would give 1 and the condition
    // would miss N = 3. The cast to numeric makes it 1.5.
    QTest::newRow("division keeps fractions") << "N / 2 = 1.5" << true
                                              << "(CAST(\"N\" AS numeric) / 2) = 1.5" << QVariantList{};
    QTest::newRow("parenthesised operand") << "(N) + 1 = 2 AND (N = 1)" << false
                                           << "((\"N\" + 1) = 2 AND \"N\" = 1)" << QVariantList{};
    // Binds are numbered in the order the texts appear, and the ESCAPE character is bound like any
    // other text.
    QTest::newRow("between, in, escape") << "N NOT BETWEEN 1 AND 2 OR N IN (3, 'x') OR NAME LIKE 'a!%' ESCAPE '!'" << false
        << "((NOT (\"N\" BETWEEN 1 AND 2)) OR (\"N\" IN (3, :KIV_F1)) OR \"NAME\" LIKE :KIV_F2 ESCAPE :KIV_F3)"
        << QVariantList{"x", "a!%", "!"};
    // %2 is also a placeholder for QString::arg(), so SQL assembled that way could replace it by
    // mistake. The text has to arrive in the bind unchanged.
    QTest::newRow("argument text never read as a marker") << "NVL(NAME, '%2') = 'x'" << false
        << "COALESCE(\"NAME\", :KIV_F1) = :KIV_F2" << QVariantList{"%2", "x"};
    // The literal is read here and bound as ISO text: year 24 becomes 2024, dots are accepted
    // between hours and minutes, and the missing seconds become 00.
    QTest::newRow("date literal bound") << "D = TO_DATE('02.01.24 03.04', 'DD.MM.YY HH24.MI.SS')" << true
        << "\"D\" = CAST(:KIV_F1 AS timestamp)" << QVariantList{"2024-01-02 03:04:00"};
    QTest::newRow("four-digit year for YY") << "D = TO_DATE('02.01.2024', 'DD.MM.YY')" << false
        << "\"D\" = :KIV_F1" << QVariantList{"2024-01-02 00:00:00"};
    // SQLite's strftime takes the format first and has its own codes, so MM becomes %m and MI
    // becomes %M. For PostgreSQL, in the next row, the format is bound as written.
    QTest::newRow("date format translated") << "TO_CHAR(D, 'DD.MM.YYYY HH24:MI') = 'x'" << false
        << "strftime(:KIV_F1, \"D\") = :KIV_F2" << QVariantList{"%d.%m.%Y %H:%M", "x"};
    QTest::newRow("date format as written") << "TO_CHAR(D, 'DD.MM.YYYY') = 'x'" << true
        << "to_char(CAST(\"D\" AS timestamp), :KIV_F1) = :KIV_F2" << QVariantList{"DD.MM.YYYY", "x"};
    // The same function is written in two ways: isDateField() is true for D, which is cut to the
    // start of its day, and false for N, which is truncated as a number.
    QTest::newRow("trunc of a date field") << "TRUNC(D) = TRUNC(N)" << false
        << "datetime(\"D\", 'start of day') = trunc(\"N\")" << QVariantList{};
}

void tst_SqlText::filterSql()
{
    QFETCH(QString, condition);
    QFETCH(bool, postgres);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    filter::SqlDialect dialect;
    dialect.engine = postgres ? filter::SqlDialect::Engine::Postgres : filter::SqlDialect::Engine::Sqlite;
    dialect.column = [](const QString &n) { return u'"' + n + u'"'; };
    dialect.isDateField = [](const QString &n) { return n == QLatin1String("D"); };
    QVariantMap binds;
    const auto node = filter::parse(condition, filter::Syntax::Server);
    QCOMPARE(filter::toSql(*node, dialect, binds), sql);
    QVariantList bound;
    // Read by number because QVariantMap sorts its keys as text, which would put KIV_F10 before
    // KIV_F2. A gap in the numbering would show up as an invalid value in the list.
    for (int i = 1; i <= binds.size(); ++i)
        bound << binds.value(QStringLiteral("KIV_F%1").arg(i));
    QCOMPARE(bound, values);
}

void tst_SqlText::canonical_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << QVariant(42) << "42";
    // A whole double must give the same text as the integer 42 above, without a decimal point.
    QTest::newRow("whole double") << QVariant(42.0) << "42";
    QTest::newRow("fraction") << QVariant(0.1) << "0.1";
    // All digits are kept, with no exponent and no grouping; six significant digits, the usual
    // default for doubles, would give -1.23457e+06.
    QTest::newRow("negative") << QVariant(-1234567.25) << "-1234567.25";
    QTest::newRow("bool") << QVariant(true) << "1";
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "2024-02-29";
    QTest::newRow("datetime") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))) << "2024-01-02 03:04:05";
    // Milliseconds appear only when they are not zero, padded to three digits: 60 becomes .060,
    // while the row above ends at the seconds.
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

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after it because a class with Q_OBJECT is defined in this .cpp rather than in a header.
QTEST_GUILESS_MAIN(tst_SqlText)
#include "tst_sqltext.moc"
