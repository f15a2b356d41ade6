#pragma once

// What the body editors read from the parameter model on their form's session and
// schema: rows of a query as maps (field names upper-case), a parameter's definition
// rules, an enumeration item's name, and the sections of a module or a section.
// Database errors reach the caller.

#include "uKivBaseUnit.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace db {
class Session;
}

class ParamSource
{
public:
    ParamSource(db::Session *session, const QString &schema)
        : m_session(session), m_schema(schema)
    {
    }

    db::Session *session() const { return m_session; }
    QString schema() const { return m_schema; }

    // The rows of Sql (the macro &shema is the schema) with Params bound by name.
    QList<QVariantMap> rows(const QString &sql, const QVariantMap &params) const;
    // The function Routine of the schema's packages ("PCK_X.f_Y") called with Args.
    QVariant call(const QString &routine, const QVariantMap &args) const;
    // The rules of a definition in their order; none for a null definition.
    TParamConfArr definitions(const QVariant &definitionId) const;
    // The item name of a stored enumeration index; the index itself when no item of the
    // type and version has it.
    QString itemName(qint32 paramTypeId, qint32 versionId, const QString &index) const;
    // The top sections of a module, or (ParentSection not null) the sub-sections of a
    // section, of one version in their order; fields PARAMSECTIONID, PARAMSECTIONNAME,
    // PARAMSECTIONDESC.
    QList<QVariantMap> sections(qint32 moduleId, const QVariant &parentSection, qint32 versionId) const;

private:
    db::Session *m_session;
    QString m_schema;
};
