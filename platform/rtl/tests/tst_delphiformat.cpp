#include <QtTest/QtTest>

#include "delphiformat.h"

#include <cmath>
#include <limits>

class tst_DelphiFormat : public QObject
{
    Q_OBJECT

private slots:
    void floatToStr_data();
    void floatToStr();
    void formatFloat_data();
    void formatFloat();
    void strToInt_data();
    void strToInt();
    void strToFloat_data();
    void strToFloat();
    void roundHalfEven_data();
    void roundHalfEven();
    void format_data();
    void format();
    void formatArgumentKinds();
    void formatErrors_data();
    void formatErrors();
};

void tst_DelphiFormat::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const QChar dot = u'.';
    QTest::newRow("zero") << 0.0 << dot << "0";
    QTest::newRow("negative zero") << -0.0 << dot << "0";
    QTest::newRow("integer") << 100.0 << dot << "100";
    QTest::newRow("negative fraction") << -2.5 << dot << "-2.5";
    QTest::newRow("binary fraction") << 0.1 << dot << "0.1";
    QTest::newRow("third, 15 digits") << 1.0 / 3 << dot << "0.333333333333333";
    QTest::newRow("two thirds rounds up") << 2.0 / 3 << dot << "0.666666666666667";
    QTest::newRow("sum with binary noise") << 0.1 + 0.2 << dot << "0.3";
    QTest::newRow("15 integer digits") << 123456789012345.0 << dot << "123456789012345";
    QTest::newRow("16 integer digits") << 1e15 << dot << "1E15";
    QTest::newRow("carry into exponent") << 999999999999999.9 << dot << "1E15";
    QTest::newRow("large") << 1e20 << dot << "1E20";
    QTest::newRow("large with digits") << -1.25e22 << dot << "-1.25E22";
    QTest::newRow("small") << 1.5e-7 << dot << "1.5E-7";
    QTest::newRow("smallest fixed") << 0.0001 << dot << "0.0001";
    QTest::newRow("largest scientific") << 0.00001 << dot << "1E-5";
    QTest::newRow("just below the fixed range") << 0.0000442615029219009 << dot << "4.42615029219009E-5";
    QTest::newRow("just inside the fixed range") << 0.000442615029219009 << dot << "0.000442615029219009";
    QTest::newRow("16 digits rounded") << 1234567890123456.0 << dot << "1.23456789012346E15";
    QTest::newRow("comma separator") << 1234.5 << QChar(u',') << "1234,5";
    QTest::newRow("comma in exponent form") << 1.5e-7 << QChar(u',') << "1,5E-7";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << dot << "NAN";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << dot << "-INF";
}

void tst_DelphiFormat::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(rtl::floatToStr(value, separator), expected);
}

void tst_DelphiFormat::formatFloat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << "0.00" << 3.14159 << "3.14";
    QTest::newRow("exact half away from zero") << "0.00" << 0.125 << "0.13";
    QTest::newRow("negative half away from zero") << "0" << -2.5 << "-3";
    QTest::newRow("positive half") << "0" << 2.5 << "3";
    QTest::newRow("binary value below the half") << "0.00" << 1.005 << "1.00";
    QTest::newRow("18 digits decide") << ",0.00" << 129809.495 << "129,809.49";
    QTest::newRow("hash gives nothing for zero") << "#" << 0.0 << "";
    QTest::newRow("no leading zero") << "#.##" << 0.5 << ".5";
    QTest::newRow("optional decimals dropped") << "0.##" << 1.0 << "1";
    QTest::newRow("required then optional") << "0.0#" << 1.0 << "1.0";
    QTest::newRow("optional decimal used") << "0.0#" << 1.25 << "1.25";
    QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1,234,567.89";
    QTest::newRow("thousands comma anywhere") << "0,." << 1234.0 << "1,234";
    QTest::newRow("minimum digits") << "000" << 5.0 << "005";
    QTest::newRow("more digits than places") << "0" << 12345.0 << "12345";
    QTest::newRow("literal between digits") << "00-00" << 1234.0 << "12-34";
    QTest::newRow("quoted literal") << "0 'pcs'" << 3.0 << "3 pcs";
    QTest::newRow("quoted placeholders are text") << "\"#0.\"0" << 7.0 << "#0.7";
    QTest::newRow("minus before literal") << "\"$\"0.00" << -5.0 << "-$5.00";
    QTest::newRow("negative section") << "0.00;(0.00)" << -5.0 << "(5.00)";
    QTest::newRow("negative section unused") << "0.00;(0.00)" << 5.0 << "5.00";
    QTest::newRow("empty negative section") << "0.00;;\"zero\"" << -5.0 << "-5.00";
    QTest::newRow("zero section") << "0.00;;\"zero\"" << 0.0 << "zero";
    QTest::newRow("rounds into zero section") << "0.00;;\"zero\"" << 0.001 << "zero";
    QTest::newRow("negative section not used for zero") << "0.00;(0.00)" << -0.001 << "0.00";
    QTest::newRow("negative rounding to zero has no minus") << "0.00" << -0.001 << "0.00";
    QTest::newRow("scientific") << "0.00E+00" << 12345.0 << "1.23E+04";
    QTest::newRow("scientific no plus") << "0.00E-00" << 12345.0 << "1.23E04";
    QTest::newRow("scientific negative exponent") << "0.00E-0" << 0.00012345 << "1.23E-4";
    QTest::newRow("scientific two integer digits") << "00.0E+0" << 12345.0 << "12.3E+3";
    QTest::newRow("scientific zero") << "0.00E+00" << 0.0 << "0.00E+00";
    QTest::newRow("empty format") << "" << 0.1 << "0.1";
    QTest::newRow("too large for fixed") << "0.00" << 1e20 << "1E20";
    QTest::newRow("more decimals than digits") << "0.00000000000000000000" << 0.5 << "0.50000000000000000000";
}

