/*
 * Keeps an in-memory copy of an array's rows and cells in step with the database. Open() loads the
 * head, the columns and the rows in that order: the head supplies the terminal parameter the
 * columns are matched against, and each row is sized by the column count. Insert, delete and move
 * write the pending cells, call a package routine and read the rows again, so that row indexes
 * follow the stored order. Template and configuration mode share this path and differ mainly in
 * the names that names() returns.
 */
#include "arrayrows.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "session.h"

#include <QtCore/QHash>

// Where the rows of each mode live and which routines change them.
struct TArrayRows::Names
{
    // Ends with a dot, so that package and routine join directly: "PCK_TEMPLATE." and
    // "p_UpdRowVal" give PCK_TEMPLATE.p_UpdRowVal.
    const char *package;
    const char *cells;     // view of the cells
    const char *links;     // view of the row links
    const char *owner;     // the owner's column in both views
    const char *ownerArg;  // the owner's argument of the routines
    const char *write;
    const char *create;
    const char *remove;
    const char *move;
    // Used both when cells are read and when they are written, so the two sides work with the same
    // kind of mark.
    const char *markType;
};

// The initialisers are positional: a field added in the middle of Names shifts every later string
// in both tables. The tables are static, so callers may keep the returned reference.
const TArrayRows::Names &TArrayRows::names() const
{
    static const Names templ{"PCK_TEMPLATE.", "V_TEMPLARRAY", "V_TEMPLARRRLINK", "TEMPLATECONFIGID", "ATEMPL",
                             "p_UpdRowVal", "p_CreateTemplRowArray", "p_DeleteTemplRowArray", "p_MoveTemplRowArray",
                             "ARRAYCELL_TEMPLATE"};
    static const Names config{"PCK_TERMINALCONFIG.", "V_CONFIGARRAY", "V_CONFIGARRRLINK", "TERMINALCONFIGID", "ACONFIG",
                              "p_UpdConfigRowVal", "p_CreateConfigRowArray", "p_DeleteConfigRowArray",
                              "p_MoveConfigRowArray", "ARRAYCELL_CONFIG"};
    return ConfigMode ? config : templ;
}

TArrayRows::TArrayRows(const QString &Schema, db::Session *Session)
    : TEditCells(Schema, Session)
{
}

QString TArrayRows::SavepointName() const
{
    // The parameter ID keeps the savepoint of a nested array's editor apart from the outer one's:
    // parameter 42 gives SP_ARRAY_42. ParamId must not change between Open() and Cancel(), or the
    // rollback names another savepoint.
    return QStringLiteral("SP_ARRAY_") + QString::number(ParamId);
}

void TArrayRows::Open()
{
    m_session->savepoint(SavepointName());
    m_saved = false;
    // Must come before the reads, which all filter by version. The version found here is kept, so
    // a later Open() on the same object does not look it up again.
    if (VersionId == 0)
        VersionId = ownerVersion(ConfigMode, owner());
    readHead();
    readColumns();
    readRows();
}

void TArrayRows::Reload()
{
    readRows();
}

void TArrayRows::Cancel()
{
    // Rolling back to a savepoint leaves the savepoint itself in place, so editing can go on and
    // be cancelled again. The rows are read again because the copy in memory still holds the
    // undone values.
    m_session->rollbackToSavepoint(SavepointName());
    m_saved = false;
    readRows();
}

// The head: element count and maximum, whether this is the conversion array, and which
// column holds a conversion row's terminal.
void TArrayRows::readHead()
{
    const QVariantMap head = callForOut(QStringLiteral("PCK_TEMPLATE.f_QntArrayHead"),
                                        {{QStringLiteral("APARAM"), ParamId}, {QStringLiteral("AVER"), VersionId}},
                                        {QStringLiteral("AQNTOUT"), QStringLiteral("AMAXOUT")});
    // An element count of -1 marks a rubber array. A count of 5 gives a fixed array of 5 rows; -1
    // gives m_rubber true and m_fixedRows 0. A null count converts to 0, which means a fixed array
    // without rows.
    m_rubber = head.value(QStringLiteral("AQNTOUT")).toLongLong() == -1;
    m_fixedRows = m_rubber ? 0 : head.value(QStringLiteral("AQNTOUT")).toInt();
    m_maxRows = head.value(QStringLiteral("AMAXOUT")).toInt();
    m_termListType = call(QStringLiteral("pck_Type.geTTERMLISTID"), {{QStringLiteral("AVersionId"), VersionId}}).toLongLong();
    // Template mode stops at ConfigMode and makes no call. m_conversion must be known before the
    // next assignment, which asks for the terminal parameter only for the conversion array.
    m_conversion = ConfigMode && call(QStringLiteral("pck_Config.f_GetConvArrayId"), {{QStringLiteral("AppVersionId"), VersionId}}).toLongLong() == ParamId;
    m_termParam = m_conversion
        ? call(QStringLiteral("pck_Config.f_GetKivTermIDPapamId"), {{QStringLiteral("AVersion"), VersionId}}).toLongLong()
        : -1;
}

