#include "filterexpr_p.h"

#include "error.h"
#include "field.h"
#include "variantaccess_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QSet>

#include <algorithm>
#include <list>

namespace db::filter {

namespace {

struct Token
{
    enum class Type { End, Name, String, Number, Op, Arith, Comma, LParen, RParen };
    Type type = Type::End;
    QString text;
};

[[noreturn]] void syntaxError(const QString &text, const QString &detail)
{
    throw Error(ErrorCode::InvalidSql, QStringLiteral("DataSet::setFilter"),
                QStringLiteral("cannot read the filter \"%1\": %2").arg(text, detail));
}

// Reads a quoted text or name starting at i; returns the index after the closing quote.
int readQuoted(const QString &s, int i, QString *text)
{
    const QChar quote = s[i];
    int j = i + 1;
    for (;;) {
        if (j >= s.size())
            syntaxError(s, quote == u'\'' ? QStringLiteral("unterminated text") : QStringLiteral("unterminated name"));
        if (s[j] == quote) {
            if (quote == u'\'' && j + 1 < s.size() && s[j + 1] == quote) { *text += quote; j += 2; continue; }
            return j + 1;
        }
        *text += s[j++];
    }
}

bool matchOperator(const QString &s, int i, QList<Token> &out)
{
    static const QList<std::pair<QString, Token::Type>> ops = {
        {QStringLiteral("<>"), Token::Type::Op}, {QStringLiteral("<="), Token::Type::Op},
        {QStringLiteral(">="), Token::Type::Op}, {QStringLiteral("!="), Token::Type::Op},
        {QStringLiteral("**"), Token::Type::Arith}, {QStringLiteral("||"), Token::Type::Arith},
        {QStringLiteral("="), Token::Type::Op}, {QStringLiteral("<"), Token::Type::Op},
        {QStringLiteral(">"), Token::Type::Op}, {QStringLiteral("+"), Token::Type::Arith},
        {QStringLiteral("-"), Token::Type::Arith}, {QStringLiteral("*"), Token::Type::Arith},
        {QStringLiteral("/"), Token::Type::Arith}, {QStringLiteral(","), Token::Type::Comma}};
    for (const auto &[op, type] : ops) {
        if (QStringView(s).mid(i, op.size()) == op) {
            out.append({type, op == QLatin1String("!=") ? QStringLiteral("<>") : op});
            return true;
        }
    }
    return false;
}

QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == u'(') { out.append({Token::Type::LParen, QStringLiteral("(")}); ++i; continue; }
        if (c == u')') { out.append({Token::Type::RParen, QStringLiteral(")")}); ++i; continue; }
        if (c == u'\'' || c == u'"') {
            QString text;
            i = readQuoted(s, i, &text);
            out.append({c == u'\'' ? Token::Type::String : Token::Type::Name, text});
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.append({Token::Type::Number, s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'$' || s[j] == u'#'))
                ++j;
            out.append({Token::Type::Name, s.mid(i, j - i)});
            i = j;
            continue;
        }
        const QStringView two = QStringView(s).mid(i, 2);
        if (two == u"--" || two == u"/*")
            syntaxError(s, QStringLiteral("comments are not allowed"));
        if (!matchOperator(s, i, out))
            syntaxError(s, QStringLiteral("unexpected \"%1\"").arg(c));
        i += out.last().text == QLatin1String("<>") && two == u"!=" ? 2 : int(out.last().text.size());
    }
    out.append({Token::Type::End, QString()});
    return out;
}

// Words that start another statement or clause: never a field.
bool isReserved(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("UNION"),
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"),
        QStringLiteral("EXISTS"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("HAVING"), QStringLiteral("CASE"), QStringLiteral("WITH"),
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("IS"),
        QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("BETWEEN"), QStringLiteral("ESCAPE")};
    return words.contains(word.toUpper());
}

class Parser
{
public:
    Parser(const QString &text, Syntax syntax) : m_text(text), m_tokens(tokenize(text)), m_syntax(syntax) {}

