/*
 * Reads a script of INSERT statements for the reference tables and writes its rows into a schema.
 * parse() runs a small hand-written reader over the text, which accepts the form that the export
 * in the terminal package writes and turns each statement into a ReferenceRow. summary() counts
 * such rows by table, and insert() checks their names against the schema and writes them. The
 * script is not run as SQL: names are checked before they enter a statement, and values are bound.
 * Errors are thrown with the line of the script they concern.
 */
#include "referencescript.h"

#include "pck_terminal.h"

#include "field.h"
#include "query.h"
#include "session.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <stdexcept>

namespace kivdb {

namespace {

// Compares exactly, so the name has to be in upper case already, as the reader delivers it.
bool isReferenceTable(const QString &name)
{
    for (const char *const *t = ReferenceTables(); *t; ++t) {
        if (name == QLatin1String(*t))
            return true;
    }
    return false;
}

// Reads one statement at a time from the text.
class Reader
{
public:
    explicit Reader(const QString &text) : m_text(text) {}

    // Skips blanks and comments first, so that what follows the last statement is not taken for
    // the start of another one. This moves the position, hence no const.
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    int line() const { return m_line; }

    ReferenceRow statement()
    {
        skipBlanks();
        ReferenceRow row;
        // Taken after the blanks are skipped, so it is the line where INSERT stands and not the
        // end of the statement before.
        row.line = m_line;
        keyword("INSERT");
        keyword("INTO");
        expect(u'&');
        const QString macro = word().toUpper();
        // The spelling is the one the export writes. The macro is checked and then dropped: the
        // schema to write to is given to insert() by its caller.
        if (macro != QLatin1String("SHEMA"))
            fail(QStringLiteral("the table is not written as &shema.NAME"));
        expect(u'.');
        row.table = word().toUpper();
        if (!isReferenceTable(row.table))
            fail(QStringLiteral("%1 is not a reference table").arg(row.table));
        // The do loops ask for a first entry before they look for a comma, so empty parentheses
        // and a trailing comma are both errors.
        expect(u'(');
        do
            row.columns << word().toUpper();
        while (next(u','));
        expect(u')');
        keyword("VALUES");
        expect(u'(');
        do
            row.values << literal();
        while (next(u','));
        expect(u')');
        expect(u';');
        // insert() takes the value at the same index as the column, so the two lists must have the
        // same length from here on.
        if (row.columns.size() != row.values.size())
            fail(QStringLiteral("%1 columns and %2 values").arg(row.columns.size()).arg(row.values.size()));
        // The set keeps one of each name. As the names are in upper case by now, "id" and "ID"
        // count as the same column.
        if (QSet<QString>(row.columns.cbegin(), row.columns.cend()).size() != row.columns.size())
            fail(QStringLiteral("a column is named twice"));
        return row;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw std::runtime_error(QStringLiteral("line %1: %2").arg(m_line).arg(what).toStdString());
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\n') {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("--")) {
                // Stops in front of the line break and leaves it to the outer loop, which counts
                // the line.
                while (m_pos < m_text.size() && m_text.at(m_pos) != u'\n')
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    QString word()
    {
        skipBlanks();
        const int start = m_pos;
        // isLetterOrNumber() accepts letters of other scripts, so the code limit of 128 keeps
        // names to ASCII.
        while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_')
               && m_text.at(m_pos).unicode() < 128)
            ++m_pos;
        const QString w = m_text.mid(start, m_pos - start);
        if (w.isEmpty() || !w.at(0).isLetter() || !db::Session::isValidIdentifier(w))
            fail(QStringLiteral("a name is expected"));
        return w;
    }

