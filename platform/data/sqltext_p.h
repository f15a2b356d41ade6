#pragma once

// Reading SQL text: parameters, macros and statement boundaries, with quotes and
// comments respected. Internal to the data-access layer.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace db::sqltext {

// ":NAME" placeholders replaced by '?', names upper case in order of appearance
// (a name may repeat). "::" casts and quoted text are left alone.
struct Positional
{
    QString text;
    QStringList names;
};
Positional toPositional(const QString &sql);
// The same with "$1", "$2", ... in place of '?', as the PostgreSQL client library takes them.
Positional toNumbered(const QString &sql);

// Distinct parameter names in order of first appearance.
QStringList paramNames(const QString &sql);
// Distinct macro names ("&NAME") in order of first appearance.
QStringList macroNames(const QString &sql);

// Replaces "&NAME" by what the callback gives (the callback throws for unknown names or
// bad values). A macro followed by ".X$" (a per-session table) is dropped with its dot,
// since per-session tables are temporary tables that live outside every schema.
QString expandMacros(const QString &sql, const std::function<QString(const QString &name)> &value);

QStringList splitStatements(const QString &script);

// Does the statement yield rows (SELECT, WITH ... SELECT, VALUES)?
bool isQuery(const QString &sql);

// The position of a trailing top-level "ORDER BY" clause, or -1.
int trailingOrderBy(const QString &sql);

// A name of at most maxLength characters: a letter, then letters, digits, '_', '$', '#'.
bool isIdentifier(const QString &name, int maxLength = 30);
// A macro value that may stand in SQL text: names, numbers, commas, dots, '*' and blanks.
bool isSafeMacroValue(const QString &value);

} // namespace db::sqltext