void tst_DelphiFormat::formatFloat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(rtl::formatFloat(format, value), expected);
}

void tst_DelphiFormat::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading blanks") << "  12" << true << 12;
    QTest::newRow("trailing blank") << "12 " << false << 0;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    QTest::newRow("dollar hex") << "$FF" << true << 255;
    QTest::newRow("0x hex") << "0x1f" << true << 31;
    QTest::newRow("x hex") << "x10" << true << 16;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("eight hex digits wrap") << "$FFFFFFFF" << true << -1;
    QTest::newRow("nine hex digits") << "$100000000" << false << 0;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("overflow") << "2147483648" << false << 0;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "$" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("letters after") << "12a" << false << 0;
    QTest::newRow("non-ascii digits") << "\uFF11\uFF12" << false << 0;
}

void tst_DelphiFormat::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    bool good = !ok;
    int result = rtl::strToInt(text, &good);
    QCOMPARE(good, ok);
    if (ok)
        QCOMPARE(result, value);
    QCOMPARE(rtl::strToIntDef(text, -99), ok ? value : -99);
}

void tst_DelphiFormat::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    const QChar dot = u'.';
    const QChar comma = u',';
    QTest::newRow("point") << "1.5" << dot << true << 1.5;
    QTest::newRow("blanks around") << "  -1.5  " << dot << true << -1.5;
    QTest::newRow("comma") << "1,5" << comma << true << 1.5;
    QTest::newRow("comma when point expected") << "1,5" << dot << false << 0.0;
    QTest::newRow("point when comma expected") << "1.5" << comma << false << 0.0;
    QTest::newRow("exponent") << "1e3" << dot << true << 1000.0;
    QTest::newRow("signed exponent") << "2.5E-2" << dot << true << 0.025;
    QTest::newRow("exponent without digits") << "1e" << dot << false << 0.0;
    QTest::newRow("no integer part") << ".5" << dot << true << 0.5;
    QTest::newRow("no fraction digits") << "5." << dot << true << 5.0;
    QTest::newRow("separator only") << "." << dot << false << 0.0;
    QTest::newRow("empty") << "" << dot << false << 0.0;
    QTest::newRow("thousand separator") << "1 000" << dot << false << 0.0;
    QTest::newRow("double sign") << "--2" << dot << false << 0.0;
    QTest::newRow("overflow") << "1e400" << dot << false << 0.0;
    QTest::newRow("underflow is zero") << "1e-400" << dot << true << 0.0;
    QTest::newRow("nan word") << "NAN" << dot << false << 0.0;
}

void tst_DelphiFormat::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(bool, ok);
    QFETCH(double, value);
    bool good = !ok;
    double result = rtl::strToFloat(text, &good, separator);
    QCOMPARE(good, ok);
    if (ok)
        QCOMPARE(result, value);
    QCOMPARE(rtl::strToFloatDef(text, -99.5, separator), ok ? value : -99.5);
}

void tst_DelphiFormat::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("3.5") << 3.5 << qint64(4);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("2.4") << 2.4 << qint64(2);
    QTest::newRow("2.6") << 2.6 << qint64(3);
}

void tst_DelphiFormat::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(rtl::roundHalfEven(value), expected);
}

// Arguments come as variants: int, qlonglong, double, QString.
static QList<rtl::FormatArg> toArgs(const QVariantList &values)
{
    QList<rtl::FormatArg> args;
    for (const QVariant &v : values) {
        switch (v.typeId()) {
        case QMetaType::Int:
            args.append(v.toInt());
            break;
        case QMetaType::LongLong:
            args.append(v.toLongLong());
            break;
        case QMetaType::Double:
            args.append(v.toDouble());
            break;
        default:
            args.append(v.toString());
            break;
        }
    }
    return args;
}

