/*
 * Keeps a grid of cells in memory between an editor and the database. Records come in through
 * setCellFromRecord, which stores the text and value as read beside the current pair; the setters
 * change the current pair and the Edited flag, and writeChanged sends out the cells that IsChanged
 * reports. The grid starts empty and the setters throw for a cell that is not there, so rows must
 * be loaded first. All database work uses the one borrowed session and schema given to the
 * constructor.
 */
#include "editcells.h"

#include "dataset.h"
#include "error.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

TEditCells::TEditCells(const QString &Schema, db::Session *Session)
    : m_schema(Schema), m_session(Session)
{
}

TEditCells::~TEditCells() = default;

const TEditCell &TEditCells::Cell(int Row, int Column) const
{
    // Returned for each position outside the grid: its Text equals its Initial and Edited is
    // false, so IsChanged answers false there instead of failing.
    static const TEditCell none;
    if (Row < 0 || Row >= m_cells.size() || Column < 0 || Column >= m_cells.at(Row).size())
        return none;
    return m_cells.at(Row).at(Column);
}

// Throws outside the grid where Cell returns a shared empty cell, because a setter must not write
// into that one. The reference holds only while the rows of m_cells stay as they are.
TEditCell &TEditCells::cellRef(int Row, int Column)
{
    if (Row < 0 || Row >= m_cells.size() || Column < 0 || Column >= m_cells.at(Row).size())
        throw db::Error(db::ErrorCode::Unmapped, QStringLiteral("TEditCells"), QString(),
                        QStringLiteral("no cell at row %1, column %2").arg(Row).arg(Column));
    return m_cells[Row][Column];
}

bool TEditCells::IsChanged(int Row, int Column) const
{
    const TEditCell &c = Cell(Row, Column);
    return c.Text != c.Initial || c.Edited;
}

void TEditCells::SetValue(int Row, int Column, const QString &Value)
{
    SetCell(Row, Column, Value, Value);
}

void TEditCells::SetCell(int Row, int Column, const QString &Text, const QString &Value)
{
    TEditCell &c = cellRef(Row, Column);
    // Compares with the current pair, not with the one read, and never clears the flag: a cell
    // read as 5, set to 7 and then back to 5 still counts as changed until Undo.
    if (c.Value != Value || c.Text != Text)
        c.Edited = true;
    c.Text = Text;
    c.Value = Value;
}

void TEditCells::SetEdited(int Row, int Column)
{
    cellRef(Row, Column).Edited = true;
}

void TEditCells::Undo(int Row, int Column)
{
    TEditCell &c = cellRef(Row, Column);
    c.Text = c.Initial;
    c.Value = c.InitialValue;
    // Falls back to Marked, not to false: a cell marked by an earlier group edit still counts as
    // changed after Undo and is written again.
    c.Edited = c.Marked;
}

QVariant TEditCells::call(const QString &Routine, const QVariantMap &Args)
{
    return db::StoredProc::call(*m_session, m_schema + QLatin1Char('.') + Routine, Args);
}

QVariantMap TEditCells::callForOut(const QString &Routine, const QVariantMap &Args, const QStringList &Outs)
{
    db::StoredProc proc(m_session);
    proc.setStoredProcName(m_schema + QLatin1Char('.') + Routine);
    proc.prepare();
    for (auto it = Args.cbegin(); it != Args.cend(); ++it)
        proc.setParamValue(it.key(), it.value());
    proc.execProc();
    // The result shares the map with the OUT values, so a parameter named RESULT in Outs would
    // replace it.
    QVariantMap out{{QStringLiteral("RESULT"), proc.result()}};
    for (const QString &name : Outs)
        out.insert(name, proc.paramByName(name).value());
    return out;
}