void TArrayRows::readColumns()
{
    // ORDER BY PARAMID in the query fixes the column indexes, which TerminalColumn and the cell
    // lists rely on. Fields are read by position, so the SELECT list and the field numbers must
    // change together.
    m_columns.clear();
    db::Query q(m_session);
    q.setSql(QStringLiteral("SELECT PARAMID, PARAMNAME, PARAMDESC, TYPIFICATIONCLASS, ISENUM, BASETYPE "
                            "FROM &schema.V_HEADPARAM WHERE PARENTID = :A AND APPLICATIONVERSIONID = :V ORDER BY PARAMID"));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.paramByName(QStringLiteral("A")).setValue(ParamId);
    q.paramByName(QStringLiteral("V")).setValue(VersionId);
    for (q.open(); !q.isEof(); q.next()) {
        TEditColumn col;
        col.ParamId = q.field(0)->asInteger();
        col.Name = q.field(1)->asString();
        col.Desc = q.field(2)->asString();
        col.IsNested = q.field(3)->asString() == QLatin1String("ARRAY");
        col.IsEnum = q.field(4)->asInteger() != 0;
        col.BaseType = static_cast<int>(q.field(5)->asInteger());
        // A column set by the caller is kept; otherwise the first match wins. The size is taken
        // before the append, so it is this column's own index: with parameters 101, 105 and 109
        // and terminal parameter 105, TerminalColumn becomes 1.
        if (col.ParamId == m_termParam && TerminalColumn < 0)
            TerminalColumn = static_cast<int>(m_columns.size());
        m_columns.append(col);
    }
}

// Discards the whole copy, including edits not yet written, which is why the row operations call
// SavePending() before they get here.
void TArrayRows::readRows()
{
    const Names &n = names();
    m_rowLinks.clear();
    m_cells.clear();
    db::Query links(m_session);
    // View and column names cannot be bound as parameters, so they go into the text from the fixed
    // names table, while the values are bound. The sort by row number makes the list index the
    // row's position.
    links.setSql(QStringLiteral("SELECT ARRRLINKID FROM &schema.%1 WHERE APPLICATIONVERSIONID = :V AND PARAMID = :A "
                                "AND ARRRLINKID_PARENT = :L AND %2 = :O ORDER BY ROWNUMBER_PARENT")
                     .arg(QLatin1String(n.links), QLatin1String(n.owner)));
    links.setMacro(QStringLiteral("schema"), m_schema);
    links.paramByName(QStringLiteral("V")).setValue(VersionId);
    links.paramByName(QStringLiteral("A")).setValue(ParamId);
    links.paramByName(QStringLiteral("L")).setValue(ParLink);
    links.paramByName(QStringLiteral("O")).setValue(owner());
    for (links.open(); !links.isEof(); links.next()) {
        m_rowLinks.append(links.field(0)->asInteger());
        // Each row starts with one blank cell per column, so a cell the view does not return still
        // has a place and indexing by row and column holds.
        m_cells.append(QList<TEditCell>(m_columns.size()));
    }
    for (int col = 0; col < m_columns.size(); ++col)
        readCells(col);
    // Needs the cells just read, because the terminal is the text of one of them.
    bindTerminalGroups();
}

// The cells of one column, placed in the row of their link.
void TArrayRows::readCells(int Column)
{
    const Names &n = names();
    // Maps link to row index, so the records may come in any order: with links 70 and 71 in rows 0
    // and 1, a record of link 71 fills row 1.
    QHash<qint64, int> rowOf;
    for (int i = 0; i < m_rowLinks.size(); ++i)
        rowOf.insert(m_rowLinks.at(i), i);
    db::Query q(m_session);
    // The link must stay the first field, as it is read by position below. The text from
    // markedSql() brings in the MARKTYPE parameter that is bound with the others.
    q.setSql(QStringLiteral("SELECT ARRRLINKID, ARRAYROWID AS CELLID, CELLVALUE, DEFCELLVALUE, REALCELLVALUE, "
                            "REALDEFCELLVALUE, PARAMTYPEID, BASETYPE, ISENUM, LENVAL, MINVAL, MAXVAL, DEFINITIONID, "
                            "TYPIFICATIONCLASS, %1 FROM &schema.%2 v WHERE PARAMID_PARENT = :A AND PARAMID = :P "
                            "AND %3 = :O AND ARRRLINKID_PARENT = :L")
                 .arg(markedSql(QStringLiteral("v.ARRAYROWID")), QLatin1String(n.cells), QLatin1String(n.owner)));
    q.setMacro(QStringLiteral("schema"), m_schema);
    q.paramByName(QStringLiteral("MARKTYPE")).setValue(QLatin1String(n.markType));
    q.paramByName(QStringLiteral("A")).setValue(ParamId);
    q.paramByName(QStringLiteral("P")).setValue(m_columns.at(Column).ParamId);
    q.paramByName(QStringLiteral("O")).setValue(owner());
    q.paramByName(QStringLiteral("L")).setValue(ParLink);
    for (q.open(); !q.isEof(); q.next()) {
        // A record whose link is not among the rows read before gets -1 and is skipped.
        const int row = rowOf.value(q.field(0)->asInteger(), -1);
        if (row >= 0)
            setCellFromRecord(m_cells[row][Column], q);
    }
}

