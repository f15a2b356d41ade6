#include "sortclause_p.h"

#include <QtCore/QList>

namespace {

struct Token
{
    QString text; // words upper case; quoted identifiers without their quotes
    int depth = 0;
    bool word = false;
};

qsizetype skipQuoted(const QString &sql, qsizetype i, QChar quote, QString *inner)
{
    for (++i; i < sql.size(); ++i) {
        if (sql.at(i) != quote) {
            if (inner)
                inner->append(sql.at(i));
            continue;
        }
        if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
            if (inner)
                inner->append(quote);
            ++i;
            continue;
        }
        return i + 1;
    }
    return i;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
        || c == QLatin1Char('.');
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < sql.size() && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (c == QLatin1Char('\'')) {
            i = skipQuoted(sql, i, c, nullptr);
            tokens.append({QStringLiteral("''"), depth, false});
        } else if (c == QLatin1Char('"')) {
            QString inner;
            i = skipQuoted(sql, i, c, &inner);
            tokens.append({inner.toUpper(), depth, true});
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < sql.size() && (isWordChar(sql.at(i)) || sql.at(i) == QLatin1Char('"')))
                ++i;
            tokens.append({sql.mid(start, i - start).toUpper().remove(QLatin1Char('"')), depth, true});
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            tokens.append({QString(c), c == QLatin1Char('(') ? depth - 1 : depth, false});
            if (c == QLatin1Char(')'))
                depth = qMax(0, depth - 1);
            ++i;
        }
    }
    return tokens;
}

bool endsClause(const Token &token)
{
    static const QStringList stops{QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("FETCH"),
                                   QStringLiteral("FOR")};
    return token.depth == 0 && token.word && stops.contains(token.text);
}

} // namespace

OrderClause trailingOrderClause(const QString &sql)
{
    const QList<Token> tokens = tokenize(sql);
    qsizetype start = -1;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].depth == 0 && tokens[i].word && tokens[i].text == QLatin1String("ORDER")
            && tokens[i + 1].word && tokens[i + 1].text == QLatin1String("BY"))
            start = i + 2;
    }
    OrderClause clause;
    if (start < 0)
        return clause;
    clause.found = true;
    bool itemStart = true;
    for (qsizetype i = start; i < tokens.size() && !endsClause(tokens[i]); ++i) {
        const Token &token = tokens[i];
        if (token.depth == 0 && token.text == QLatin1String(",")) {
            itemStart = true;
            continue;
        }
        if (token.depth == 0 && token.word && token.text == QLatin1String("DESC"))
            clause.hasDesc = true;
        if (itemStart && token.word) {
            clause.columns.append(token.text.section(QLatin1Char('.'), -1));
            itemStart = false;
        } else if (itemStart) {
            itemStart = false;
        }
    }
    return clause;
}