qint64 TEditCells::ownerVersion(bool ConfigMode, qint64 Owner) const
{
    db::Query q(m_session);
    q.setSql(ConfigMode ? QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :O")
                        : QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = :O"));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.paramByName(QStringLiteral("O")).setValue(Owner);
    q.open();
    if (q.isEof())
        throw db::Error(db::ErrorCode::NoDataFound, QStringLiteral("TEditCells::ownerVersion"), QString(),
                        QStringLiteral("no %1 %2").arg(QLatin1String(ConfigMode ? "configuration" : "template")).arg(Owner));
    return q.field(0)->asInteger();
}

// The query that takes this text must set the schema macro and the MARKTYPE parameter. CellColumn
// is inserted as it stands, so it must name a column of the outer query.
QString TEditCells::markedSql(const QString &CellColumn)
{
    return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM &schema.X$TEMPGROUPPARAMEDIT m WHERE m.PARAMID = %1 "
                          "AND m.IDTYPE = :MARKTYPE) THEN 1 ELSE 0 END AS EDIT")
        .arg(CellColumn);
}

void TEditCells::setCellFromRecord(TEditCell &Cell, const db::DataSet &Record) const
{
    const auto text = [&Record](const char *name) { return Record.fieldByName(QLatin1String(name))->asString(); };
    const auto number = [&Record](const char *name, qint64 fallback) {
        const db::Field *f = Record.fieldByName(QLatin1String(name));
        return f->isNull() ? fallback : f->asInteger();
    };
    const bool marked = number("EDIT", 0) == 1;
    // In group mode a cell with CELLVALUE 5, DEFCELLVALUE 3 and EDIT 0 shows 3; with EDIT 1 it
    // shows 5. Outside group mode EDIT changes nothing.
    const bool shownAsDefault = IsGroupMode() && !marked;
    Cell.CellId = number("CELLID", -1);
    Cell.ParamTypeId = number("PARAMTYPEID", -1);
    Cell.BaseType = static_cast<int>(number("BASETYPE", 0));
    Cell.LenVal = static_cast<int>(number("LENVAL", 0));
    Cell.MinVal = number("MINVAL", 0);
    Cell.MaxVal = number("MAXVAL", 0);
    Cell.DefinitionId = number("DEFINITIONID", -1);
    Cell.IsEnum = number("ISENUM", 0) != 0;
    Cell.IsNested = text("TYPIFICATIONCLASS") == QLatin1String("ARRAY") || text("TYPIFICATIONCLASS") == QLatin1String("TABLE");
    if (Cell.IsNested) {
        Cell.Initial = Cell.Text = Cell.InitialValue = Cell.Value = QString();
    } else {
        Cell.Initial = Cell.Text = text(shownAsDefault ? "DEFCELLVALUE" : "CELLVALUE");
        Cell.InitialValue = Cell.Value = text(shownAsDefault ? "REALDEFCELLVALUE" : "REALCELLVALUE");
    }
    Cell.Marked = Cell.Edited = IsGroupMode() && marked;
}

void TEditCells::writeChanged(const QString &Routine, const QString &OwnerArg, const QList<qint64> &Targets,
                              const QString &MarkType)
{
    for (int row = 0; row < m_cells.size(); ++row) {
        for (int col = 0; col < m_cells.at(row).size(); ++col) {
            const TEditCell &c = m_cells.at(row).at(col);
            if (c.CellId < 0 || c.IsNested || !IsChanged(row, col))
                continue;
            // Set before the calls, so it stays true even if one of them throws.
            m_saved = true;
            // One mark per cell but one write per target: with three targets a changed cell takes
            // four calls.
            if (IsGroupMode())
                call(QStringLiteral("pck_Param.p_TempParamEdit"),
                     {{QStringLiteral("P_PARAMID"), c.CellId}, {QStringLiteral("P_IDTYPE"), MarkType}});
            // An enumeration without a picked value is sent as its first index.
            const QString value = c.IsEnum && c.Value.isEmpty() ? QStringLiteral("0") : c.Value;
            for (const qint64 target : Targets)
                call(Routine, {{QStringLiteral("AVAL"), value}, {QStringLiteral("AID"), c.CellId}, {OwnerArg, target}});
        }
    }
}
