#include "uKivBaseUnit.h"

#include "scripteddialogs.h"
#include "uComExceptions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace {

TParamConf rule(const char *area, const char *type, const QString &first, const QString &second = {})
{
    return {QString::fromLatin1(area), QString::fromLatin1(type), first, second};
}

// Rules written as "AREA TYPE first second;..." so table rows stay readable.
TParamConfArr rules(const QString &text)
{
    TParamConfArr out;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = item.split(QLatin1Char(' '));
        out.append({p.value(0), p.value(1), p.value(2), p.value(3)});
    }
    return out;
}

void writeFile(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class tst_KivBaseUnit : public QObject
{
    Q_OBJECT

private slots:
    void nullToDefault_data();
    void nullToDefault();
    void baseTypeRec();
    void lineCount_data();
    void lineCount();
    void notation_data();
    void notation();
    void notationText_data();
    void notationText();
    void notationKey_data();
    void notationKey();
    void definitionValue_data();
    void definitionValue();
    void acceptExcept_data();
    void acceptExcept();
    void minMax_data();
    void minMax();
    void minMaxMsg_data();
    void minMaxMsg();
    void minMaxMsgRejectsNonNumber();
    void definitionLimits();
    void definitionLimitsWithoutBounds();
    void integerPower_data();
    void integerPower();
    void zeroPad_data();
    void zeroPad();
    void pathDelim_data();
    void pathDelim();
    void deleteDirectory_data();
    void deleteDirectory();
};

void tst_KivBaseUnit::nullToDefault_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("varType");
    QTest::addColumn<QVariant>("expected");
    const QVariant null = QVariant::fromValue(nullptr);
    for (int t : {2, 3, 4, 5, 6, 7, 9, 10, 16, 17, 18, 19, 20, 257})
        QTest::addRow("null numeric %d", t) << null << t << QVariant(0);
    for (int t : {8, 72, 256})
        QTest::addRow("null text %d", t) << null << t << QVariant(QString());
    QTest::newRow("null boolean") << null << 11 << QVariant(false);
    QTest::newRow("invalid is null too") << QVariant() << 3 << QVariant(0);
    QTest::newRow("value kept") << QVariant(42) << 8 << QVariant(42);
    QTest::newRow("empty text is a value") << QVariant(QString()) << 3 << QVariant(QString());
}

void tst_KivBaseUnit::nullToDefault()
{
    QFETCH(QVariant, value);
    QFETCH(int, varType);
    QFETCH(QVariant, expected);
    const QVariant got = NullToDefault(value, varType);
    QCOMPARE(got, expected);
    QCOMPARE(got.typeId(), expected.typeId());
}

void tst_KivBaseUnit::baseTypeRec()
{
    const QStringList names{QStringLiteral("UnDef"), QStringLiteral("Int"), QStringLiteral("UInt"),
                            QStringLiteral("Str"), QStringLiteral("Bool"), QStringLiteral("Bin"),
                            QStringLiteral("Null")};
    for (int key = 0; key < names.size(); ++key) {
        TBaseTypeRec rec{QStringLiteral("?"), -5};
        GetBaseTypeRec(key, rec);
        QCOMPARE(rec.Name, names.at(key));
        QCOMPARE(rec.Code, key);
    }
    TBaseTypeRec rec{QStringLiteral("kept"), 77};
    GetBaseTypeRec(7, rec);
    QCOMPARE(rec.Name, QStringLiteral("kept"));
    QCOMPARE(rec.Code, 77);
    QCOMPARE(IfThenVar(true, 1, QStringLiteral("b")), QVariant(1));
    QCOMPARE(IfThenVar(false, 1, QStringLiteral("b")), QVariant(QStringLiteral("b")));
}

void tst_KivBaseUnit::lineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("one line") << QStringLiteral("abc") << 1;
    QTest::newRow("crlf counted once") << QStringLiteral("a\r\nb\r\nc") << 3;
    QTest::newRow("bare lf not counted") << QStringLiteral("a\nb") << 1;
    QTest::newRow("trailing cr") << QStringLiteral("a\r") << 2;
}

