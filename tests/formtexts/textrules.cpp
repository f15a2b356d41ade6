#include "textrules.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

constexpr int Russian = 25;

// Latin words a Russian form shows as they are: names of products and programs, and
// the argument names of the filter dialog's function list.
const QSet<QString> &latinWords()
{
    static const QSet<QString> words{
        QStringLiteral("Oracle"), QStringLiteral("Home"), QStringLiteral("Pultron"), QStringLiteral("Excel"),
        QStringLiteral("Kiv"), QStringLiteral("Term"), QStringLiteral("Windows"), QStringLiteral("Debug"),
        QStringLiteral("Trace"), QStringLiteral("flags"), QStringLiteral("more"), QStringLiteral("nil"),
        QStringLiteral("ds"), QStringLiteral("char"), QStringLiteral("fmt"), QStringLiteral("set"),
        QStringLiteral("dv_user"), QStringLiteral("bit_index"), QStringLiteral("exp"), QStringLiteral("expr"),
        QStringLiteral("search_string"), QStringLiteral("replacement_string"), QStringLiteral("xml"),
        QStringLiteral("dll"), QStringLiteral("log"), QStringLiteral("ini"), QStringLiteral("zip"),
        QStringLiteral("bin"), QStringLiteral("txt"), QStringLiteral("reg"), QStringLiteral("Internet"),
        QStringLiteral("Enter"), QStringLiteral("Esc"), QStringLiteral("Ctrl"), QStringLiteral("Shift"),
        QStringLiteral("Alt"), QStringLiteral("Del"), QStringLiteral("Ins"), QStringLiteral("Tab"),
        QStringLiteral("mail"), QStringLiteral("Debugger"), QStringLiteral("Homes"), QStringLiteral("Default"),
        // SQL of the filter dialog's operator and function lists.
        QStringLiteral("between"), QStringLiteral("in"), QStringLiteral("is"), QStringLiteral("null"),
        QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("like"),
        QStringLiteral("escape"), QStringLiteral("option"), QStringLiteral("nlsparams"),
    };
    return words;
}

// An identifier, an abbreviation or a single letter rather than a word of a sentence.
bool isTechnical(const QString &word)
{
    if (word.size() == 1 || latinWords().contains(word))
        return true;
    if (word.contains(u'_') || std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); }))
        return true;
    if (word == word.toUpper())
        return true;
    // A Russian letter written with two Latin capitals at the start of a word ("SHablon",
    // "CHislo") is a transliteration, not a name.
    static const QRegularExpression transliterated(QStringLiteral("^(SHCH|SH|CH|ZH|KH|TS|JU|JA|JO|JE|YU|YA)[a-z']+$"));
    if (transliterated.match(word).hasMatch())
        return false;
    // CamelCase names of classes and routines: a capital after the first letter.
    return std::any_of(word.cbegin() + 1, word.cend(), [](QChar c) { return c.isUpper(); });
}

bool hasCyrillic(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

} // namespace

TextRules::TextRules(int language) : m_language(language) {}

void TextRules::addDataValues(const QStringList &values)
{
    for (const QString &value : values) {
        // Short values ("1", "С") would cut words of form texts apart.
        if (value.trimmed().size() >= 3 && !m_data.contains(value))
            m_data.append(value);
    }
    std::sort(m_data.begin(), m_data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

QStringList TextRules::literalsOf(const QString &sql)
{
    // A scan rather than a pattern: an apostrophe in a "--" comment opens no literal.
    QStringList values;
    QString current;
    bool inLiteral = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (inLiteral) {
            if (c != u'\'')
                current += c;
            else if (i + 1 < sql.size() && sql.at(i + 1) == u'\'')
                current += sql.at(++i);
            else {
                values << current;
                current.clear();
                inLiteral = false;
            }
        } else if (c == u'\'') {
            inLiteral = true;
        } else if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            while (i < sql.size() && sql.at(i) != u'\n')
                ++i;
        }
    }
    return values;
}

QStringList TextRules::demoDataValues()
{
    QStringList values;
    for (const QString &folder : {QStringLiteral(":/kivdb/demo"), QStringLiteral(":/kivdb/schema")}) {
        for (QDirIterator it(folder, {QStringLiteral("*.sql")}, QDir::Files); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                values << literalsOf(QString::fromUtf8(file.readAll()));
        }
    }
    return values;
}

QString TextRules::withoutData(QString text) const
{
    for (const QString &value : m_data)
        text.replace(value, QStringLiteral(" "));
    // Paths, addresses and e-mail addresses are names, not words.
    static const QRegularExpression names(QStringLiteral("\\S*(/|\\\\|@)\\S*"));
    text.replace(names, QStringLiteral(" "));
    // Initials that the staff views build from the names ("Г.", "И.С.").
    static const QRegularExpression initials(QStringLiteral("\\b[\\x{0410}-\\x{042F}\\x{0401}]\\."),
                                             QRegularExpression::UseUnicodePropertiesOption);
    return text.remove(initials);
}

QString TextRules::fault(const QString &text) const
{
    const QString judged = withoutData(text);
    if (m_language == Russian) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_]*('[A-Za-z]+)?"));
        for (auto it = word.globalMatch(judged); it.hasNext();) {
            const QString w = it.next().captured(0);
            if (!isTechnical(w))
                return QStringLiteral("Latin word \"%1\" (transliteration?)").arg(w);
        }
        return {};
    }
    // Data carries no "?": a marked text is a system text, the data's values among them.
    static const QRegularExpression untranslated(QStringLiteral("(^|\\s)\\?\\S"));
    if (text.contains(untranslated))
        return QStringLiteral("marked untranslated (\"?\")");
    if (hasCyrillic(judged))
        return QStringLiteral("Cyrillic text");
    return {};
}