    void keyword(const char *expected)
    {
        if (word().compare(QLatin1String(expected), Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("%1 is expected").arg(QLatin1String(expected)));
    }

    // Moves on just when the character is there, so a caller can use it as a test, as the loops
    // over commas do.
    bool next(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expect(QChar c)
    {
        if (!next(c))
            fail(QStringLiteral("\"%1\" is expected").arg(c));
    }

    QVariant literal()
    {
        skipBlanks();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("a value is expected"));
        if (m_text.at(m_pos) == u'\'')
            return quoted();
        // \G ties the match to the current position. Without it the search would run ahead and
        // could take a number from further on in the text.
        static const QRegularExpression number(QStringLiteral("\\G-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?"));
        const auto m = number.match(m_text, m_pos);
        if (m.hasMatch()) {
            m_pos += m.capturedLength();
            bool ok = false;
            const qint64 whole = m.captured().toLongLong(&ok);
            // A number that does not fit a 64-bit integer becomes a double: 12 stays whole, 1.5e3
            // becomes 1500.0.
            return ok ? QVariant(whole) : QVariant(m.captured().toDouble());
        }
        // The test for a letter keeps word() from failing on a symbol with its message about a
        // name, where a value is what is expected.
        if (m_text.at(m_pos).isLetter() && word().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            return QVariant();
        fail(QStringLiteral("a value is expected"));
    }

    QString quoted()
    {
        QString value;
        for (++m_pos; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text.at(m_pos);
            if (c == u'\'') {
                // Two quotes in a row stand for one and do not end the text: 'a''b' is read as
                // a'b, the reverse of what the export does.
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\'') {
                    value += c;
                    ++m_pos;
                    continue;
                }
                ++m_pos;
                return value;
            }
            // A text may run over several lines. The break stays part of the value and is counted
            // here, since skipBlanks() does not see it.
            if (c == u'\n')
                ++m_line;
            value += c;
        }
        fail(QStringLiteral("a text is not closed"));
    }

    // A reference, not a copy: the text has to outlive the reader, as the parameter of parse()
    // does.
    const QString &m_text;
    int m_pos = 0;
    int m_line = 1;
};

} // namespace

QList<ReferenceRow> ReferenceScript::parse(const QString &text)
{
    QList<ReferenceRow> rows;
    Reader reader(text);
    // The first faulty statement throws, so the caller gets the rows of the whole script or none.
    while (!reader.atEnd())
        rows << reader.statement();
    return rows;
}

QStringList ReferenceScript::summary(const QList<ReferenceRow> &rows)
{
    QStringList lines;
    // Goes by the list of tables and not by the script, so the lines have a fixed order. A table
    // without rows gets no line; three rows give "LEGALENTITY: 3".
    for (const char *const *t = ReferenceTables(); *t; ++t) {
        const QString table = QString::fromLatin1(*t);
        const auto n = std::count_if(rows.cbegin(), rows.cend(), [&](const ReferenceRow &r) { return r.table == table; });
        if (n > 0)
            lines << QStringLiteral("%1: %2").arg(table).arg(n);
    }
    return lines;
}

void ReferenceScript::insert(db::Session &session, const QString &schema, const QList<ReferenceRow> &rows)
{
    // The columns each table has, asked of the schema once.
    QHash<QString, QSet<QString>> columnsOf;
    // Rows are written in the order given, so one that others refer to has to come before them. An
    // exception leaves the rows already written to the caller's session.
    for (const ReferenceRow &row : rows) {
        // Checked again although parse() has done so, because the rows may have been put together
        // elsewhere and the name goes into the SQL text.
        if (!isReferenceTable(row.table))
            throw std::runtime_error(QStringLiteral("line %1: %2 is not a reference table").arg(row.line).arg(row.table).toStdString());
        auto known = columnsOf.find(row.table);
        if (known == columnsOf.end()) {
            db::Query q(&session);
            // The condition is false for all rows, so the query brings back the columns and no
            // data.
            q.setSql(QStringLiteral("SELECT * FROM &schema.%1 WHERE 1 = 0").arg(row.table));
            q.setMacro(QStringLiteral("schema"), schema);
            q.open();
            QSet<QString> names;
            for (int i = 0; i < q.fieldCount(); ++i)
                names.insert(q.field(i)->fieldName().toUpper());
            known = columnsOf.insert(row.table, names);
        }
        QStringList params;
        QVariantMap values;
        for (int i = 0; i < row.columns.size(); ++i) {
            // The set holds upper-case names, so the columns of a row must be in upper case as
            // well, as parse() leaves them.
            if (!known->contains(row.columns.at(i)))
                throw std::runtime_error(
                    QStringLiteral("line %1: %2 has no column %3").arg(row.line).arg(row.table, row.columns.at(i)).toStdString());
            // The bind names come from the position and not from the column: ID and NAME give
            // VALUES (:V0, :V1).
            const QString name = QStringLiteral("V%1").arg(i);
            params << u':' + name;
            values.insert(name, row.values.at(i));
        }
        // The names were checked against the table's own columns; the values are bound.
        session.execute(QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
                            .arg(schema, row.table, row.columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                        values);
    }
}

} // namespace kivdb