    std::unique_ptr<Node> parseAll()
    {
        auto node = parseOr();
        if (peek().type != Token::Type::End)
            syntaxError(m_text, QStringLiteral("unexpected \"%1\"").arg(peek().text));
        return node;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    Token take() { return m_tokens[m_pos++]; }
    bool isWord(const char *word) const
    {
        return peek().type == Token::Type::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isArith(const char *op) const { return peek().type == Token::Type::Arith && peek().text == QLatin1String(op); }
    void expect(Token::Type type, const char *what)
    {
        if (take().type != type)
            syntaxError(m_text, QStringLiteral("\"%1\" expected").arg(QLatin1String(what)));
    }
    void requireServer() const
    {
        if (m_syntax == Syntax::Local)
            syntaxError(m_text, QStringLiteral("a local filter takes fields, values, comparisons, LIKE and IS NULL only"));
    }
    std::unique_ptr<Node> server(std::unique_ptr<Node> node) const
    {
        requireServer();
        return node;
    }

    // Counts one level of the parser's recursion for as long as it lives.
    class Level
    {
    public:
        explicit Level(Parser &p) : m_p(p)
        {
            if (++m_p.m_depth > MaxFilterDepth)
                m_p.tooDeep();
        }
        ~Level() { --m_p.m_depth; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Parser &m_p;
    };

    [[noreturn]] void tooDeep()
    {
        m_tooDeep = true;
        syntaxError(m_text, QStringLiteral("nested deeper than %1 levels").arg(MaxFilterDepth));
    }

    // Every node is made here or in list(), so the height of the tree is known as it grows:
    // a long chain of arithmetic is refused before walking it could exhaust the stack.
    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return measured(std::move(n));
    }

    std::unique_ptr<Node> measured(std::unique_ptr<Node> n)
    {
        int below = 0;
        for (const Node *child : {n->left.get(), n->right.get()})
            below = child ? std::max(below, child->height) : below;
        for (const auto &arg : n->args)
            below = std::max(below, arg->height);
        n->height = below + 1;
        if (n->height > MaxFilterDepth)
            tooDeep();
        return n;
    }

    // A run of operands joined by one word (OR, AND) becomes one node holding them all.
    template<typename Next>
    std::unique_ptr<Node> chain(Node::Kind kind, const char *word, Next next)
    {
        auto first = (this->*next)();
        if (!isWord(word))
            return first;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->args.push_back(std::move(first));
        while (isWord(word)) {
            take();
            n->args.push_back((this->*next)());
        }
        return measured(std::move(n));
    }

    std::unique_ptr<Node> negated(std::unique_ptr<Node> n, bool negate)
    {
        return negate ? binary(Node::Kind::Not, std::move(n), nullptr) : std::move(n);
    }

    std::unique_ptr<Node> parseOr() { return chain(Node::Kind::Or, "OR", &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return chain(Node::Kind::And, "AND", &Parser::parseNot); }

    // A parenthesis opens either a group of conditions or an operand: a group is taken
    // when the text inside is a condition and nothing after the ")" continues an operand.
    std::unique_ptr<Node> parseNot()
    {
        const Level level(*this);
        if (isWord("NOT")) {
            take();
            return binary(Node::Kind::Not, parseNot(), nullptr);
        }
        if (peek().type == Token::Type::LParen) {
            const int save = m_pos;
            take();
            try {
                auto inner = parseOr();
                if (peek().type == Token::Type::RParen) {
                    take();
                    if (!continuesOperand())
                        return inner;
                }
            } catch (const Error &) {
                // Not a group of conditions: read it again as an operand below.
                if (m_tooDeep)
                    throw;
            }
            m_pos = save;
        }
        return parseComparison();
    }

    bool continuesOperand() const
    {
        return peek().type == Token::Type::Op || peek().type == Token::Type::Arith || isWord("IS") || isWord("LIKE")
            || isWord("BETWEEN") || isWord("IN") || isWord("NOT");
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseExpression();
        if (isWord("IS")) {
            take();
            bool negate = false;
            if (isWord("NOT")) { take(); negate = true; }
            if (!isWord("NULL")) syntaxError(m_text, QStringLiteral("NULL expected after IS"));
            take();
            return binary(negate ? Node::Kind::IsNotNull : Node::Kind::IsNull, std::move(left), nullptr);
        }
        bool negate = false;
        if (isWord("NOT")) {
            take();
            negate = true;
            if (!isWord("LIKE") && !isWord("BETWEEN") && !isWord("IN"))
                syntaxError(m_text, QStringLiteral("LIKE, BETWEEN or IN expected after NOT"));
        }
        if (isWord("LIKE"))
            return negated(parseLike(std::move(left)), negate);
        if (isWord("BETWEEN"))
            return negated(parseBetween(std::move(left)), negate);
        if (isWord("IN"))
            return negated(parseIn(std::move(left)), negate);
        if (peek().type != Token::Type::Op)
            syntaxError(m_text, QStringLiteral("comparison expected"));
        const QString op = take().text;
        auto n = binary(Node::Kind::Compare, std::move(left), parseExpression());
        n->op = op;
        n->opCode = op == QLatin1String("=") ? Node::Op::Eq : op == QLatin1String("<>") ? Node::Op::Ne
                  : op == QLatin1String("<") ? Node::Op::Lt : op == QLatin1String("<=") ? Node::Op::Le
                  : op == QLatin1String(">") ? Node::Op::Gt : Node::Op::Ge;
        return n;
    }

    std::unique_ptr<Node> parseLike(std::unique_ptr<Node> left)
    {
        take();
        auto n = binary(Node::Kind::Like, std::move(left), parseExpression());
        if (isWord("ESCAPE")) {
            take();
            if (peek().type != Token::Type::String || peek().text.size() != 1)
                syntaxError(m_text, QStringLiteral("ESCAPE takes one character in quotes"));
            requireServer();
            n->args.push_back(parseExpression());
        }
        return n;
    }

    std::unique_ptr<Node> parseBetween(std::unique_ptr<Node> left)
    {
        take();
        auto n = server(binary(Node::Kind::Between, std::move(left), parseExpression()));
        if (!isWord("AND"))
            syntaxError(m_text, QStringLiteral("AND expected in BETWEEN"));
        take();
        n->args.push_back(parseExpression());
        return measured(std::move(n));
    }

    std::unique_ptr<Node> parseIn(std::unique_ptr<Node> left)
    {
        take();
        auto n = server(binary(Node::Kind::In, std::move(left), nullptr));
        expect(Token::Type::LParen, "(");
        n->args = parseList();
        return measured(std::move(n));
    }

    // One or more expressions separated by commas, then ")".
    std::vector<std::unique_ptr<Node>> parseList()
    {
        std::vector<std::unique_ptr<Node>> list;
        list.push_back(parseExpression());
        while (peek().type == Token::Type::Comma) {
            take();
            list.push_back(parseExpression());
        }
        expect(Token::Type::RParen, ")");
        return list;
    }

    std::unique_ptr<Node> arith(const QString &op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = server(binary(Node::Kind::Arith, std::move(l), std::move(r)));
        n->op = op;
        return n;
    }

    // + - and || bind loosest, then * and /, then **.
    std::unique_ptr<Node> parseExpression()
    {
        auto left = parseTerm();
        while (isArith("+") || isArith("-") || isArith("||")) {
            const QString op = take().text;
            left = arith(op, std::move(left), parseTerm());
        }
        return left;
    }

    std::unique_ptr<Node> parseTerm()
    {
        auto left = parseFactor();
        while (isArith("*") || isArith("/")) {
            const QString op = take().text;
            left = arith(op, std::move(left), parseFactor());
        }
        return left;
    }

    std::unique_ptr<Node> parseFactor()
    {
        const Level level(*this);
        auto left = parseUnary();
        if (isArith("**")) {
            take();
            return arith(QStringLiteral("**"), std::move(left), parseFactor());
        }
        return left;
    }

    std::unique_ptr<Node> parseUnary()
    {
        if (isArith("-") || isArith("+")) {
            const bool minus = take().text == QLatin1String("-");
            if (peek().type == Token::Type::Number) {
                auto n = parseOperand();
                if (minus)
                    n->value = n->value.typeId() == QMetaType::LongLong ? QVariant(-n->value.toLongLong()) : QVariant(-n->value.toDouble());
                return n;
            }
            const Level level(*this);
            auto operand = parseUnary();
            return minus ? server(binary(Node::Kind::Negate, std::move(operand), nullptr)) : std::move(operand);
        }
        return parseOperand();
    }

    std::unique_ptr<Node> parseOperand()
    {
        const Token t = take();
        auto n = std::make_unique<Node>();
        switch (t.type) {
        case Token::Type::String:
            n->kind = Node::Kind::Literal;
            n->value = t.text;
            return n;
        case Token::Type::Number: {
            n->kind = Node::Kind::Literal;
            bool ok = false;
            const qint64 i = t.text.toLongLong(&ok);
            n->value = ok ? QVariant(i) : QVariant(t.text.toDouble());
            return n;
        }
        case Token::Type::Name:
            return parseName(t);
        case Token::Type::LParen: {
            auto inner = parseExpression();
            expect(Token::Type::RParen, ")");
            return inner;
        }
        default:
            syntaxError(m_text, t.type == Token::Type::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected \"%1\"").arg(t.text));
        }
    }

    std::unique_ptr<Node> parseName(const Token &t)
    {
        auto n = std::make_unique<Node>();
        const QString upper = t.text.toUpper();
        if (upper == QLatin1String("NULL")) {
            n->kind = Node::Kind::Literal;
            return n;
        }
        if (isReserved(upper))
            syntaxError(m_text, QStringLiteral("unexpected \"%1\"").arg(t.text));
        const bool call = peek().type == Token::Type::LParen;
        if (m_syntax == Syntax::Server && (call || upper == QLatin1String("SYSDATE") || upper == QLatin1String("USER"))) {
            n->kind = Node::Kind::Call;
            n->name = upper;
            if (call) {
                take();
                n->args = parseList();
            }
            return measured(std::move(n));
        }
        n->kind = Node::Kind::FieldRef;
        n->name = upper;
        return n;
    }

    QString m_text;
    QList<Token> m_tokens;
    Syntax m_syntax;
    int m_pos = 0;
    int m_depth = 0;
    bool m_tooDeep = false; // a refusal that reading the text another way cannot mend
};

void collect(const Node &node, QStringList &names)
{
    if (node.kind == Node::Kind::FieldRef && !names.contains(node.name))
        names << node.name;
    if (node.left) collect(*node.left, names);
    if (node.right) collect(*node.right, names);
    for (const auto &arg : node.args)
        collect(*arg, names);
}

bool isNumber(const QVariant &v, double *out)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::Bool:
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Float:
        *out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

bool isIntegral(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int;
}

bool holds(Node::Op op, int c)
{
    switch (op) {
    case Node::Op::Eq: return c == 0;
    case Node::Op::Ne: return c != 0;
    case Node::Op::Lt: return c < 0;
    case Node::Op::Le: return c <= 0;
    case Node::Op::Gt: return c > 0;
    case Node::Op::Ge: return c >= 0;
    }
    return false;
}

int compareValues(const QVariant &a, const QVariant &b)
{
    if (isIntegral(a) && isIntegral(b)) {
        const qint64 x = a.toLongLong();
        const qint64 y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = 0, y = 0;
    const bool numericSide = a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString;
    if (numericSide && isNumber(a, &x) && isNumber(b, &y))
        return x < y ? -1 : (x > y ? 1 : 0);
    const QString s = canonicalText(a);
    const QString t = canonicalText(b);
    return s < t ? -1 : (s > t ? 1 : 0);
}

bool likeMatch(const QString &text, const QString &pattern)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == u'%') re += QLatin1String(".*");
        else if (c == u'_') re += u'.';
        else re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re), QRegularExpression::DotMatchesEverythingOption)
        .match(text).hasMatch();
}

