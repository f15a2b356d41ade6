/*
 * Loads a table parameter into a grid of cells in memory and writes the changed ones back. Open()
 * settles the version first, then readHead() finds the typification and sizes the grid, and
 * readCells() uses both to fill it. ConfigMode chooses the routines, views and owner column at
 * each step, so it must not change between Open() and Save(). Reading cells and writing them share
 * the base class's handling of cells, groups and marks.
 */
#include "tablecells.h"

#include "field.h"
#include "query.h"
#include "session.h"

TTableCells::TTableCells(const QString &Schema, db::Session *Session)
    : TEditCells(Schema, Session)
{
}

void TTableCells::Open()
{
    m_saved = false;
    // The version found stays in VersionId, so a later Open() for another owner looks it up afresh
    // only if it was set back to 0.
    if (VersionId == 0)
        VersionId = ownerVersion(ConfigMode, owner());
    readHead();
    readCells();
}

// The number of columns and the typification, the captions, and the row count.
void TTableCells::readHead()
{
    // One call gives two results: the function's own value is the column count, and the out
    // argument is the typification by which the captions, row count and cells are then selected.
    const QVariantMap head = callForOut(QStringLiteral("PCK_TEMPLATE.f_QntTableHead"),
                                        {{QStringLiteral("APARAM"), ParamId}, {QStringLiteral("AVER"), VersionId}},
                                        {QStringLiteral("ATYPIFOUT")});
    const int columns = head.value(QStringLiteral("RESULT")).toInt();
    m_typif = head.value(QStringLiteral("ATYPIFOUT")).toLongLong();

    // A new list drops the captions and kinds of an earlier Open(), which readCells() would
    // otherwise add to.
    m_columns = QList<TEditColumn>(columns);
    db::Query q(m_session);
    q.setSql(QStringLiteral("SELECT COLNO, HEADNAME, HEADDESC FROM &schema.V_TABLEHEAD "
                            "WHERE PARAMID = :PID AND PARAMTYPIFICATIONID = :TYPIFID ORDER BY COLNO"));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.paramByName(QStringLiteral("PID")).setValue(ParamId);
    q.paramByName(QStringLiteral("TYPIFID")).setValue(m_typif);
    for (q.open(); !q.isEof(); q.next()) {
        // COLNO counts from 1, so column 1 goes to index 0. A caption outside the column count is
        // skipped, and a column without a caption record keeps its defaults.
        const int col = static_cast<int>(q.field(0)->asInteger()) - 1;
        if (col >= 0 && col < columns) {
            m_columns[col].Name = q.field(1)->asString();
            m_columns[col].Desc = q.field(2)->asString();
        }
    }

    const QVariant rows = call(ConfigMode ? QStringLiteral("PCK_TERMINALCONFIG.f_QntTableRow")
                                          : QStringLiteral("PCK_TEMPLATE.f_QntTableRow"),
                               {{QStringLiteral("APARENT"), ParamId},
                                {QStringLiteral("ATYPIF"), m_typif},
                                {ConfigMode ? QStringLiteral("ACONFIG") : QStringLiteral("ATEMPL"), owner()},
                                {QStringLiteral("AQNTHEAD"), columns}});
    // The full grid exists before any cell is read, so a position without a record keeps a default
    // cell and every row has the same length.
    m_cells = QList<QList<TEditCell>>(rows.toInt(), QList<TEditCell>(columns));
}

// Each cell at row STRNO - 1 and column COLNO - 1; a column's kind is its cells'.
void TTableCells::readCells()
{
    db::Query q(m_session);
    // The three places are filled in a single arg() call, so a percent sign inside the inserted
    // text is not taken for another place. The names inserted are fixed by ConfigMode; ids are
    // bound as parameters.
    q.setSql(QStringLiteral("SELECT STRNO, COLNO, PARAMID AS CELLID, CELLVALUE, DEFCELLVALUE, REALCELLVALUE, "
                            "REALDEFCELLVALUE, PARAMTYPEID, BASETYPE, ISENUM, LENVAL, MINVAL, MAXVAL, DEFINITIONID, "
                            "TYPIFICATIONCLASS, %1 FROM &schema.%2 v WHERE PARENTID = :P AND PARAMTYPIFICATIONID = :T "
                            "AND %3 = :O AND APPLICATIONVERSIONID = :V ORDER BY STRNO, COLNO")
                 .arg(markedSql(QStringLiteral("v.PARAMID")),
                      ConfigMode ? QStringLiteral("V_CONFIGTABLE") : QStringLiteral("V_TEMPLTABLE"),
                      ConfigMode ? QStringLiteral("TERMINALCONFIGID") : QStringLiteral("TEMPLATECONFIGID")));
    q.setMacro(QStringLiteral("schema"), m_schema);
    // The parameter belongs to the text that markedSql() adds. Its values are the same two that
    // Save() passes on.
    q.paramByName(QStringLiteral("MARKTYPE")).setValue(ConfigMode ? QStringLiteral("TABLECELL_CONFIG")
                                                                  : QStringLiteral("TABLECELL_TEMPLATE"));
    q.paramByName(QStringLiteral("P")).setValue(ParamId);
    q.paramByName(QStringLiteral("T")).setValue(m_typif);
    q.paramByName(QStringLiteral("O")).setValue(owner());
    q.paramByName(QStringLiteral("V")).setValue(VersionId);
    for (q.open(); !q.isEof(); q.next()) {
        const int row = static_cast<int>(q.field(0)->asInteger()) - 1;
        const int col = static_cast<int>(q.field(1)->asInteger()) - 1;
        // With 3 rows, STRNO 1 to 3 give indexes 0 to 2; a record numbered 0 or 4 is skipped, as
        // it would index outside the grid.
        if (row < 0 || row >= RowCount() || col < 0 || col >= ColumnCount())
            continue;
        TEditCell &cell = m_cells[row][col];
        setCellFromRecord(cell, q);
        TEditColumn &column = m_columns[col];
        // One nested or enumeration cell is enough to mark the whole column.
        column.IsNested = column.IsNested || cell.IsNested;
        column.IsEnum = column.IsEnum || cell.IsEnum;
        // The first cell with a base type other than 0 decides; as records come by STRNO, that is
        // the topmost such cell.
        if (column.BaseType == 0)
            column.BaseType = cell.BaseType;
    }
}

void TTableCells::Save()
{
    // In group mode the list of ids replaces the single owner, so the changed cells go to the
    // group's members; otherwise the list holds just the owner.
    writeChanged(ConfigMode ? QStringLiteral("PCK_TERMINALCONFIG.p_UpdConfigCellVal") : QStringLiteral("PCK_TEMPLATE.p_UpdCellVal"),
                 ConfigMode ? QStringLiteral("ACONFIG") : QStringLiteral("ATEMPL"),
                 IsGroupMode() ? GroupIds : QList<qint64>{owner()},
                 ConfigMode ? QStringLiteral("TABLECELL_CONFIG") : QStringLiteral("TABLECELL_TEMPLATE"));
}