void tst_KivBaseUnit::lineCount()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(GetLineCount(text), expected);
}

void tst_KivBaseUnit::notation_data()
{
    QTest::addColumn<QString>("defs");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");
    const QString defs = QStringLiteral("NOTAT NOTAT 255 ANY;NOTAT NOTAT 0 NONE;NOTAT NOTAT 1 ANY");
    QTest::newRow("stored to shown") << defs << "255" << true << "ANY";
    QTest::newRow("shown to stored takes first rule") << defs << "ANY" << false << "255";
    QTest::newRow("no match") << defs << "7" << true << "7";
    QTest::newRow("partial text is no match") << defs << "2550" << true << "2550";
    QTest::newRow("shown form not converted forward") << defs << "NONE" << true << "NONE";
    QTest::newRow("accept rules ignored") << QStringLiteral("ACCEPT VALUE 5 X") << "5" << true << "5";
}

void tst_KivBaseUnit::notation()
{
    QFETCH(QString, defs);
    QFETCH(QString, input);
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    QString result = QStringLiteral("stale");
    ApplyNotation(rules(defs), input, result, forward);
    QCOMPARE(result, expected);
}

void tst_KivBaseUnit::notationText_data()
{
    QTest::addColumn<QString>("defs");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");
    const QString defs = QStringLiteral("NOTAT NOTAT * ALL;NOTAT NOTAT # NUM");
    QTest::newRow("every occurrence") << defs << "*,1,*" << true << "ALL,1,ALL";
    QTest::newRow("two rules") << defs << "*#" << true << "ALLNUM";
    QTest::newRow("backward") << defs << "ALL-NUM" << false << "*-#";
    QTest::newRow("nothing to replace") << defs << "abc" << true << "abc";
    QTest::newRow("empty member ignored") << QStringLiteral("NOTAT NOTAT") << "ab" << true << "ab";
}

void tst_KivBaseUnit::notationText()
{
    QFETCH(QString, defs);
    QFETCH(QString, input);
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    QString result;
    ApplyNotationText(rules(defs), input, result, forward);
    QCOMPARE(result, expected);
}

void tst_KivBaseUnit::notationKey_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QChar>("keyAfter");
    QTest::newRow("stored form cleared") << QChar(u'*') << true << QChar(0);
    QTest::newRow("shown form refused") << QChar(u'A') << false << QChar(u'A');
    QTest::newRow("other key passes") << QChar(u'5') << true << QChar(u'5');
}

void tst_KivBaseUnit::notationKey()
{
    QFETCH(QChar, key);
    QFETCH(bool, expected);
    QFETCH(QChar, keyAfter);
    const TParamConfArr defs{rule("ACCEPT", "VALUE", QStringLiteral("A")),
                             rule("NOTAT", "NOTAT", QStringLiteral("*"), QStringLiteral("A"))};
    QCOMPARE(CheckNotationKey(defs, key), expected);
    QCOMPARE(key, keyAfter);
}

void tst_KivBaseUnit::definitionValue_data()
{
    QTest::addColumn<QString>("defs");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("expected");
    const QString range = QStringLiteral("ACCEPT RANGE 1 5");
    QTest::newRow("in range") << range << "3" << 0 << true;
    QTest::newRow("text order accepts 10") << range << "10" << 0 << true;
    QTest::newRow("above range") << range << "6" << 0 << false;
    QTest::newRow("bounds inclusive") << range << "5" << 0 << true;
    QTest::newRow("only except rules, kind 0") << "EXCEPT VALUE 3" << "3" << 0 << true;
    QTest::newRow("except value matches") << "EXCEPT VALUE 3" << "3" << 1 << true;
    QTest::newRow("except value no match") << "EXCEPT VALUE 3" << "4" << 1 << false;
    QTest::newRow("no except rules, kind 1") << range << "3" << 1 << false;
    QTest::newRow("accept value") << "ACCEPT VALUE 7;ACCEPT VALUE 9" << "9" << 0 << true;
    QTest::newRow("accept value no match") << "ACCEPT VALUE 7" << "8" << 0 << false;
}