template<typename Value>
bool evalNode(const Node &node, const Value &valueOf)
{
    // References, not copies: this runs for every row of a filtered data set.
    auto operand = [&](const Node &n) -> const QVariant & {
        return n.kind == Node::Kind::FieldRef ? valueOf(n) : n.value;
    };
    switch (node.kind) {
    case Node::Kind::Or:
        return std::any_of(node.args.begin(), node.args.end(), [&](const auto &arg) { return evalNode(*arg, valueOf); });
    case Node::Kind::And:
        return std::all_of(node.args.begin(), node.args.end(), [&](const auto &arg) { return evalNode(*arg, valueOf); });
    case Node::Kind::Not:
        return !evalNode(*node.left, valueOf);
    case Node::Kind::IsNull:
        return operand(*node.left).isNull();
    case Node::Kind::IsNotNull:
        return !operand(*node.left).isNull();
    case Node::Kind::Like: {
        const QVariant &a = operand(*node.left);
        const QVariant &b = operand(*node.right);
        return !a.isNull() && !b.isNull() && likeMatch(canonicalText(a), canonicalText(b));
    }
    case Node::Kind::Compare: {
        const QVariant &a = operand(*node.left);
        const QVariant &b = operand(*node.right);
        const qint64 *x = variant::integerIn(a);
        const qint64 *y = x ? variant::integerIn(b) : nullptr;
        if (x && y)
            return holds(node.opCode, *x < *y ? -1 : (*x > *y ? 1 : 0));
        if (variant::isNull(a) || variant::isNull(b))
            return false;
        // A text ending in '*' compared for equality matches as a prefix.
        if (node.opCode == Node::Op::Eq && b.typeId() == QMetaType::QString && b.toString().endsWith(u'*'))
            return canonicalText(a).startsWith(b.toString().chopped(1));
        return holds(node.opCode, compareValues(a, b));
    }
    case Node::Kind::FieldRef:
    case Node::Kind::Literal:
        break;
    case Node::Kind::Arith: case Node::Kind::Negate: case Node::Kind::Between:
    case Node::Kind::In: case Node::Kind::Call:
        return false; // server syntax: parse() refuses it for a local filter
    }
    const QVariant &v = operand(node);
    return !v.isNull() && v.toBool();
}

} // namespace

