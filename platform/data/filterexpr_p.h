#pragma once

// Filter expressions over a data set's fields: parsed once, then evaluated on each
// record (local filter) or written as SQL with bound values (server filter).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace db::filter {

struct Node
{
    enum class Kind { Or, And, Not, Compare, IsNull, IsNotNull, Like, FieldRef, Literal };
    Kind kind = Kind::Literal;
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    QString op;     // Compare: = <> < <= > >=
    Op opCode = Op::Eq;
    QString name;   // FieldRef: upper-case field name
    int index = -1; // FieldRef: the column, once bound
    QVariant value; // Literal
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

// Throws Error 900 for text that is not an expression.
std::unique_ptr<Node> parse(const QString &text);
QStringList fieldNames(const Node &node);
bool evaluate(const Node &node, const std::function<QVariant(const QString &name)> &fieldValue);
// Resolves the field names to columns once; unknown names get -1 (NULL).
void bind(Node &node, const std::function<int(const QString &name)> &indexOf);
// Evaluates a bound expression on a row of values.
bool evaluate(const Node &node, const QVariantList &row);
// SQL with ":KIV_Fn" placeholders whose values go into binds; columns via the callback.
QString toSql(const Node &node, const std::function<QString(const QString &name)> &column, QVariantMap &binds);

} // namespace db::filter