void tst_KivBaseUnit::definitionValue()
{
    QFETCH(QString, defs);
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(bool, expected);
    QCOMPARE(CheckDefinitionValue(rules(defs), value, kind), expected);
}

void tst_KivBaseUnit::acceptExcept_data()
{
    QTest::addColumn<QString>("defs");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("accepted") << "ACCEPT RANGE 1 5" << "2" << false;
    QTest::newRow("not accepted") << "ACCEPT RANGE 1 5" << "7" << true;
    QTest::newRow("accepted but excepted") << "ACCEPT RANGE 1 5;EXCEPT VALUE 3" << "3" << true;
    QTest::newRow("only notation rules") << "NOTAT NOTAT 7 X" << "9" << false;
    QTest::newRow("no rules") << "" << "9" << false;
}

void tst_KivBaseUnit::acceptExcept()
{
    QFETCH(QString, defs);
    QFETCH(QString, value);
    QFETCH(bool, cleared);
    QString s = value;
    CheckAcceptExcept(rules(defs), s);
    QCOMPARE(s, cleared ? QString(QChar(0)) : value);
}

void tst_KivBaseUnit::minMax_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("after");
    QTest::newRow("in range") << "5" << 0 << "5";
    QTest::newRow("at minimum") << "-3" << 0 << "-3";
    QTest::newRow("below") << "-4" << -1 << "-3";
    QTest::newRow("above") << "11" << 1 << "10";
    QTest::newRow("not a number") << "abc" << 100 << "abc";
    QTest::newRow("beyond 32 bits") << "5000000000" << 1 << "10";
}

void tst_KivBaseUnit::minMax()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QFETCH(QString, after);
    QCOMPARE(CheckMinMax({-3, 10}, value), expected);
    QCOMPARE(value, after);
}

void tst_KivBaseUnit::minMaxMsg_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    QTest::newRow("in range") << "4" << QString() << "4";
    QTest::newRow("below") << "1" << QStringLiteral("Значение 1 меньше минимального допустимого.") << "2";
    QTest::newRow("above") << "12" << QStringLiteral("Значение 12 больше максимального допустимого.") << "9";
}

void tst_KivBaseUnit::minMaxMsg()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, after);
    win::ScriptedDialogs dialogs;
    if (!message.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, message);
    CheckMinMaxMsg({2, 9}, value);
    QCOMPARE(value, after);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    if (!message.isEmpty())
        QCOMPARE(dialogs.messages().constFirst().icon, win::MessageIcon::Error);
}

void tst_KivBaseUnit::minMaxMsgRejectsNonNumber()
{
    win::ScriptedDialogs dialogs;
    QString s = QStringLiteral("12a");
    QVERIFY_THROWS_EXCEPTION(EConvertError, CheckMinMaxMsg({0, 5}, s));
    QCOMPARE(s, QStringLiteral("12a"));
}

void tst_KivBaseUnit::definitionLimits()
{
    const TParamConfArr defs{rule("ACCEPT", "RANGE", QStringLiteral("3"), QStringLiteral("5")),
                             rule("EXCEPT", "VALUE", QStringLiteral("4")),
                             rule("NOTAT", "NOTAT", QStringLiteral("0"), QStringLiteral("OFF")),
                             rule("ACCEPT", "VALUE", QStringLiteral("9"))};
    TRecMinMaxVar r;
    GetDefinitionLimits({-1, 100}, defs, r);
    QCOMPARE(r.Min, QVariant(qint64(-1)));
    QCOMPARE(r.Max, QVariant(qint64(100)));
    QCOMPARE(r.AcceptValues, (QVariantList{qint64(3), qint64(4), qint64(5), QStringLiteral("9")}));
    QCOMPARE(r.ExceptValues, QVariantList{QStringLiteral("4")});

    const TParamConfArr bad{rule("ACCEPT", "RANGE", QStringLiteral("x"), QStringLiteral("5"))};
    QVERIFY_THROWS_EXCEPTION(EConvertError, GetDefinitionLimits({0, 1}, bad, r));
}

