#include "sqltext_p.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace db::sqltext {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Skips a quoted string, comment or dollar-quoted block starting at i; returns the index
// after it, or i when nothing is skipped there.
int skipInert(const QString &s, int i)
{
    const int n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"') {
        int j = i + 1;
        while (j < n) {
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const int e = s.indexOf(u'\n', i);
        return e < 0 ? n : e;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const int e = s.indexOf(QLatin1String("*/"), i + 2);
        return e < 0 ? n : e + 2;
    }
    if (c == u'$') {
        int j = i + 1;
        while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
            ++j;
        if (j < n && s[j] == u'$' && (j == i + 1 || !s[i + 1].isDigit())) {
            const QString tag = s.mid(i, j - i + 1);
            const int e = s.indexOf(tag, j + 1);
            return e < 0 ? n : e + tag.size();
        }
    }
    return i;
}

int nameEnd(const QString &s, int i)
{
    while (i < s.size() && isNameChar(s[i]))
        ++i;
    return i;
}

template<typename Fn>
void scan(const QString &s, QChar marker, Fn onName)
{
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const int skipped = skipInert(s, i);
        if (skipped != i) { i = skipped; continue; }
        if (s[i] == marker && i + 1 < n && isNameStart(s[i + 1])
            && (marker != u':' || i == 0 || s[i - 1] != u':')) {
            const int e = nameEnd(s, i + 1);
            onName(i, e);
            i = e;
            continue;
        }
        if (marker == u':' && s[i] == u':' && i + 1 < n && s[i + 1] == u':') { i += 2; continue; }
        ++i;
    }
}

QStringList distinctNames(const QString &sql, QChar marker)
{
    QStringList names;
    QSet<QString> seen;
    scan(sql, marker, [&](int b, int e) {
        const QString name = sql.mid(b + 1, e - b - 1).toUpper();
        if (!seen.contains(name)) { seen.insert(name); names << name; }
    });
    return names;
}

} // namespace

namespace {
Positional replacePlaceholders(const QString &sql, const std::function<QString(int number)> &placeholder)
{
    Positional out;
    int last = 0;
    scan(sql, u':', [&](int b, int e) {
        out.text += sql.mid(last, b - last);
        out.names << sql.mid(b + 1, e - b - 1).toUpper();
        out.text += placeholder(int(out.names.size()));
        last = e;
    });
    out.text += sql.mid(last);
    return out;
}
} // namespace

Positional toPositional(const QString &sql)
{
    return replacePlaceholders(sql, [](int) { return QStringLiteral("?"); });
}

Positional toNumbered(const QString &sql)
{
    return replacePlaceholders(sql, [](int number) { return u'$' + QString::number(number); });
}

QStringList paramNames(const QString &sql) { return distinctNames(sql, u':'); }
QStringList macroNames(const QString &sql) { return distinctNames(sql, u'&'); }

QString expandMacros(const QString &sql, const std::function<QString(const QString &)> &value)
{
    QString out;
    int last = 0;
    scan(sql, u'&', [&](int b, int e) {
        out += sql.mid(last, b - last);
        const QString name = sql.mid(b + 1, e - b - 1);
        if (sql.mid(e, 3).compare(QLatin1String(".X$"), Qt::CaseInsensitive) == 0) {
            value(name); // still checked
            last = e + 1;
            return;
        }
        out += value(name);
        last = e;
    });
    out += sql.mid(last);
    return out;
}

QStringList splitStatements(const QString &script)
{
    QStringList out;
    const int n = script.size();
    int start = 0;
    int i = 0;
    auto flush = [&](int end) {
        const QString stmt = script.mid(start, end - start).trimmed();
        if (!stmt.isEmpty()) {
            // A statement of comments alone is nothing to run.
            QString bare = stmt;
            bool onlyComments = true;
            int k = 0;
            while (k < bare.size()) {
                const int s = skipInert(bare, k);
                if (s != k && (bare[k] == u'-' || bare[k] == u'/')) { k = s; continue; }
                if (!bare[k].isSpace()) { onlyComments = false; break; }
                ++k;
            }
            if (!onlyComments)
                out << stmt;
        }
    };
    while (i < n) {
        const int skipped = skipInert(script, i);
        if (skipped != i) { i = skipped; continue; }
        const QChar c = script[i];
        if (c == u';') {
            flush(i);
            start = ++i;
            continue;
        }
        // A line holding only "/" ends a block.
        if (c == u'/' && (i == 0 || script[i - 1] == u'\n')) {
            int j = i + 1;
            while (j < n && script[j] != u'\n' && script[j].isSpace())
                ++j;
            if (j >= n || script[j] == u'\n') {
                flush(i);
                start = i = j;
                continue;
            }
        }
        ++i;
    }
    flush(n);
    return out;
}

bool isQuery(const QString &sql)
{
    QString s = sql;
    int i = 0;
    while (i < s.size()) {
        const int skipped = skipInert(s, i);
        if (skipped != i && (s[i] == u'-' || s[i] == u'/')) { i = skipped; continue; }
        if (s[i].isSpace() || s[i] == u'(') { ++i; continue; }
        break;
    }
    const QString word = s.mid(i, nameEnd(s, i) - i).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH")
        || word == QLatin1String("VALUES") || word == QLatin1String("PRAGMA");
}

int trailingOrderBy(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    int found = -1;
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const int skipped = skipInert(sql, i);
        if (skipped != i) { i = skipped; continue; }
        const QChar c = sql[i];
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (depth == 0 && (c == u'O' || c == u'o') && (i == 0 || !isNameChar(sql[i - 1]))) {
            const auto m = orderBy.match(sql, i, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch())
                found = i;
        }
        ++i;
    }
    return found;
}

bool isIdentifier(const QString &name, int maxLength)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    return name.size() <= maxLength && re.match(name).hasMatch();
}

bool isSafeMacroValue(const QString &value)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$#.,*\\s]*$"));
    if (!re.match(value).hasMatch())
        return false;
    // Words that would start another statement or clause never pass.
    static const QSet<QString> forbidden = {
        QStringLiteral("SELECT"), QStringLiteral("UNION"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"),
        QStringLiteral("FROM"), QStringLiteral("INTO"), QStringLiteral("CREATE"),
        QStringLiteral("ALTER"), QStringLiteral("GRANT"), QStringLiteral("EXECUTE"),
        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("ATTACH"),
        QStringLiteral("PRAGMA"), QStringLiteral("TRUNCATE")};
    static const QRegularExpression words(QStringLiteral("[A-Za-z_][A-Za-z0-9_$#]*"));
    for (auto it = words.globalMatch(value); it.hasNext();) {
        if (forbidden.contains(it.next().captured().toUpper()))
            return false;
    }
    return true;
}

} // namespace db::sqltext