std::unique_ptr<Node> parse(const QString &text, Syntax syntax)
{
    if (text.size() > MaxFilterLength)
        syntaxError(text.left(80) + QStringLiteral("..."),
                    QStringLiteral("longer than %1 characters").arg(MaxFilterLength));
    if (text.trimmed().isEmpty())
        syntaxError(text, QStringLiteral("empty"));
    return Parser(text, syntax).parseAll();
}

QStringList fieldNames(const Node &node)
{
    QStringList names;
    collect(node, names);
    return names;
}

bool evaluate(const Node &node, const std::function<QVariant(const QString &)> &fieldValue)
{
    std::list<QVariant> values; // keeps every value alive for the references handed out
    return evalNode(node, [&](const Node &n) -> const QVariant & { return values.emplace_back(fieldValue(n.name)); });
}

void bind(Node &node, const std::function<int(const QString &)> &indexOf)
{
    if (node.kind == Node::Kind::FieldRef)
        node.index = indexOf(node.name);
    if (node.left) bind(*node.left, indexOf);
    if (node.right) bind(*node.right, indexOf);
    for (const auto &arg : node.args)
        bind(*arg, indexOf);
}

bool evaluate(const Node &node, const QVariantList &row)
{
    static const QVariant null;
    return evalNode(node, [&](const Node &n) -> const QVariant & {
        return n.index < 0 || n.index >= row.size() ? null : row.at(n.index);
    });
}

} // namespace db::filter

// Writing a parsed server condition as SQL for one engine. Values are bound; the only
// text written as it stands is what this part makes: column names through the dialect,
// numbers the parser read, and the fixed pieces of each function's translation.