void tst_DelphiFormat::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text") << "no directives" << QVariantList{} << "no directives";
    QTest::newRow("percent") << "%d%%" << QVariantList{50} << "50%";
    QTest::newRow("text argument is not a format") << "[%s]" << QVariantList{"%d%s%n%"} << "[%d%s%n%]";
    QTest::newRow("width") << "%5s|" << QVariantList{"ab"} << "   ab|";
    QTest::newRow("left") << "%-5s|" << QVariantList{"ab"} << "ab   |";
    QTest::newRow("truncate then pad") << "%-6.3s|" << QVariantList{"abcdef"} << "abc   |";
    QTest::newRow("star width") << "%*d" << QVariantList{5, 42} << "   42";
    QTest::newRow("star precision") << "%.*f" << QVariantList{2, 3.14159} << "3.14";
    QTest::newRow("fixed default two decimals") << "%f" << QVariantList{1.5} << "1.50";
    QTest::newRow("fixed half away") << "%.2f" << QVariantList{0.125} << "0.13";
    QTest::newRow("fixed no decimals") << "%.0f" << QVariantList{2.5} << "3";
    QTest::newRow("fixed negative") << "%.1f" << QVariantList{-0.04} << "0.0";
    QTest::newRow("number with thousands") << "%n" << QVariantList{1234567.891} << "1,234,567.89";
    QTest::newRow("exponent") << "%e" << QVariantList{1234.5} << "1.23450000000000E+003";
    QTest::newRow("general") << "%g" << QVariantList{0.1} << "0.1";
    QTest::newRow("integer precision") << "%.5d" << QVariantList{-12} << "-00012";
    QTest::newRow("hex") << "%x" << QVariantList{255} << "FF";
    QTest::newRow("hex digits") << "%.4x" << QVariantList{255} << "00FF";
    QTest::newRow("hex of negative int") << "%x" << QVariantList{-1} << "FFFFFFFF";
    QTest::newRow("hex of negative int64") << "%x" << QVariantList{qlonglong(-1)} << "FFFFFFFFFFFFFFFF";
    QTest::newRow("unsigned of negative") << "%u" << QVariantList{-1} << "4294967295";
    QTest::newRow("int64") << "%d" << QVariantList{qlonglong(1) << 40} << "1099511627776";
    QTest::newRow("upper case type") << "%S=%D" << QVariantList{"a", 1} << "a=1";
    QTest::newRow("index") << "%1:s %0:s" << QVariantList{"a", "b"} << "b a";
    QTest::newRow("index then next") << "%1:s %s" << QVariantList{"a", "b", "c"} << "b c";
    QTest::newRow("extra arguments ignored") << "%s" << QVariantList{"a", "b"} << "a";
    QTest::newRow("columns") << "%-10.10s %-5.4s|" << QVariantList{"Terminal", "ABCDEFG"} << "Terminal   ABCD |";
}

void tst_DelphiFormat::format()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    bool ok = false;
    QCOMPARE(rtl::format(format, toArgs(args), &ok), expected);
    QVERIFY(ok);
}

// Each C++ type lands in the kind of argument its directive needs.
void tst_DelphiFormat::formatArgumentKinds()
{
    bool ok = false;
    const QString text = rtl::format(u"%s|%s|%s|%s|%s|%d|%d|%u|%.1f|%.1f",
                                     {QStringLiteral("q"), u"v", "utf-8 ё", QLatin1String("l"), u'c', short(-2),
                                      qint64(1) << 33, 7u, 1.25f, 2.5},
                                     &ok);
    QVERIFY(ok);
    QCOMPARE(text, QStringLiteral("q|v|utf-8 ё|l|c|-2|8589934592|7|1.3|2.5"));
}

void tst_DelphiFormat::formatErrors_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("expected");
    const QString invalid = QStringLiteral("Format '%1' invalid or incompatible with argument");
    const QString missing = QStringLiteral("No argument for format '%1'");
    QTest::newRow("missing argument") << "%s and %s" << QVariantList{"a"} << missing.arg("%s and %s");
    QTest::newRow("no arguments") << "%d" << QVariantList{} << missing.arg("%d");
    QTest::newRow("index past the end") << "%3:s" << QVariantList{"a"} << missing.arg("%3:s");
    QTest::newRow("unknown type") << "%q" << QVariantList{1} << invalid.arg("%q");
    QTest::newRow("percent at end") << "50%" << QVariantList{1} << invalid.arg("50%");
    QTest::newRow("width at end") << "%5" << QVariantList{1} << invalid.arg("%5");
    QTest::newRow("integer for text") << "%s" << QVariantList{1} << invalid.arg("%s");
    QTest::newRow("text for integer") << "%d" << QVariantList{"1"} << invalid.arg("%d");
    QTest::newRow("integer for float") << "%f" << QVariantList{1} << invalid.arg("%f");
    QTest::newRow("text for star") << "%*d" << QVariantList{"5", 1} << invalid.arg("%*d");
    QTest::newRow("huge width") << "%99999999d" << QVariantList{1} << invalid.arg("%99999999d");
    QTest::newRow("pointer type") << "%p" << QVariantList{1} << invalid.arg("%p");
}

void tst_DelphiFormat::formatErrors()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, args);
    QFETCH(QString, expected);
    bool ok = true;
    QCOMPARE(rtl::format(format, toArgs(args), &ok), expected);
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(tst_DelphiFormat)
#include "tst_delphiformat.moc"