void tst_KivBaseUnit::definitionLimitsWithoutBounds()
{
    TRecMinMaxVar r;
    GetDefinitionLimits({NoLowerLimit, NoUpperLimit}, {}, r);
    QVERIFY(r.Min.isNull());
    QVERIFY(r.Max.isNull());
    GetDefinitionLimits({NoLowerLimit + 1, NoUpperLimit - 1}, {}, r);
    QCOMPARE(r.Min, QVariant(NoLowerLimit + 1));
    QCOMPARE(r.Max, QVariant(NoUpperLimit - 1));
}

void tst_KivBaseUnit::integerPower_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero exponent") << 7.0 << 0 << 1.0;
    QTest::newRow("square") << 3.0 << 2 << 9.0;
    QTest::newRow("odd exponent") << 2.0 << 11 << 2048.0;
    QTest::newRow("negative exponent") << 2.0 << -2 << 0.25;
    QTest::newRow("negative base") << -2.0 << 3 << -8.0;
}

void tst_KivBaseUnit::integerPower()
{
    QFETCH(double, base);
    QFETCH(int, exponent);
    QFETCH(double, expected);
    QCOMPARE(IntegerPower(base, exponent), expected);
}

void tst_KivBaseUnit::zeroPad_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << 3 << 12 << "03";
    QTest::newRow("wider than max") << 12 << 9 << "12";
    QTest::newRow("three digits") << 7 << 100 << "007";
    QTest::newRow("negative max counts sign") << 3 << -10 << "003";
}

void tst_KivBaseUnit::zeroPad()
{
    QFETCH(int, n);
    QFETCH(int, max);
    QFETCH(QString, expected);
    QCOMPARE(ZeroPadInt(n, max), expected);
}

void tst_KivBaseUnit::pathDelim_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("ends in separator") << "/tmp/a/" << "/tmp/a/";
    QTest::newRow("gets separator") << "/tmp/a" << "/tmp/a/";
}

void tst_KivBaseUnit::pathDelim()
{
    QFETCH(QString, dir);
    QFETCH(QString, expected);
    QCOMPARE(AddPathDelim(dir), expected);
}

void tst_KivBaseUnit::deleteDirectory_data()
{
    QTest::addColumn<bool>("removeRoot");
    QTest::newRow("keep root") << false;
    QTest::newRow("remove root") << true;
}

void tst_KivBaseUnit::deleteDirectory()
{
    QFETCH(bool, removeRoot);
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub/deeper")));
    writeFile(root + QStringLiteral("/a.txt"));
    writeFile(root + QStringLiteral("/sub/deeper/b.txt"));
    const QString readOnly = root + QStringLiteral("/sub/ro.txt");
    writeFile(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    // A link to a folder outside is removed as a link; what it points at stays.
    QVERIFY(QDir().mkpath(tmp.path() + QStringLiteral("/outside")));
    writeFile(tmp.path() + QStringLiteral("/outside/keep.txt"));
    QVERIFY(QFile::link(tmp.path() + QStringLiteral("/outside"), root + QStringLiteral("/link")));

    QVERIFY(DeleteDirectory(root, removeRoot));
    QCOMPARE(QFileInfo::exists(root), !removeRoot);
    if (!removeRoot)
        QVERIFY(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QFile::exists(tmp.path() + QStringLiteral("/outside/keep.txt")));
    QVERIFY(!DeleteDirectory(tmp.path() + QStringLiteral("/missing"), true));
}

QTEST_MAIN(tst_KivBaseUnit)
#include "tst_kivbaseunit.moc"