namespace db::filter {

namespace {

using Engine = SqlDialect::Engine;

[[noreturn]] void refuse(const QString &detail)
{
    throw Error(ErrorCode::InvalidSql, QStringLiteral("Query::setFilterSql"), detail);
}

// A function the free condition offers: its SQL on each engine for a number of arguments,
// %1, %2, %3 standing for the arguments (each may appear more than once).
struct Translation
{
    const char *sqlite;
    const char *postgres;
};

const QHash<QString, Translation> &translations()
{
    // Key: NAME/argument count.
    static const QHash<QString, Translation> table = {
        {QStringLiteral("ABS/1"), {"abs(%1)", "abs(%1)"}},
        {QStringLiteral("CEIL/1"), {"ceil(%1)", "ceil(%1)"}},
        {QStringLiteral("FLOOR/1"), {"floor(%1)", "floor(%1)"}},
        {QStringLiteral("EXP/1"), {"exp(%1)", "exp(%1)"}},
        {QStringLiteral("LN/1"), {"ln(%1)", "ln(%1)"}},
        {QStringLiteral("LOG/2"), {"log(%1, %2)", "log(CAST(%1 AS numeric), CAST(%2 AS numeric))"}},
        {QStringLiteral("MOD/2"), {"mod(%1, %2)", "mod(%1, %2)"}},
        {QStringLiteral("POWER/2"), {"power(%1, %2)", "power(%1, %2)"}},
        {QStringLiteral("SQRT/1"), {"sqrt(%1)", "sqrt(%1)"}},
        {QStringLiteral("ROUND/1"), {"round(%1)", "round(%1)"}},
        {QStringLiteral("ROUND/2"), {"round(%1, %2)", "round(CAST(%1 AS numeric), %2)"}},
        {QStringLiteral("TRUNC/1"), {"trunc(%1)", "trunc(%1)"}},
        {QStringLiteral("TRUNC/2"), {"(trunc((%1) * power(10, %2)) / power(10, %2))", "trunc(CAST(%1 AS numeric), %2)"}},
        {QStringLiteral("LOWER/1"), {"lower(%1)", "lower(CAST(%1 AS TEXT))"}},
        {QStringLiteral("UPPER/1"), {"upper(%1)", "upper(CAST(%1 AS TEXT))"}},
        {QStringLiteral("LTRIM/1"), {"ltrim(%1)", "ltrim(CAST(%1 AS TEXT))"}},
        {QStringLiteral("LTRIM/2"), {"ltrim(%1, %2)", "ltrim(CAST(%1 AS TEXT), %2)"}},
        {QStringLiteral("RTRIM/1"), {"rtrim(%1)", "rtrim(CAST(%1 AS TEXT))"}},
        {QStringLiteral("RTRIM/2"), {"rtrim(%1, %2)", "rtrim(CAST(%1 AS TEXT), %2)"}},
        {QStringLiteral("REPLACE/2"), {"replace(%1, %2, '')", "replace(CAST(%1 AS TEXT), %2, '')"}},
        {QStringLiteral("REPLACE/3"), {"replace(%1, %2, %3)", "replace(CAST(%1 AS TEXT), %2, %3)"}},
        {QStringLiteral("SUBSTR/2"), {"substr(%1, %2)", "substr(CAST(%1 AS TEXT), %2)"}},
        {QStringLiteral("SUBSTR/3"), {"substr(%1, %2, %3)", "substr(CAST(%1 AS TEXT), %2, %3)"}},
        {QStringLiteral("LENGTH/1"), {"length(%1)", "length(CAST(%1 AS TEXT))"}},
        // Like the || operator: an empty value (NULL) adds nothing.
        {QStringLiteral("CONCAT/2"),
         {"(COALESCE(CAST(%1 AS TEXT), '') || COALESCE(CAST(%2 AS TEXT), ''))",
          "(COALESCE(CAST(%1 AS TEXT), '') || COALESCE(CAST(%2 AS TEXT), ''))"}},
        {QStringLiteral("NVL/2"), {"COALESCE(%1, %2)", "COALESCE(%1, %2)"}},
        {QStringLiteral("SYSDATE/0"), {"datetime('now', 'localtime')", "CAST(statement_timestamp() AS TIMESTAMP(0))"}},
        // A month later on the same day, or on the month's last day when it has no such day.
        {QStringLiteral("ADD_MONTHS/2"),
         {"min(datetime(%1, (%2) || ' months'),"
          " datetime(date(%1, 'start of month', (%2) || ' months', '+1 month', '-1 day') || ' ' || time(%1)))",
          "(CAST(%1 AS timestamp) + (%2) * INTERVAL '1 month')"}},
        {QStringLiteral("LAST_DAY/1"),
         {"datetime(date(%1, 'start of month', '+1 month', '-1 day') || ' ' || time(%1))",
          "(CAST(date_trunc('month', CAST(%1 AS timestamp)) + INTERVAL '1 month' - INTERVAL '1 day' AS date)"
          " + CAST(CAST(%1 AS timestamp) AS time))"}},
        // Whole months when both days are the same or both are the last of their month,
        // else the rest counted in months of 31 days.
        {QStringLiteral("MONTHS_BETWEEN/2"),
         {"((strftime('%Y', %1) - strftime('%Y', %2)) * 12 + (strftime('%m', %1) - strftime('%m', %2))"
          " + CASE WHEN strftime('%d', %1) = strftime('%d', %2)"
          " OR (strftime('%d', %1, '+1 day') = '01' AND strftime('%d', %2, '+1 day') = '01') THEN 0"
          " ELSE ((strftime('%d', %1) - strftime('%d', %2))"
          " + ((strftime('%s', %1) % 86400) - (strftime('%s', %2) % 86400)) / 86400.0) / 31.0 END)",
          "((EXTRACT(YEAR FROM CAST(%1 AS timestamp)) - EXTRACT(YEAR FROM CAST(%2 AS timestamp))) * 12"
          " + (EXTRACT(MONTH FROM CAST(%1 AS timestamp)) - EXTRACT(MONTH FROM CAST(%2 AS timestamp)))"
          " + CASE WHEN EXTRACT(DAY FROM CAST(%1 AS timestamp)) = EXTRACT(DAY FROM CAST(%2 AS timestamp))"
          " OR (EXTRACT(DAY FROM CAST(%1 AS timestamp) + INTERVAL '1 day') = 1"
          " AND EXTRACT(DAY FROM CAST(%2 AS timestamp) + INTERVAL '1 day') = 1) THEN 0"
          " ELSE ((EXTRACT(DAY FROM CAST(%1 AS timestamp)) - EXTRACT(DAY FROM CAST(%2 AS timestamp)))"
          " + (EXTRACT(EPOCH FROM CAST(CAST(%1 AS timestamp) AS time))"
          " - EXTRACT(EPOCH FROM CAST(CAST(%2 AS timestamp) AS time))) / 86400.0) / 31.0 END)"}},
        {QStringLiteral("TO_CHAR/1"), {"CAST(%1 AS TEXT)", "CAST(%1 AS TEXT)"}},
        {QStringLiteral("TO_NUMBER/1"), {"CAST(%1 AS REAL)", "CAST(%1 AS numeric)"}},
    };
    return table;
}

QString fill(QString pattern, const QStringList &args)
{
    // Substituted in one pass so that an argument's own text is never read as a marker.
    static const QRegularExpression marker(QStringLiteral("%([1-3])"));
    QString out;
    int last = 0;
    for (auto it = marker.globalMatch(pattern); it.hasNext();) {
        const auto m = it.next();
        out += pattern.mid(last, m.capturedStart() - last) + args.value(m.captured(1).toInt() - 1);
        last = m.capturedEnd();
    }
    return out + pattern.mid(last);
}

class Writer
{
public:
    Writer(const SqlDialect &dialect, QVariantMap &binds) : m_dialect(dialect), m_binds(binds) {}

