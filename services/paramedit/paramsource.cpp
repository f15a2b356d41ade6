/*
 * Reads the parameter model through one general query method, rows(), on which definitions(),
 * itemName() and sections() are built; call() goes to stored functions instead. A result is read
 * completely into memory before it is returned. The session is a plain pointer that is not owned
 * here, so it must outlive this object's use.
 */
#include "paramsource.h"

#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

QList<QVariantMap> ParamSource::rows(const QString &sql, const QVariantMap &params) const
{
    db::Query q(m_session);
    q.setSql(sql);
    // The name must match the &shema written in the statements passed in; the values, unlike the
    // schema, are bound as parameters.
    q.setMacro(QStringLiteral("shema"), m_schema);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParamValue(it.key(), it.value());
    q.open();
    QList<QVariantMap> rows;
    for (q.first(); !q.isEof(); q.next()) {
        QVariantMap row;
        // Upper-case keys make lookups independent of how a field name is reported. Two fields
        // with the same name share one key, and the later value replaces the earlier.
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.field(i)->fieldName().toUpper(), q.field(i)->value());
        rows << row;
    }
    return rows;
}

QVariant ParamSource::call(const QString &routine, const QVariantMap &args) const
{
    return db::StoredProc::call(*m_session, m_schema + QLatin1Char('.') + routine, args);
}

TParamConfArr ParamSource::definitions(const QVariant &definitionId) const
{
    TParamConfArr defs;
    // In SQL a comparison with NULL matches no row, so the query is spared.
    if (definitionId.isNull())
        return defs;
    const QList<QVariantMap> found = rows(QStringLiteral("SELECT ACTIONAREA, DEFINETYPE, COLUMNFIRST, COLUMNSECOND "
                                                         "FROM &shema.V_DEFINITIONDATA WHERE DEFINEID = :D ORDER BY ELEMENTORDER"),
                                          {{QStringLiteral("D"), definitionId}});
    for (const QVariantMap &d : found)
        defs << TParamConf{d.value(QStringLiteral("ACTIONAREA")).toString(), d.value(QStringLiteral("DEFINETYPE")).toString(),
                           d.value(QStringLiteral("COLUMNFIRST")).toString(), d.value(QStringLiteral("COLUMNSECOND")).toString()};
    return defs;
}

QString ParamSource::itemName(qint32 paramTypeId, qint32 versionId, const QString &index) const
{
    bool number = false;
    const qint64 value = index.toLongLong(&number);
    // Text that is not a whole number, such as "abc" or an empty string, comes back without a
    // query; "12" goes on and is bound as the number 12.
    if (!number)
        return index;
    const QList<QVariantMap> items =
        rows(QStringLiteral("SELECT ITEMNAME FROM &shema.V_ITEM WHERE TYPEID = :T AND APPLICATIONVERSIONID = :V "
                            "AND ITEMINDEX = :I"),
             {{QStringLiteral("T"), paramTypeId}, {QStringLiteral("V"), versionId}, {QStringLiteral("I"), value}});
    return items.isEmpty() ? index : items.first().value(QStringLiteral("ITEMNAME")).toString();
}

QList<QVariantMap> ParamSource::sections(qint32 moduleId, const QVariant &parentSection, qint32 versionId) const
{
    // PARENTID = :P would not match a NULL parent, so top sections need their own statement with
    // IS NULL. The module id counts in this branch alone; sub-sections are found by parent and
    // version.
    if (parentSection.isNull())
        return rows(QStringLiteral("SELECT * FROM &shema.V_MODULESECTION WHERE MODULEID = :M "
                                   "AND APPLICATIONVERSIONID = :V AND PARENTID IS NULL ORDER BY SECTIONORDER"),
                    {{QStringLiteral("M"), moduleId}, {QStringLiteral("V"), versionId}});
    return rows(QStringLiteral("SELECT * FROM &shema.V_SECTION WHERE PARENTID = :P "
                               "AND APPLICATIONVERSIONID = :V ORDER BY SECTIONORDER"),
                {{QStringLiteral("P"), parentSection}, {QStringLiteral("V"), versionId}});
}
