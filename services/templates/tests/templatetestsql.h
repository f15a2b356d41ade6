#pragma once

// SQL of the template tests: statements and reads in the test server's schema, written
// "&schema.TABLE".

#include "field.h"
#include "query.h"

#include <QtCore/QStringList>

namespace templatetest {

inline void exec(db::Session *session, const QString &schema, const QString &sql)
{
    db::Query q(session);
    q.setSql(sql);
    q.setMacro(QStringLiteral("schema"), schema);
    q.execSql();
}

// Each row as its values joined by "|".
inline QStringList read(db::Session *session, const QString &schema, const QString &sql)
{
    db::Query q(session);
    q.setSql(sql);
    q.setMacro(QStringLiteral("schema"), schema);
    q.open();
    QStringList rows;
    for (q.first(); !q.isEof(); q.next()) {
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.field(i)->value().toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace templatetest