    QString condition(const Node &node)
    {
        switch (node.kind) {
        case Node::Kind::Or:
            return joined(node, " OR ");
        case Node::Kind::And:
            return joined(node, " AND ");
        case Node::Kind::Not:
            return QStringLiteral("(NOT ") + condition(*node.left) + u')';
        case Node::Kind::IsNull:
            return expr(*node.left) + QStringLiteral(" IS NULL");
        case Node::Kind::IsNotNull:
            return expr(*node.left) + QStringLiteral(" IS NOT NULL");
        case Node::Kind::Like: {
            QString sql = expr(*node.left);
            sql += QStringLiteral(" LIKE ") + expr(*node.right);
            if (!node.args.empty())
                sql += QStringLiteral(" ESCAPE ") + expr(*node.args[0]);
            return sql;
        }
        case Node::Kind::Compare: {
            QString sql = expr(*node.left);
            return sql + u' ' + node.op + u' ' + expr(*node.right);
        }
        case Node::Kind::Between: {
            QString sql = u'(' + expr(*node.left);
            sql += QStringLiteral(" BETWEEN ") + expr(*node.right);
            return sql + QStringLiteral(" AND ") + expr(*node.args[0]) + u')';
        }
        case Node::Kind::In: {
            const QString left = expr(*node.left);
            QStringList items;
            for (const auto &arg : node.args)
                items << expr(*arg);
            return u'(' + left + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) + QStringLiteral("))");
        }
        default:
            return expr(node);
        }
    }

private:
    bool postgres() const { return m_dialect.engine == Engine::Postgres; }

    // Left before right, so that the values are bound in the order of the text.
    QString joined(const Node &node, const char *word)
    {
        QString sql(u'(');
        for (const auto &arg : node.args) {
            if (&arg != &node.args.front())
                sql += QLatin1String(word);
            sql += condition(*arg);
        }
        return sql + u')';
    }

    // A text the filter makes itself, typed for the server engine (which cannot guess
    // the type of a lone parameter).
    QString bindText(const QString &text)
    {
        const QString p = bind(text);
        return postgres() ? QStringLiteral("CAST(%1 AS TEXT)").arg(p) : p;
    }

    QString bind(const QVariant &value)
    {
        const QString name = QStringLiteral("KIV_F%1").arg(m_binds.size() + 1);
        m_binds.insert(name, value);
        return u':' + name;
    }

    // A date bound as its canonical text, typed on the server engine.
    QString bindDate(const QDateTime &when)
    {
        const QString p = bind(canonicalText(when));
        return postgres() ? QStringLiteral("CAST(%1 AS timestamp)").arg(p) : p;
    }

    QString expr(const Node &n)
    {
        switch (n.kind) {
        case Node::Kind::FieldRef:
            return m_dialect.column(n.name);
        case Node::Kind::Literal:
            if (n.value.isNull())
                return QStringLiteral("NULL");
            // Numbers come from the parser, never from outside text: they stand as written,
            // which lets the engine type them.
            if (n.value.typeId() == QMetaType::LongLong || n.value.typeId() == QMetaType::Double)
                return canonicalText(n.value);
            return bind(n.value);
        case Node::Kind::Arith:
            return arith(n);
        case Node::Kind::Negate:
            return QStringLiteral("(- %1)").arg(expr(*n.left));
        case Node::Kind::Call:
            return call(n);
        default:
            return u'(' + condition(n) + u')';
        }
    }

    QString arith(const Node &n)
    {
        const QString l = expr(*n.left);
        const QString r = expr(*n.right); // after the left: values bound in text order
        if (n.op == QLatin1String("**"))
            return QStringLiteral("power(%1, %2)").arg(l, r);
        if (n.op == QLatin1String("||"))
            return fill(QString::fromLatin1(translations().value(QStringLiteral("CONCAT/2")).sqlite), {l, r});
        // Division of whole numbers keeps its fraction, as the operator expects.
        if (n.op == QLatin1String("/"))
            return QStringLiteral("(CAST(%1 AS %2) / %3)").arg(l, postgres() ? QStringLiteral("numeric") : QStringLiteral("REAL"), r);
        return u'(' + l + u' ' + n.op + u' ' + r + u')';
    }

