// The phrase collections: their file format, the rows they stand for, and a schema
// installed without demo data speaking Russian and English through LANG_PACK.

#include "phrasecollection.h"
#include "schemainstaller.h"
#include "error.h"
#include "session.h"
#include "storedproc.h"
#include "testserver.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>

using kivdb::PhraseCollection;
using kivdb::PhraseRow;

namespace {

constexpr int Russian = 25;
constexpr int English = 9;
const QString Marker = QStringLiteral("'||chr(13)||chr(10)||'");

bool hasRow(const QList<PhraseRow> &rows, int sourceLang, const QString &source, int lang, const QString &text)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&](const PhraseRow &r) {
        return r.sourceLang == sourceLang && r.sourceText == source && r.lang == lang && r.text == text;
    });
}

// The operator's language on the session, then one LANG_PACK function of one text.
QString translated(db::Session &session, int language, const QString &function, const QString &text)
{
    const QString pack = session.schema() + QStringLiteral(".LANG_PACK.");
    db::StoredProc::call(session, pack + QStringLiteral("SET_USER_APL_LANG"),
                         QVariantMap{{QStringLiteral("P_LANG_ID"), language}, {QStringLiteral("P_SUB_ID"), 0}});
    return db::StoredProc::call(session, pack + function, QVariantList{text}).toString();
}

// The texts of the code's string literals; literals that follow each other with only
// blanks between them are one text, as the compiler joins them. Pieces: the parts of
// such joined texts.
struct CodeTexts
{
    QSet<QString> whole;
    QSet<QString> pieces;
};

QString unescaped(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal.at(i) != u'\\' || i + 1 == literal.size()) {
            out += literal.at(i);
            continue;
        }
        const QChar c = literal.at(++i);
        out += c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c == u't' ? QChar(u'\t') : c;
    }
    return out;
}

