#pragma once

// Filter expressions over a data set's fields: parsed once, then evaluated on each
// record (local filter) or written as SQL with bound values (server filter).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db::filter {

struct Node
{
    // Or .. Literal: the local filter's syntax. The rest only in a server condition:
    // Arith (+ - * / ** ||), Negate, Between, In (args), Call (function name, args);
    // Like may carry an escape character as args[0]. Or and And hold their operands in
    // args, so a long list of alternatives stays one level deep.
    enum class Kind { Or, And, Not, Compare, IsNull, IsNotNull, Like, FieldRef, Literal,
                      Arith, Negate, Between, In, Call };
    Kind kind = Kind::Literal;
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    QString op;     // Compare: = <> < <= > >=
    Op opCode = Op::Eq;
    QString name;   // FieldRef: upper-case field name; Call: upper-case function name
    int index = -1; // FieldRef: the column, once bound
    QVariant value; // Literal
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;  // Between: the low bound
    std::vector<std::unique_ptr<Node>> args; // Or, And: the operands; Between: the high bound; In: the list; Call
    int height = 1; // levels below and including this node: what walking the tree recurses
};

// What parse() takes at most: the text's length and the levels of nesting (parentheses,
// NOT, signs, chained arithmetic). Beyond them it refuses the text with Error 900
// instead of running out of stack.
constexpr int MaxFilterLength = 1 << 20;
constexpr int MaxFilterDepth = 256;

enum class Syntax { Local, Server };

// How a server condition is written for one engine.
struct SqlDialect
{
    enum class Engine { Sqlite, Postgres };
    Engine engine = Engine::Sqlite;
    std::function<QString(const QString &name)> column;
    std::function<bool(const QString &name)> isDateField;
    QString user; // what USER gives
};

// Throws Error 900 for text that is not an expression (or uses server syntax locally),
// or that is longer or nested deeper than the bounds above.
std::unique_ptr<Node> parse(const QString &text, Syntax syntax = Syntax::Local);
QStringList fieldNames(const Node &node);
bool evaluate(const Node &node, const std::function<QVariant(const QString &name)> &fieldValue);
// Resolves the field names to columns once; unknown names get -1 (NULL).
void bind(Node &node, const std::function<int(const QString &name)> &indexOf);
// Evaluates a bound expression on a row of values.
bool evaluate(const Node &node, const QVariantList &row);
// SQL with ":KIV_Fn" placeholders whose values go into binds. Throws Error 900 for a
// function call the engine cannot run (an unknown format, a wrong argument count).
QString toSql(const Node &node, const SqlDialect &dialect, QVariantMap &binds);

} // namespace db::filter