    static bool isText(const Node &n) { return n.kind == Node::Kind::Literal && n.value.typeId() == QMetaType::QString; }

    QString textArg(const Node &call, int index, const char *what)
    {
        if (int(call.args.size()) <= index || !isText(*call.args[index]))
            refuse(QStringLiteral("%1: %2 must be a text in quotes").arg(call.name, QLatin1String(what)));
        return call.args[index]->value.toString().trimmed().toUpper();
    }

    bool isDate(const Node &n) const
    {
        if (n.kind == Node::Kind::FieldRef)
            return m_dialect.isDateField && m_dialect.isDateField(n.name);
        if (n.kind != Node::Kind::Call)
            return false;
        static const QSet<QString> dated = {QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"),
                                            QStringLiteral("NEXT_DAY"), QStringLiteral("SYSDATE"),
                                            QStringLiteral("TO_DATE")};
        if (dated.contains(n.name))
            return true;
        return (n.name == QLatin1String("TRUNC") || n.name == QLatin1String("ROUND")) && isDateCall(n);
    }

    // ROUND and TRUNC work on dates when given a format or a date.
    bool isDateCall(const Node &n) const
    {
        return !n.args.empty() && (isDate(*n.args[0]) || (n.args.size() == 2 && isText(*n.args[1])));
    }

    QString call(const Node &n)
    {
        const int count = int(n.args.size());
        if (n.name == QLatin1String("USER") && count == 0)
            return bindText(m_dialect.user.toUpper());
        if (n.name == QLatin1String("USERENV") && count == 1)
            return userEnv(n);
        if ((n.name == QLatin1String("TRUNC") || n.name == QLatin1String("ROUND")) && isDateCall(n))
            return dateRound(n);
        if (n.name == QLatin1String("NEXT_DAY") && count == 2)
            return nextDay(n);
        if (n.name == QLatin1String("TO_CHAR") && count == 2)
            return toChar(n);
        if (n.name == QLatin1String("TO_DATE") && (count == 1 || count == 2))
            return toDate(n);
        const auto it = translations().constFind(n.name + u'/' + QString::number(count));
        if (it == translations().constEnd())
            refuse(QStringLiteral("%1 with %2 argument(s) is not a function a filter can use").arg(n.name).arg(count));
        QStringList args;
        for (const auto &arg : n.args)
            args << expr(*arg);
        return fill(QString::fromLatin1(postgres() ? it->postgres : it->sqlite), args);
    }

    QString userEnv(const Node &n)
    {
        if (textArg(n, 0, "the option") != QLatin1String("TERMINAL"))
            refuse(QStringLiteral("USERENV: only 'TERMINAL' is known"));
        return bindText(QSysInfo::machineHostName().toUpper());
    }

    QString dateRound(const Node &n)
    {
        const QString unit = n.args.size() == 2 ? textArg(n, 1, "the format") : QStringLiteral("DD");
        static const QHash<QString, QString> units = {
            {QStringLiteral("DD"), QStringLiteral("day")}, {QStringLiteral("DDD"), QStringLiteral("day")},
            {QStringLiteral("J"), QStringLiteral("day")}, {QStringLiteral("MM"), QStringLiteral("month")},
            {QStringLiteral("MON"), QStringLiteral("month")}, {QStringLiteral("MONTH"), QStringLiteral("month")},
            {QStringLiteral("YYYY"), QStringLiteral("year")}, {QStringLiteral("YEAR"), QStringLiteral("year")},
            {QStringLiteral("YY"), QStringLiteral("year")}, {QStringLiteral("Y"), QStringLiteral("year")}};
        const QString part = units.value(unit);
        const bool round = n.name == QLatin1String("ROUND");
        if (part.isEmpty() || (round && part != QLatin1String("day")))
            refuse(QStringLiteral("%1: the format '%2' is not supported").arg(n.name, unit));
        const QString d = expr(*n.args[0]);
        if (postgres())
            return round ? QStringLiteral("date_trunc('day', CAST(%1 AS timestamp) + INTERVAL '12 hours')").arg(d)
                         : QStringLiteral("date_trunc('%1', CAST(%2 AS timestamp))").arg(part, d);
        return round ? QStringLiteral("datetime(%1, '+12 hours', 'start of day')").arg(d)
                     : QStringLiteral("datetime(%1, 'start of %2')").arg(d, part);
    }

