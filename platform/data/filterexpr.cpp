#include "filterexpr_p.h"

#include "error.h"
#include "field.h"
#include "variantaccess_p.h"

#include <QtCore/QRegularExpression>

#include <list>

namespace db::filter {

namespace {

struct Token
{
    enum class Type { End, Name, String, Number, Op, LParen, RParen };
    Type type = Type::End;
    QString text;
};

[[noreturn]] void syntaxError(const QString &text, const QString &detail)
{
    throw Error(ErrorCode::InvalidSql, QStringLiteral("DataSet::setFilter"),
                QStringLiteral("cannot read the filter \"%1\": %2").arg(text, detail));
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
        if (c == u'\'') {
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= n) syntaxError(s, QStringLiteral("unterminated text"));
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') { text += u'\''; j += 2; continue; }
                    break;
                }
                text += s[j++];
            }
            out.append({Token::Type::String, text});
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == u'-' && i + 1 < n && s[i + 1].isDigit()) || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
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
        if (c == u'"' ) {
            const int e = s.indexOf(u'"', i + 1);
            if (e < 0) syntaxError(s, QStringLiteral("unterminated name"));
            out.append({Token::Type::Name, s.mid(i + 1, e - i - 1)});
            i = e + 1;
            continue;
        }
        static const QStringList ops = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                        QStringLiteral("!="), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">")};
        bool matched = false;
        for (const QString &op : ops) {
            if (s.mid(i, op.size()) == op) {
                out.append({Token::Type::Op, op == QLatin1String("!=") ? QStringLiteral("<>") : op});
                i += op.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            syntaxError(s, QStringLiteral("unexpected \"%1\"").arg(c));
    }
    out.append({Token::Type::End, QString()});
    return out;
}

class Parser
{
public:
    explicit Parser(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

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

    static std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isWord("OR")) {
            take();
            left = binary(Node::Kind::Or, std::move(left), parseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isWord("AND")) {
            take();
            left = binary(Node::Kind::And, std::move(left), parseNot());
        }
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isWord("NOT")) {
            take();
            return binary(Node::Kind::Not, parseNot(), nullptr);
        }
        if (peek().type == Token::Type::LParen) {
            // A parenthesis opens either a group of conditions or an operand.
            const int save = m_pos;
            take();
            auto inner = parseOr();
            if (peek().type == Token::Type::RParen) {
                take();
                if (peek().type != Token::Type::Op)
                    return inner;
            }
            m_pos = save;
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseOperand();
        if (isWord("IS")) {
            take();
            bool negate = false;
            if (isWord("NOT")) { take(); negate = true; }
            if (!isWord("NULL")) syntaxError(m_text, QStringLiteral("NULL expected after IS"));
            take();
            return binary(negate ? Node::Kind::IsNotNull : Node::Kind::IsNull, std::move(left), nullptr);
        }
        if (isWord("LIKE")) {
            take();
            return binary(Node::Kind::Like, std::move(left), parseOperand());
        }
        if (peek().type != Token::Type::Op)
            syntaxError(m_text, QStringLiteral("comparison expected"));
        const QString op = take().text;
        auto n = binary(Node::Kind::Compare, std::move(left), parseOperand());
        n->op = op;
        n->opCode = op == QLatin1String("=") ? Node::Op::Eq : op == QLatin1String("<>") ? Node::Op::Ne
                  : op == QLatin1String("<") ? Node::Op::Lt : op == QLatin1String("<=") ? Node::Op::Le
                  : op == QLatin1String(">") ? Node::Op::Gt : Node::Op::Ge;
        return n;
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
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                n->kind = Node::Kind::Literal;
                return n;
            }
            n->kind = Node::Kind::FieldRef;
            n->name = t.text.toUpper();
            return n;
        case Token::Type::LParen: {
            auto inner = parseOperand();
            if (take().type != Token::Type::RParen)
                syntaxError(m_text, QStringLiteral("\")\" expected"));
            return inner;
        }
        default:
            syntaxError(m_text, t.type == Token::Type::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected \"%1\"").arg(t.text));
        }
    }

    QString m_text;
    QList<Token> m_tokens;
    int m_pos = 0;
};

void collect(const Node &node, QStringList &names)
{
    if (node.kind == Node::Kind::FieldRef && !names.contains(node.name))
        names << node.name;
    if (node.left) collect(*node.left, names);
    if (node.right) collect(*node.right, names);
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
        return evalNode(*node.left, valueOf) || evalNode(*node.right, valueOf);
    case Node::Kind::And:
        return evalNode(*node.left, valueOf) && evalNode(*node.right, valueOf);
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
    }
    const QVariant &v = operand(node);
    return !v.isNull() && v.toBool();
}

} // namespace

std::unique_ptr<Node> parse(const QString &text)
{
    if (text.trimmed().isEmpty())
        syntaxError(text, QStringLiteral("empty"));
    return Parser(text).parseAll();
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
}

bool evaluate(const Node &node, const QVariantList &row)
{
    static const QVariant null;
    return evalNode(node, [&](const Node &n) -> const QVariant & {
        return n.index < 0 || n.index >= row.size() ? null : row.at(n.index);
    });
}

QString toSql(const Node &node, const std::function<QString(const QString &)> &column, QVariantMap &binds)
{
    auto side = [&](const Node &n) -> QString {
        if (n.kind == Node::Kind::FieldRef)
            return column(n.name);
        if (n.kind == Node::Kind::Literal) {
            if (n.value.isNull())
                return QStringLiteral("NULL");
            // Numbers come from the parser, never from outside text: they stand as written,
            // which lets the engine type them.
            if (n.value.typeId() == QMetaType::LongLong || n.value.typeId() == QMetaType::Double)
                return canonicalText(n.value);
            const QString name = QStringLiteral("KIV_F%1").arg(binds.size() + 1);
            binds.insert(name, n.value);
            return u':' + name;
        }
        return u'(' + toSql(n, column, binds) + u')';
    };
    switch (node.kind) {
    case Node::Kind::Or:
        return u'(' + toSql(*node.left, column, binds) + QStringLiteral(" OR ") + toSql(*node.right, column, binds) + u')';
    case Node::Kind::And:
        return u'(' + toSql(*node.left, column, binds) + QStringLiteral(" AND ") + toSql(*node.right, column, binds) + u')';
    case Node::Kind::Not:
        return QStringLiteral("(NOT ") + toSql(*node.left, column, binds) + u')';
    case Node::Kind::IsNull:
        return side(*node.left) + QStringLiteral(" IS NULL");
    case Node::Kind::IsNotNull:
        return side(*node.left) + QStringLiteral(" IS NOT NULL");
    case Node::Kind::Like:
        return side(*node.left) + QStringLiteral(" LIKE ") + side(*node.right);
    case Node::Kind::Compare:
        return side(*node.left) + u' ' + node.op + u' ' + side(*node.right);
    default:
        return side(node);
    }
}

} // namespace db::filter