CodeTexts codeTexts()
{
    static const QRegularExpression literal(QStringLiteral("(?:u8|u|L|U)?\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression blanks(QStringLiteral("^\\s*$"));
    CodeTexts texts;
    for (const char *folder : {"Pultron", "GridDialogs", "Source", "services", "src", "LingoBase", "ZavPultronAbout", "TraceOpts",
                               "KivLoadServer", "KivFilePacker"}) {
        QDirIterator files(QStringLiteral(KIV_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(file.readAll());
            QStringList run;
            qsizetype end = -1;
            // As the translation looks a text up: line breaks as "\n", none at the end.
            const auto stored = [](QString text) {
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                while (text.endsWith(u'\n'))
                    text.chop(1);
                return text;
            };
            const auto flush = [&] {
                if (run.size() > 1)
                    for (const QString &piece : std::as_const(run))
                        texts.pieces.insert(stored(piece));
                if (!run.isEmpty())
                    texts.whole.insert(stored(run.join(QString())));
                run.clear();
            };
            for (auto it = literal.globalMatch(code); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (end < 0 || !blanks.match(code.mid(end, m.capturedStart() - end)).hasMatch())
                    flush();
                run << unescaped(m.captured(1));
                end = m.capturedEnd();
            }
            flush();
        }
    }
    return texts;
}

} // namespace

class tst_PhraseCollection : public QObject
{
    Q_OBJECT

private slots:
    void rows();
    void badLines_data();
    void badLines();
    void everyCaptionHasEnglish();
    void noEnglishTextIsAnotherCaption();
    void noLineIsPieceOfPhrase();
    void newSchemaSpeaksBoth_data() { kivtest::addEngineRows(); }
    void newSchemaSpeaksBoth();
    void upgradeReplacesAndKeeps_data() { kivtest::addEngineRows(); }
    void upgradeReplacesAndKeeps();
};

void tst_PhraseCollection::rows()
{
    PhraseCollection c;
    c.addText(Russian, QStringLiteral("# a comment\n\nLegenda\tЛегенда\nDerevo\tДерево\r\nClose\tЗакрыть\n"),
              QStringLiteral("25_test.txt"));
    c.addText(English, QStringLiteral("Легенда\tLegend\nЗакрыть\tClose\nДва\\nстроки\tTwo\\nlines\nПуть\tC:\\\\a\\tb\n"),
              QStringLiteral("9_test.txt"));
    const QList<PhraseRow> rows = c.rows();
    QVERIFY(hasRow(rows, English, QStringLiteral("Legenda"), Russian, QStringLiteral("Легенда")));
    QVERIFY(hasRow(rows, Russian, QStringLiteral("Легенда"), English, QStringLiteral("Legend")));
    // A caption takes the English text of its Russian text.
    QVERIFY(hasRow(rows, English, QStringLiteral("Legenda"), English, QStringLiteral("Legend")));
    // One without an English line gets no English row; an English word needs none.
    QVERIFY(!hasRow(rows, English, QStringLiteral("Derevo"), English, QStringLiteral("Derevo")));
    QVERIFY(std::none_of(rows.cbegin(), rows.cend(), [](const PhraseRow &r) {
        return r.sourceText == QStringLiteral("Close") && r.lang == English;
    }));
    // Line breaks of Russian texts are stored as the package's marker; escapes are undone.
    QVERIFY(hasRow(rows, Russian, QStringLiteral("Два") + Marker + QStringLiteral("строки"), English,
                   QStringLiteral("Two") + Marker + QStringLiteral("lines")));
    QVERIFY(hasRow(rows, Russian, QStringLiteral("Путь"), English, QStringLiteral("C:\\a\tb")));
    QCOMPARE(rows.size(), 8);
}

void tst_PhraseCollection::badLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");
    QTest::newRow("no tab") << "Легенда\tLegend\nДерево Tree\n" << "9_bad.txt, line 2";
    QTest::newRow("two tabs") << "Легенда\tLegend\tLegende\n" << "9_bad.txt, line 1";
    QTest::newRow("empty translation") << "# c\nЛегенда\t\n" << "9_bad.txt, line 2";
    QTest::newRow("unknown escape") << "Легенда\tLe\\gend\n" << "9_bad.txt, line 1";
}

void tst_PhraseCollection::badLines()
{
    QFETCH(QString, text);
    QFETCH(QString, where);
    PhraseCollection c;
    try {
        c.addText(English, text, QStringLiteral("9_bad.txt"));
        QFAIL("the line was taken");
    } catch (const db::Error &e) {
        QVERIFY2(e.message().contains(where), qPrintable(e.message()));
    }
}

// Every caption of the forms reaches English: its Russian text has an English line.
// A line of the collection that holds only a piece of a text the code writes over
// several literals is never looked up: the text shows in Russian, marked.
void tst_PhraseCollection::noLineIsPieceOfPhrase()
{
    const CodeTexts code = codeTexts();
    QVERIFY(!code.whole.isEmpty());
    QStringList pieces;
    for (const PhraseRow &r : PhraseCollection::fromFolder().rows())
        if (r.sourceLang == Russian && code.pieces.contains(r.sourceText) && !code.whole.contains(r.sourceText))
            pieces << r.sourceText;
    pieces.removeDuplicates();
    QVERIFY2(pieces.isEmpty(), qPrintable(QStringLiteral("pieces of a phrase: ") + pieces.join(QStringLiteral(" | "))));
}

void tst_PhraseCollection::everyCaptionHasEnglish()
{
    const PhraseCollection c = PhraseCollection::fromFolder();
    const QList<PhraseRow> rows = c.rows();
    QStringList missing;
    for (const PhraseRow &r : rows) {
        if (r.sourceLang != English || r.lang != Russian)
            continue;
        const bool english = std::any_of(rows.cbegin(), rows.cend(), [&](const PhraseRow &e) {
            return e.sourceLang == Russian && e.sourceText == r.text && e.lang == English;
        });
        if (!english)
            missing << r.text;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no English for: ") + missing.join(QStringLiteral(", "))));
    QVERIFY(rows.size() > 1000);
}

// A text that came out of a translation is not translated again: the forms' translation
// keeps the texts it produced and takes each of them, in any letter case, as done. An
// English text spelled as a caption that means something else would leave that caption
// untranslated wherever it shows after the other text was translated.
void tst_PhraseCollection::noEnglishTextIsAnotherCaption()
{
    const QList<PhraseRow> rows = PhraseCollection::fromFolder().rows();
    QHash<QString, QString> captions; // a caption, in lower case, and its English text
    for (const PhraseRow &r : rows)
        if (r.sourceLang == English && r.lang == English)
            captions.insert(r.sourceText.toLower(), r.text);
    QStringList clashes;
    for (const PhraseRow &r : rows) {
        if (r.lang != English)
            continue;
        const auto caption = captions.constFind(r.text.toLower());
        if (caption != captions.cend() && caption.value().compare(r.text, Qt::CaseInsensitive) != 0)
            clashes << QStringLiteral("\"%1\" -> \"%2\", the caption of \"%3\"").arg(r.sourceText, r.text, caption.value());
    }
    clashes.removeDuplicates();
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
}

void tst_PhraseCollection::newSchemaSpeaksBoth()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto s = server.connectAdmin();
    struct Case
    {
        int language;
        const char *function;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {Russian, "GET_RESOURCE_APL_EN_TXT", QStringLiteral("Sozdat' shablon"), QStringLiteral("Создать шаблон")},
        {English, "GET_RESOURCE_APL_EN_TXT", QStringLiteral("Sozdat' shablon"), QStringLiteral("Create a template")},
        {English, "GET_RESOURCE_APL_TXT", QStringLiteral("Справочники"), QStringLiteral("Reference data")},
        {English, "GET_RESOURCE_APL_TXT", QStringLiteral("Выход"), QStringLiteral("Exit")},
        // A multi-line text travels with the marker between its lines.
        {English, "GET_RESOURCE_APL_TXT", QStringLiteral("Подождите, идёт кэширование") + Marker + Marker + QStringLiteral("конфигурации..."),
         QStringLiteral("Please wait, caching") + Marker + Marker + QStringLiteral("the configuration...")},
        // An English caption: Russian for Russian, itself for English.
        {English, "GET_RESOURCE_APL_EN_TXT", QStringLiteral("Close"), QStringLiteral("Close")},
        {English, "GET_RESOURCE_APL_EN_TXT", QStringLiteral("Unknown caption"), QStringLiteral("Unknown caption")},
        {Russian, "GET_RESOURCE_APL_EN_TXT", QStringLiteral("Delete record?"), QStringLiteral("Удалить запись?")},
    };
    for (const Case &c : cases)
        QCOMPARE(translated(*s, c.language, QString::fromLatin1(c.function), c.text), c.expected);
}

void tst_PhraseCollection::upgradeReplacesAndKeeps()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto owner = server.connectOwner();
    const QString schema = server.schema().toUpper();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1.LANG_TRANSLATION").arg(schema);
    const int loaded = owner->singleValue(count).toInt();
    QVERIFY(loaded > 1000);
    // A translation the operators added by hand, and one of the collection changed by
    // hand; the collection's files then change (here: the schema forgets it has them).
    owner->execute(QStringLiteral("INSERT INTO %1.LANG_TRANSLATION (SOURCE_LANG_ID, SOURCE_TEXT, LANG_ID, LANG_SUB_ID, TEXT)"
                                  " VALUES (25, 'Петров', 9, 0, 'Petrov')").arg(schema));
    owner->execute(QStringLiteral("UPDATE %1.LANG_TRANSLATION SET TEXT = 'Quit' WHERE SOURCE_LANG_ID = 25"
                                  " AND SOURCE_TEXT = 'Выход' AND LANG_ID = 9").arg(schema));
    owner->execute(QStringLiteral("DELETE FROM %1.KIV_SCHEMA_INFO WHERE NAME = 'PHRASES'").arg(schema));
    owner->commit();
    server.installSchema(false);
    QCOMPARE(owner->singleValue(count).toInt(), loaded + 1);
    QCOMPARE(owner->singleValue(QStringLiteral("SELECT TEXT FROM %1.LANG_TRANSLATION WHERE SOURCE_TEXT = 'Выход'"
                                               " AND LANG_ID = 9").arg(schema)).toString(),
             QStringLiteral("Exit"));
    QCOMPARE(owner->singleValue(QStringLiteral("SELECT TEXT FROM %1.LANG_TRANSLATION WHERE SOURCE_TEXT = 'Петров'").arg(schema))
                 .toString(),
             QStringLiteral("Petrov"));
    // Unchanged files: nothing to do, nothing doubled.
    server.installSchema(false);
    QCOMPARE(owner->singleValue(count).toInt(), loaded + 1);
}

QTEST_MAIN(tst_PhraseCollection)
#include "tst_phrasecollection.moc"
