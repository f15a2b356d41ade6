#include "arrayrows.h"

#include "dataset.h"
#include "error.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QHash>

TArrayRows::TArrayRows(const QString &Schema, db::Session *Session)
    : m_schema(Schema), m_session(Session)
{
}

QString TArrayRows::SavepointName() const
{
    return QStringLiteral("SP_ARRAY_") + QString::number(ParamId);
}

void TArrayRows::Open()
{
    m_session->savepoint(SavepointName());
    m_saved = false;
    readColumns();
    readRows();
}

void TArrayRows::Reload()
{
    readRows();
}

void TArrayRows::Cancel()
{
    m_session->rollbackToSavepoint(SavepointName());
    m_saved = false;
    readRows();
}

const TArrayCell &TArrayRows::Cell(int Row, int Column) const
{
    static const TArrayCell none;
    if (Row < 0 || Row >= m_cells.size() || Column < 0 || Column >= m_cells.at(Row).size())
        return none;
    return m_cells.at(Row).at(Column);
}

TArrayCell &TArrayRows::cellRef(int Row, int Column)
{
    if (Row < 0 || Row >= m_cells.size() || Column < 0 || Column >= m_cells.at(Row).size())
        throw db::Error(db::ErrorCode::Unmapped, QStringLiteral("TArrayRows"), QString(),
                        QStringLiteral("no cell at row %1, column %2").arg(Row).arg(Column));
    return m_cells[Row][Column];
}

bool TArrayRows::IsChanged(int Row, int Column) const
{
    const TArrayCell &c = Cell(Row, Column);
    return c.Value != c.Initial || c.Edited;
}

void TArrayRows::SetValue(int Row, int Column, const QString &Value)
{
    TArrayCell &c = cellRef(Row, Column);
    if (c.Value != Value)
        c.Edited = true;
    c.Value = Value;
}

QVariant TArrayRows::call(const QString &Routine, const QVariantMap &Args)
{
    return db::StoredProc::call(*m_session, m_schema + QStringLiteral(".PCK_TEMPLATE.") + Routine, Args);
}

QList<qint64> TArrayRows::targetTemplates() const
{
    return GroupIds.isEmpty() ? QList<qint64>{TemplateId} : GroupIds;
}

void TArrayRows::SavePending()
{
    for (int row = 0; row < m_cells.size(); ++row) {
        for (int col = 0; col < m_columns.size(); ++col) {
            const TArrayCell &c = m_cells.at(row).at(col);
            if (c.CellId < 0 || m_columns.at(col).IsArray || !IsChanged(row, col))
                continue;
            m_saved = true;
            for (const qint64 templ : targetTemplates())
                call(QStringLiteral("p_UpdRowVal"),
                     {{QStringLiteral("AVAL"), c.Value}, {QStringLiteral("AID"), c.CellId}, {QStringLiteral("ATEMPL"), templ}});
        }
    }
}

void TArrayRows::InsertRow(int At)
{
    SavePending();
    call(QStringLiteral("p_CreateTemplRowArray"), {{QStringLiteral("APARENT"), ParamId},
                                                   {QStringLiteral("APARLINK"), ParLink},
                                                   {QStringLiteral("ATEMPL"), TemplateId},
                                                   {QStringLiteral("AROWN"), At}});
    m_saved = true;
    readRows();
}

void TArrayRows::DeleteRow(int Row)
{
    SavePending();
    call(QStringLiteral("p_DeleteTemplRowArray"), {{QStringLiteral("ATEMPL"), TemplateId}, {QStringLiteral("ALINK"), RowLink(Row)}});
    m_saved = true;
    readRows();
}

void TArrayRows::MoveRow(int Row, int Shift)
{
    SavePending();
    call(QStringLiteral("p_MoveTemplRowArray"), {{QStringLiteral("APARENT"), ParamId},
                                                 {QStringLiteral("APARLINK"), ParLink},
                                                 {QStringLiteral("ATEMPL"), TemplateId},
                                                 {QStringLiteral("AROWN"), Row},
                                                 {QStringLiteral("ASHIFT"), Shift}});
    m_saved = true;
    readRows();
}

// The element parameters of the array in the template's version, in their order.
void TArrayRows::readColumns()
{
    m_columns.clear();
    db::Query q(m_session);
    q.setSql(QStringLiteral("SELECT p.PARAMID, p.PARAMNAME, p.PARAMDESC, p.PARAMKIND FROM &schema.TEMPLATECONFIG t "
                            "JOIN &schema.PARAM_VER pv ON pv.PARAMID = :A AND pv.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
                            "JOIN &schema.ARRAYHEAD ah ON ah.TYPEIFID = pv.TYPEIFID "
                            "JOIN &schema.PARAM p ON p.PARAMID = ah.CHILDID "
                            "WHERE t.TEMPLATECONFIGID = :T ORDER BY ah.HEADORDER"));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.paramByName(QStringLiteral("A")).setValue(ParamId);
    q.paramByName(QStringLiteral("T")).setValue(TemplateId);
    for (q.open(); !q.isEof(); q.next())
        m_columns.append({q.field(0)->asInteger(), q.field(1)->asString(), q.field(2)->asString(),
                          q.field(3)->asString() == QLatin1String("A")});
}

void TArrayRows::readRows()
{
    m_rowLinks.clear();
    m_cells.clear();
    QHash<qint64, int> columnOf;
    for (int i = 0; i < m_columns.size(); ++i)
        columnOf.insert(m_columns.at(i).ParamId, i);
    db::Query q(m_session);
    q.setSql(QStringLiteral("SELECT ARRRLINKID, PARAMID, ARRAYROWID, CELLVALUE FROM &schema.TEMPLATEARRAYROW "
                            "WHERE TEMPLATECONFIGID = :T AND ARRAYPARAMID = :A AND PARENTLINKID = :L "
                            "ORDER BY ROWNUMBER, CELLSEQ"));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.paramByName(QStringLiteral("T")).setValue(TemplateId);
    q.paramByName(QStringLiteral("A")).setValue(ParamId);
    q.paramByName(QStringLiteral("L")).setValue(ParLink);
    for (q.open(); !q.isEof(); q.next()) {
        const qint64 link = q.field(0)->asInteger();
        if (m_rowLinks.isEmpty() || m_rowLinks.constLast() != link) {
            m_rowLinks.append(link);
            m_cells.append(QList<TArrayCell>(m_columns.size()));
        }
        const int col = columnOf.value(q.field(1)->asInteger(), -1);
        if (col < 0)
            continue;
        TArrayCell &c = m_cells.last()[col];
        c.CellId = q.field(2)->asInteger();
        c.Initial = c.Value = q.field(3)->asString();
    }
}