// A conversion row's terminal group is the terminal's membership of the configuration.
void TArrayRows::bindTerminalGroups()
{
    // Adds one entry for every row, -1 where there is no group, so that indexes match m_rowLinks.
    // The groups belong to the terminals as stored at this moment; SavePending() relies on that
    // after the user has typed another terminal over the old one.
    m_rowGroups.clear();
    for (int row = 0; row < RowCount(); ++row) {
        const QString terminal = RowTerminal(row);
        m_rowGroups.append(m_conversion && !terminal.isEmpty()
                               ? call(QStringLiteral("pck_Config.f_GetTerminalGroupId"),
                                      {{QStringLiteral("AConfigId"), ConfigId}, {QStringLiteral("ATerminalId"), terminal}})
                                     .toLongLong()
                               : qint64(-1));
    }
}

QString TArrayRows::RowTerminal(int Row) const
{
    // Without a terminal column the result is empty, which callers treat the same as a row whose
    // terminal is blank.
    return TerminalColumn >= 0 ? Cell(Row, TerminalColumn).Value.trimmed() : QString();
}

QString TArrayRows::UsedTerminals() const
{
    // Rows without a terminal are left out: 12, blank and 15 give "12,15". The "-1" for no
    // terminals keeps the list from being empty.
    QStringList used;
    for (int row = 0; row < RowCount(); ++row) {
        const QString terminal = RowTerminal(row);
        if (!terminal.isEmpty())
            used << terminal;
    }
    return used.isEmpty() ? QStringLiteral("-1") : used.join(QLatin1Char(','));
}

void TArrayRows::FillFixedRows()
{
    // Rubber arrays choose their own row count, and conversion rows need a terminal, so neither is
    // filled.
    if (m_rubber || m_conversion || IsGroupMode() || RowCount() >= m_fixedRows)
        return;
    const Names &n = names();
    // With 5 fixed rows and 3 present, rows 3 and 4 are created. RowCount() stays at 3 during the
    // loop because the rows are read again only afterwards. m_saved is not set, so filling alone
    // does not count as a saved change.
    for (int row = RowCount(); row < m_fixedRows; ++row)
        call(QLatin1String(n.package) + QLatin1String(n.create), {{QStringLiteral("APARENT"), ParamId},
                                                                  {QStringLiteral("APARLINK"), ParLink},
                                                                  {QLatin1String(n.ownerArg), owner()},
                                                                  {QStringLiteral("AROWN"), row}});
    readRows();
}

bool TArrayRows::CanInsert() const
{
    // A negative maximum means no limit. With a maximum of 3, two rows allow an insert and three
    // do not; a maximum of 0 allows none.
    return m_rubber && (m_maxRows < 0 || RowCount() < m_maxRows);
}

bool TArrayRows::CanDelete() const
{
    return m_rubber && RowCount() > 0;
}

bool TArrayRows::CanMove(int Row, int Shift) const
{
    // Only single steps within the array pass: in an array of 4 rows, row 3 with shift 1 would
    // land on 4 and is refused.
    return m_rubber && (Shift == 1 || Shift == -1) && Row >= 0 && Row < RowCount() && Row + Shift >= 0
           && Row + Shift < RowCount();
}

QList<qint64> TArrayRows::targets() const
{
    // Used for cell writes only. Creating, deleting and moving rows act on owner() alone, even in
    // a group edit.
    return IsGroupMode() ? GroupIds : QList<qint64>{owner()};
}