    QString nextDay(const Node &n)
    {
        static const QList<QStringList> names = {
            {QStringLiteral("SUN"), QStringLiteral("ВС")}, {QStringLiteral("MON"), QStringLiteral("ПН")},
            {QStringLiteral("TUE"), QStringLiteral("ВТ")}, {QStringLiteral("WED"), QStringLiteral("СР")},
            {QStringLiteral("THU"), QStringLiteral("ЧТ")}, {QStringLiteral("FRI"), QStringLiteral("ПТ")},
            {QStringLiteral("SAT"), QStringLiteral("СБ")}};
        static const QStringList fullRussian = {QStringLiteral("ВОСКРЕСЕНЬЕ"), QStringLiteral("ПОНЕДЕЛЬНИК"),
                                                QStringLiteral("ВТОРНИК"), QStringLiteral("СРЕДА"),
                                                QStringLiteral("ЧЕТВЕРГ"), QStringLiteral("ПЯТНИЦА"),
                                                QStringLiteral("СУББОТА")};
        const QString day = textArg(n, 1, "the day");
        int number = -1;
        for (int i = 0; i < 7 && number < 0; ++i) {
            if ((day.size() >= 3 && day.startsWith(names[i][0])) || day == names[i][1] || day == fullRussian[i])
                number = i;
        }
        if (number < 0)
            refuse(QStringLiteral("NEXT_DAY: '%1' is no day of the week").arg(day));
        const QString d = expr(*n.args[0]);
        if (postgres())
            return QStringLiteral("(CAST(%1 AS timestamp) + ((%2 + 6 - CAST(EXTRACT(DOW FROM CAST(%1 AS timestamp)) AS integer)) % 7 + 1)"
                                  " * INTERVAL '1 day')").arg(d).arg(number);
        return QStringLiteral("datetime(%1, '+1 day', 'weekday %2')").arg(d).arg(number);
    }

    // Date formats: the parts both engines write alike.
    QString toChar(const Node &n)
    {
        const QString format = textArg(n, 1, "the format");
        static const QList<std::pair<QString, QString>> parts = {
            {QStringLiteral("YYYY"), QStringLiteral("%Y")}, {QStringLiteral("HH24"), QStringLiteral("%H")},
            {QStringLiteral("MM"), QStringLiteral("%m")}, {QStringLiteral("DD"), QStringLiteral("%d")},
            {QStringLiteral("MI"), QStringLiteral("%M")}, {QStringLiteral("SS"), QStringLiteral("%S")}};
        QString strftime;
        for (int i = 0; i < format.size();) {
            bool matched = false;
            for (const auto &[part, code] : parts) {
                if (QStringView(format).mid(i).startsWith(part)) {
                    strftime += code;
                    i += int(part.size());
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (!QStringLiteral(" .,:/-").contains(format[i]))
                refuse(QStringLiteral("TO_CHAR: the format '%1' is not supported (YYYY MM DD HH24 MI SS)").arg(format));
            strftime += format[i++];
        }
        const QString d = expr(*n.args[0]);
        const QString f = bind(postgres() ? format : strftime);
        return postgres() ? QStringLiteral("to_char(CAST(%1 AS timestamp), %2)").arg(d, f)
                          : QStringLiteral("strftime(%1, %2)").arg(f, d);
    }

    QString toDate(const Node &n)
    {
        if (!isText(*n.args[0])) {
            if (n.args.size() == 2)
                refuse(QStringLiteral("TO_DATE: a format is taken only with a text in quotes"));
            const QString d = expr(*n.args[0]);
            return postgres() ? QStringLiteral("CAST(%1 AS timestamp)").arg(d) : QStringLiteral("datetime(%1)").arg(d);
        }
        const QString text = n.args[0]->value.toString();
        const QString format = n.args.size() == 2 ? textArg(n, 1, "the format") : QStringLiteral("YYYY-MM-DD HH24:MI:SS");
        const QDateTime when = readDate(text, format);
        if (!when.isValid())
            refuse(QStringLiteral("TO_DATE: '%1' does not match '%2'").arg(text, format));
        return bindDate(when);
    }

    // Reads a date by a format of YYYY, YY, RR, MM, DD, HH24, HH, MI, SS: the numbers of the
    // text in the format's order, whatever separates them; parts missing at the end are 0.
    static QDateTime readDate(const QString &text, const QString &format)
    {
        static const QRegularExpression partRe(QStringLiteral("YYYY|YY|RR|MM|DD|HH24|HH|MI|SS"));
        static const QRegularExpression numberRe(QStringLiteral("\\d+"));
        QStringList order;
        for (auto it = partRe.globalMatch(format); it.hasNext();)
            order << it.next().captured();
        QHash<QString, int> value;
        auto numbers = numberRe.globalMatch(text);
        for (const QString &part : order) {
            if (!numbers.hasNext())
                break;
            const QString digits = numbers.next().captured();
            int v = digits.toInt();
            if ((part == QLatin1String("YY") || part == QLatin1String("RR")) && digits.size() <= 2)
                v += v < 50 ? 2000 : 1900;
            value.insert(part.startsWith(u'Y') || part == QLatin1String("RR") ? QStringLiteral("Y") : part.left(2), v);
        }
        if (numbers.hasNext() || !value.contains(QStringLiteral("Y")))
            return {};
        const QDate date(value.value(QStringLiteral("Y")), value.value(QStringLiteral("MM"), 1), value.value(QStringLiteral("DD"), 1));
        const QTime time(value.value(QStringLiteral("HH")), value.value(QStringLiteral("MI")), value.value(QStringLiteral("SS")));
        return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
    }

    const SqlDialect &m_dialect;
    QVariantMap &m_binds;
};

} // namespace

QString toSql(const Node &node, const SqlDialect &dialect, QVariantMap &binds)
{
    return Writer(dialect, binds).condition(node);
}

} // namespace db::filter