void TArrayRows::SavePending()
{
    const Names &n = names();
    // A changed terminal of a conversion row moves that row's membership to the new
    // terminal before the cell is written.
    if (m_conversion && TerminalColumn >= 0) {
        // Passes the group remembered from the last read, that of the old terminal, to the
        // terminal now in the cell. Only changed cells with an ID and of the version's
        // terminal-list type take part.
        for (int row = 0; row < RowCount(); ++row) {
            const TEditCell &c = Cell(row, TerminalColumn);
            if (c.CellId >= 0 && IsChanged(row, TerminalColumn) && c.ParamTypeId == m_termListType)
                call(QStringLiteral("pck_Config.f_SetTerminalGroup"),
                     {{QStringLiteral("AConfigId"), ConfigId},
                      {QStringLiteral("ATerminalId"), c.Value},
                      {QStringLiteral("ATerninalGroupId"), m_rowGroups.value(row, -1)}});
        }
    }
    writeChanged(QLatin1String(n.package) + QLatin1String(n.write), QLatin1String(n.ownerArg), targets(),
                 QLatin1String(n.markType));
}

void TArrayRows::InsertRow(int At, const QString &TerminalId)
{
    // Tested before SavePending(), so that a refused insert leaves the pending cells unwritten
    // too.
    if (m_conversion && TerminalId.trimmed().isEmpty())
        throw db::Error(db::ErrorCode::CheckViolated, QStringLiteral("TArrayRows::InsertRow"), QString(),
                        QStringLiteral("a row of the conversion array needs a terminal"));
    SavePending();
    if (m_conversion) {
        insertConversionRow(At, TerminalId);
    } else {
        const Names &n = names();
        call(QLatin1String(n.package) + QLatin1String(n.create), {{QStringLiteral("APARENT"), ParamId},
                                                                  {QStringLiteral("APARLINK"), ParLink},
                                                                  {QLatin1String(n.ownerArg), owner()},
                                                                  {QStringLiteral("AROWN"), At}});
    }
    // Reached only when every call above succeeded; an exception leaves the flag as it was.
    m_saved = true;
    readRows();
}

// The terminal joins the configuration first, so that a terminal already there
// creates no row; the new row's terminal cell then holds it.
void TArrayRows::insertConversionRow(int At, const QString &TerminalId)
{
    // Group -1 is passed because a new row has no earlier group to carry over.
    call(QStringLiteral("pck_Config.f_SetTerminalGroup"), {{QStringLiteral("AConfigId"), ConfigId},
                                                           {QStringLiteral("ATerminalId"), TerminalId},
                                                           {QStringLiteral("ATerninalGroupId"), -1}});
    const QVariant link = callForOut(QStringLiteral("PCK_TERMINALCONFIG.p_CreateConfigRowArray"),
                                     {{QStringLiteral("APARENT"), ParamId},
                                      {QStringLiteral("APARLINK"), ParLink},
                                      {QStringLiteral("ACONFIG"), ConfigId},
                                      {QStringLiteral("AROWN"), At}},
                                     {QStringLiteral("AOUTLINK")})
                              .value(QStringLiteral("AOUTLINK"));
    // The new row is not in m_cells yet, so its cell ID is looked up from the link just returned
    // and the terminal parameter. Link, cell and value therefore have to follow in this order.
    const QVariant cell = call(QStringLiteral("pck_Config.f_GetArrRowId"),
                               {{QStringLiteral("ALinkID"), link}, {QStringLiteral("AParamID"), m_termParam}});
    call(QStringLiteral("PCK_TERMINALCONFIG.p_UpdConfigRowVal"),
         {{QStringLiteral("AVAL"), TerminalId}, {QStringLiteral("AID"), cell}, {QStringLiteral("ACONFIG"), ConfigId}});
}

void TArrayRows::DeleteRow(int Row)
{
    SavePending();
    const Names &n = names();
    // Read after the pending cells are written and before the row goes, so it names the terminal
    // whose group is removed below. After readRows() the same index may belong to another row.
    const QString terminal = RowTerminal(Row);
    call(QLatin1String(n.package) + QLatin1String(n.remove),
         {{QLatin1String(n.ownerArg), owner()}, {QStringLiteral("ALINK"), RowLink(Row)}});
    if (m_conversion && !terminal.isEmpty())
        call(QStringLiteral("pck_Config.p_DelTerminalGroup"),
             {{QStringLiteral("AConfigId"), ConfigId}, {QStringLiteral("ATerminalId"), terminal}});
    m_saved = true;
    readRows();
}

void TArrayRows::MoveRow(int Row, int Shift)
{
    // Row counts from 0 and Shift is the signed distance. Neither is tested here; CanMove() is the
    // method that answers for the bounds.
    SavePending();
    const Names &n = names();
    call(QLatin1String(n.package) + QLatin1String(n.move), {{QStringLiteral("APARENT"), ParamId},
                                                            {QStringLiteral("APARLINK"), ParLink},
                                                            {QLatin1String(n.ownerArg), owner()},
                                                            {QStringLiteral("AROWN"), Row},
                                                            {QStringLiteral("ASHIFT"), Shift}});
    m_saved = true;
    readRows();
}
