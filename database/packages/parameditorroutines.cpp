// What the array and table editors call besides the template's own array routines:
// array heads, a configuration's array rows, the conversion array's terminal groups,
// table heads and cells in both modes, and the session's group-edit marks. None of
// them commits.

#include "parameditorroutines.h"

#include "parammodelsql_p.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "routinecall.h"

using namespace parammodel;

namespace {

using db::RoutineCall;

// Makes a QString from a Latin-1 literal, for argument names and bind names. As a bind key it must
// match the :NAME in the statement, so a("C") fills :C.
QString a(const char *name)
{
    return QLatin1String(name);
}

// Raises the error under the name of the routine being run. It never returns, so callers can go on
// after a failed check without an else branch. Each refusal in these routines comes before any row
// has been changed, and a new one should keep to that, since nothing here rolls back.
[[noreturn]] void refuse(const RoutineCall &c, int code, const QString &what)
{
    throw db::Error(code, c.routineName(), QString(), what);
}

// MIN and MAX over no rows give NULL rather than an empty result; this is where that NULL becomes
// the number the routines report for "none", such as -1 or 0.
qint64 intOr(const QVariant &v, qint64 fallback)
{
    return v.isNull() ? fallback : v.toLongLong();
}

// The typification of a parameter of the given kind ('A' array, 'T' table) in a version.
qint64 typificationOf(RoutineCall &c, const char *paramArg, const char *versionArg, const char *kind)
{
    // The kind is part of the join, so a parameter that is in the version but of the other kind
    // finds no row and is refused just like one that is missing.
    const QVariant typif = c.value(QStringLiteral("SELECT pv.TYPEIFID FROM &schema.PARAM_VER pv "
                                                  "JOIN &schema.PARAM p ON p.PARAMID = pv.PARAMID AND p.PARAMKIND = :K "
                                                  "WHERE pv.PARAMID = :P AND pv.APPLICATIONVERSIONID = :V"),
                                   {{a("P"), c.argInt(a(paramArg))}, {a("V"), c.argInt(a(versionArg))}, {a("K"), a(kind)}});
    if (typif.isNull())
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("parameter %1 is no %2 of version %3")
                   .arg(c.argInt(a(paramArg)))
                   .arg(QLatin1String(*kind == 'A' ? "array" : "table"))
                   .arg(c.argInt(a(versionArg))));
    return typif.toLongLong();
}

// ---- array heads ---------------------------------------------------------------------

// An array is rubber unless the definition fixes its element count without a maximum.
struct ArrayLimits
{
    // The typification the limits were read from; callers use it to look up the array's heads.
    qint64 typif = -1;
    // True when the number of elements may vary; count is then -1.
    bool rubber = true;
    // The fixed number of elements, or -1 for a rubber array.
    qint64 count = -1;
    // The largest number of elements, or -1 when the definition sets none.
    qint64 max = -1;
};

// Reads the limits of array APARAM in version AVER, so the calling routine must declare both
// arguments. For example, ELEMENTQNT 5 without MAXQNT gives a fixed array with count 5; ELEMENTQNT
// 5 with MAXQNT 10 gives a rubber one with count -1 and max 10. A NULL or negative ELEMENTQNT also
// means rubber, while 0 is a fixed count.
ArrayLimits arrayLimits(RoutineCall &c)
{
    ArrayLimits l;
    l.typif = typificationOf(c, "APARAM", "AVER", "A");
    auto q = c.query(QStringLiteral("SELECT ELEMENTQNT, MAXQNT FROM &schema.TYPEIF WHERE TYPEIFID = :T"), {{a("T"), l.typif}});
    const QVariant qnt = q->field(0)->value();
    const QVariant max = q->field(1)->value();
    l.max = intOr(max, -1);
    l.rubber = qnt.isNull() || qnt.toLongLong() < 0 || !max.isNull();
    l.count = l.rubber ? -1 : qnt.toLongLong();
    return l;
}

// The result is the number of heads, that is, the array's columns, whereas AQNTOUT and AMAXOUT
// speak of its elements. Either of these two is -1 when it does not apply.
void qntArrayHead(RoutineCall &c)
{
    const ArrayLimits l = arrayLimits(c);
    c.setOut(a("ATYPIFOUT"), l.typif);
    c.setOut(a("AQNTOUT"), l.count);
    c.setOut(a("AMAXOUT"), l.max);
    c.setResult(c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.ARRAYHEAD WHERE TYPEIFID = :T"), {{a("T"), l.typif}}));
}

// Uses the same limits as f_QntArrayHead, so 1 here goes with -1 in its AQNTOUT. A parameter that
// is no array is refused rather than answered with 0.
void rubberArray(RoutineCall &c)
{
    c.setResult(arrayLimits(c).rubber ? 1 : 0);
}

// ---- a configuration's array rows ------------------------------------------------------
// Rows are numbered from 0 within their array and outer row; every cell of a row shares
// the row's link. Rows that hold one terminal's value (TERMINALID) follow the common row
// of their number, so they move with it.

QVariantMap rowKey(RoutineCall &c)
{
    // These three values pick out one numbered sequence of rows: a configuration, an array and the
    // outer row it is nested in. They fill :C, :A and :L in RowsOf, so a routine that calls this
    // must declare ACONFIG, APARENT and APARLINK.
    return {{a("C"), c.argInt(a("ACONFIG"))}, {a("A"), c.argInt(a("APARENT"))}, {a("L"), keyOf(c.arg(a("APARLINK")))}};
}

// The common tail of several statements. It starts with a space and has no verb, so it can follow
// a SELECT list or a bare DELETE, and callers append further conditions that begin with " AND".
const char *const RowsOf = " FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = :C AND ARRAYPARAMID = :A "
                           "AND PARENTLINKID = :L";

// Counts links, not cells: a row of three cells shares one link and counts once. Rows of single
// terminals are left out because they repeat the number of a common row. With numbering from 0,
// the count is also the number the next appended row gets.
qint64 configRowCount(RoutineCall &c, const QVariantMap &key)
{
    return c.value(QStringLiteral("SELECT COUNT(DISTINCT ARRRLINKID)") + QLatin1String(RowsOf)
                       + QStringLiteral(" AND TERMINALID IS NULL"),
                   key)
        .toLongLong();
}

void qntConfigArrayRow(RoutineCall &c)
{
    c.setResult(configRowCount(c, rowKey(c)));
}

// The cell of configuration C that stands where cell ID stands in its own configuration
// (same array, column, row number and outer rows); null when C has none.
QVariant cellOfConfig(RoutineCall &c, const QVariant &cellId, qint64 config);

// Finds the counterpart of a whole row by way of one of its cells. Any common cell would do, since
// all of them carry the row's link; the lowest identifier makes the choice definite. The result is
// null if the row has no common cell or the other configuration has no matching one.
QVariant linkOfConfig(RoutineCall &c, const QVariant &link, qint64 config)
{
    const QVariant firstCell = c.value(QStringLiteral("SELECT MIN(ARRAYROWID) FROM &schema.CONFIGARRAYROW "
                                                      "WHERE ARRRLINKID = :L AND TERMINALID IS NULL"),
                                       {{a("L"), link}});
    const QVariant cell = firstCell.isNull() ? QVariant() : cellOfConfig(c, firstCell, config);
    return cell.isNull() ? QVariant()
                         : c.value(QStringLiteral("SELECT ARRRLINKID FROM &schema.CONFIGARRAYROW WHERE ARRAYROWID = :I"),
                                   {{a("I"), cell}});
}

// Works with linkOfConfig by mutual recursion, one nesting level per round, until a row without an
// outer row is reached. Take a cell in row 2 nested in row 0 of configuration 10, wanted for
// configuration 20: the link of row 0 in 20 is found first, then the cell of the same column in
// row 2 under that link. A cell that belongs to a single terminal is not found.
QVariant cellOfConfig(RoutineCall &c, const QVariant &cellId, qint64 config)
{
    auto q = c.query(QStringLiteral("SELECT TERMINALCONFIGID, ARRAYPARAMID, PARAMID, ROWNUMBER, PARENTLINKID "
                                    "FROM &schema.CONFIGARRAYROW WHERE ARRAYROWID = :I AND TERMINALID IS NULL"),
                     {{a("I"), cellId}});
    if (q->isEof())
        return {};
    // The cell is already in the wanted configuration, so its identifier is valid as it stands and
    // the recursion is spared.
    if (q->field(0)->asInteger() == config)
        return cellId;
    // A negative link marks a row at the top level and is the same in every configuration, so it
    // is used unchanged. Any other link names a row of the cell's own configuration and must be
    // translated before it can be used for another.
    QVariant parentLink = q->field(4)->value();
    if (parentLink.toLongLong() >= 0) {
        parentLink = linkOfConfig(c, parentLink, config);
        // Without the outer row there can be no nested one, so the search stops here instead of
        // looking up rows under a null link.
        if (parentLink.isNull())
            return {};
    }
    // Cells are matched by position, not by value: same array, same column, same row number, under
    // the translated outer row.
    return c.value(QStringLiteral("SELECT ARRAYROWID") + QLatin1String(RowsOf)
                       + QStringLiteral(" AND PARAMID = :P AND ROWNUMBER = :R AND TERMINALID IS NULL"),
                   {{a("C"), config},
                    {a("A"), q->field(1)->value()},
                    {a("P"), q->field(2)->value()},
                    {a("R"), q->field(3)->value()},
                    {a("L"), parentLink}});
}

// A cell the configuration does not hold is refused, not added.
void updConfigRowVal(RoutineCall &c)
{
    // AID may name a cell of another configuration; the value is then written to the cell at the
    // same place in ACONFIG.
    const qint64 config = c.argInt(a("ACONFIG"));
    const QVariant cell = cellOfConfig(c, c.arg(a("AID")), config);
    if (cell.isNull())
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("configuration %1 has no array cell %2").arg(config).arg(c.argInt(a("AID"))));
    // The update goes to the translated identifier. Using AID directly would change the other
    // configuration's cell when the two differ.
    c.exec(QStringLiteral("UPDATE &schema.CONFIGARRAYROW SET CELLVALUE = :V WHERE ARRAYROWID = :I"),
           {{a("V"), c.argString(a("AVAL"))}, {a("I"), cell}});
}

// A new row gets one cell per element of the array in the configuration's version, each
// at its element's default, in the shape the export reads.
void createConfigRowArray(RoutineCall &c)
{
    // The wanted number is clamped so that rows stay numbered without gaps. With three rows (0 to
    // 2), AROWN 7 becomes 3 and appends, while -2 becomes 0 and inserts at the front.
    QVariantMap key = rowKey(c);
    const qint64 row = qBound<qint64>(0, c.argInt(a("AROWN")), configRowCount(c, key));
    key.insert(a("R"), row);
    // The version comes from the configuration itself, so the caller does not pass it. The base
    // type is the name of the parent type unless the type is of kind BASE, then the type's own
    // name, then that of the typification. The loop below reads the columns by position, so their
    // order here matters.
    auto heads = c.query(QStringLiteral(
                             "SELECT h.PARAMID, h.HEADORDER, h.TYPIFICATIONCLASS, h.DEFVAL, h.LENVAL, p.CONFIGID, "
                             "COALESCE(parent.TYPENAME, pt.TYPENAME, ti.TYPENAME), COALESCE(ah.POOLBITIND, -1), "
                             "COALESCE(ah.ISINCINDEX, 0) "
                             "FROM &schema.TERMINALCONFIG tc "
                             "JOIN &schema.V_HEADPARAM h ON h.PARENTID = :A AND h.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                             "JOIN &schema.ARRAYHEAD ah ON ah.TYPEIFID = h.PARENTTYPIF AND ah.CHILDID = h.PARAMID "
                             "JOIN &schema.PARAM p ON p.PARAMID = h.PARAMID "
                             "JOIN &schema.PARAM_VER pv ON pv.PARAMID = h.PARAMID AND pv.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                             "JOIN &schema.TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID "
                             "LEFT JOIN &schema.PARAMTYPE pt ON pt.TYPEID = ti.TYPEID "
                             "LEFT JOIN &schema.PARAMTYPE parent ON parent.TYPEID = pt.PARENTTYPEID AND pt.TYPEKIND <> 'BASE' "
                             "WHERE tc.TERMINALCONFIGID = :C ORDER BY h.HEADORDER"),
                         {{a("C"), key.value(a("C"))}, {a("A"), key.value(a("A"))}});
    // Checked before the rows are renumbered; otherwise a refused call would leave a gap at the
    // wanted number.
    if (heads->isEof())
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("parameter %1 is no array of the version of configuration %2")
                   .arg(key.value(a("A")).toLongLong())
                   .arg(key.value(a("C")).toLongLong()));
    // Makes room at the new number: inserting at 1 among rows 0, 1, 2 turns 1 and 2 into 2 and 3.
    // There is no condition on TERMINALID, so rows of single terminals shift together with their
    // common row.
    c.exec(QStringLiteral("UPDATE &schema.CONFIGARRAYROW SET ROWNUMBER = ROWNUMBER + 1 WHERE TERMINALCONFIGID = :C "
                          "AND ARRAYPARAMID = :A AND PARENTLINKID = :L AND ROWNUMBER >= :R"),
           key);
    // Drawn once for the whole row, outside the loop; this shared link is what makes the new cells
    // one row. Each cell then takes its own identifier from the same sequence.
    const qint64 link = c.nextId(a("SQ_CONFIGARRAYROW"));
    for (; !heads->isEof(); heads->next()) {
        // The copy brings :C, :A, :L and :R along, so only what differs from cell to cell, and the
        // link, is added.
        QVariantMap cell = key;
        cell.insert(a("ID"), c.nextId(a("SQ_CONFIGARRAYROW")));
        cell.insert(a("K"), link);
        // Pairs each bind name with its column in the heads query; for example V takes column 3,
        // the default value. A change to that select list has to be repeated here.
        for (const auto &[name, column] : {std::pair{"P", 0}, {"S", 1}, {"T", 2}, {"V", 3}, {"N", 4}, {"PC", 5}, {"B", 6},
                                           {"BI", 7}, {"II", 8}})
            cell.insert(a(name), heads->field(column)->value());
        c.exec(QStringLiteral("INSERT INTO &schema.CONFIGARRAYROW (ARRAYROWID, TERMINALCONFIGID, ARRAYPARAMID, PARENTLINKID, "
                              "ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, PARAMID_CONFIG, ARRRLINKID, BASETYPE, CELLVALUE, "
                              "LENGTHVALUE, BITINDEX, ISINCINDEX) "
                              "VALUES (:ID, :C, :A, :L, :R, :S, :T, :P, :PC, :K, :B, :V, :N, :BI, :II)"),
               cell);
    }
    // The caller can pass this link to p_DeleteConfigRowArray as ALINK, or as APARLINK to create
    // rows nested in the new one.
    c.setOut(a("AOUTLINK"), link);
}

// Deletes the cells of a row and, first, of every row nested in it.
void deleteConfigRowCells(RoutineCall &c, qint64 config, const QVariant &link)
{
    // A nested row points to its outer row by holding that row's link as PARENTLINKID, so the
    // recursion walks down these links and ends at a row that has none below it. Deleting the
    // outer row alone would leave nested rows whose link leads nowhere.
    const QVariantMap key{{a("C"), config}, {a("L"), link}};
    auto nested = c.query(QStringLiteral("SELECT DISTINCT ARRRLINKID FROM &schema.CONFIGARRAYROW "
                                         "WHERE TERMINALCONFIGID = :C AND PARENTLINKID = :L"),
                          key);
    // The links are gathered before anything is deleted, so the query is not still being read
    // while the recursion removes the rows it runs over.
    QVariantList links;
    for (; !nested->isEof(); nested->next())
        links << nested->field(0)->value();
    for (const QVariant &inner : std::as_const(links))
        deleteConfigRowCells(c, config, inner);
    c.exec(QStringLiteral("DELETE FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = :C AND ARRRLINKID = :L"), key);
}

// Looks up the row's place, deletes its cells with everything nested in them, then closes the gap
// in the numbering. A link that has no common row in the configuration is refused.
void deleteConfigRowArray(RoutineCall &c)
{
    const qint64 config = c.argInt(a("ACONFIG"));
    const QVariant link = c.arg(a("ALINK"));
    auto row = c.query(QStringLiteral("SELECT ARRAYPARAMID, PARENTLINKID, ROWNUMBER FROM &schema.CONFIGARRAYROW "
                                      "WHERE TERMINALCONFIGID = :C AND ARRRLINKID = :L AND TERMINALID IS NULL"),
                       {{a("C"), config}, {a("L"), link}});
    if (row->isEof())
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("configuration %1 has no array row %2").arg(config).arg(link.toLongLong()));
    // The place must be taken down now: once the cells are deleted, the link no longer leads to
    // the array, outer row and number that the two statements at the end need.
    const QVariantMap after{{a("C"), config},
                            {a("A"), row->field(0)->value()},
                            {a("L"), row->field(1)->value()},
                            {a("R"), row->field(2)->value()}};
    deleteConfigRowCells(c, config, link);
    // Rows of single terminals that stood at the deleted number go with it.
    c.exec(QStringLiteral("DELETE") + QLatin1String(RowsOf) + QStringLiteral(" AND ROWNUMBER = :R"), after);
    // Closes the gap: after row 1 of 0 to 3 is deleted, rows 2 and 3 become 1 and 2. Rows of
    // single terminals are renumbered too, so they stay at the number of their common row.
    c.exec(QStringLiteral("UPDATE &schema.CONFIGARRAYROW SET ROWNUMBER = ROWNUMBER - 1 WHERE TERMINALCONFIGID = :C "
                          "AND ARRAYPARAMID = :A AND PARENTLINKID = :L AND ROWNUMBER > :R"),
           after);
}

// Swaps a row with its neighbour above (-1) or below (1); a move past either end is refused.
void moveConfigRowArray(RoutineCall &c)
{
    QVariantMap key = rowKey(c);
    const qint64 row = c.argInt(a("AROWN"));
    const qint64 shift = c.argInt(a("ASHIFT"));
    const qint64 target = row + shift;
    if ((shift != 1 && shift != -1) || row < 0 || target < 0 || target >= configRowCount(c, key))
        refuse(c, db::ErrorCode::CheckViolated, QStringLiteral("row %1 cannot move by %2").arg(row).arg(shift));
    key.insert(a("R"), row);
    key.insert(a("N"), target);
    // Subtracting from the sum swaps two numbers in a single update, without a temporary one.
    // Moving row 2 up gives target 1 and sum 3, so 2 becomes 3 - 2 = 1 and 1 becomes 3 - 1 = 2.
    // Rows of single terminals at either number are swapped along with the common rows.
    key.insert(a("S"), row + target);
    c.exec(QStringLiteral("UPDATE &schema.CONFIGARRAYROW SET ROWNUMBER = :S - ROWNUMBER WHERE TERMINALCONFIGID = :C "
                          "AND ARRAYPARAMID = :A AND PARENTLINKID = :L AND ROWNUMBER IN (:R, :N)"),
           key);
}

// Goes from a row's link and a column's parameter to the identifier of the cell where they meet,
// or -1 if there is no such common cell. The link alone fixes the configuration, so none is asked
// for.
void arrRowId(RoutineCall &c)
{
    c.setResult(intOr(c.value(QStringLiteral("SELECT MIN(ARRAYROWID) FROM &schema.CONFIGARRAYROW "
                                             "WHERE ARRRLINKID = :L AND PARAMID = :P AND TERMINALID IS NULL"),
                              {{a("L"), c.argInt(a("ALinkID"))}, {a("P"), c.argInt(a("AParamID"))}}),
                      -1));
}

// ---- the conversion array's terminals ----------------------------------------------------
// The terminal-list type of a version is its enumeration type named "TERMLIST"; the
// conversion array's column of that type holds each row's terminal. A terminal group is
// a terminal's membership of a configuration, so its identifier is the terminal's.

void getTermListId(RoutineCall &c)
{
    // Gives -1, not an error, when the version has no such type.
    c.setResult(terminalListType(c, c.argInt(a("AVersionId"))));
}

void kivTermIdParamId(RoutineCall &c)
{
    c.setResult(terminalIdParam(c, c.argInt(a("AVersion"))));
}

// Terminal identifiers arrive as text. Surrounding blanks are dropped and the rest must be a whole
// number: " 42 " gives 42, while an empty text or "42a" is refused.
qint64 terminalArg(RoutineCall &c, const char *name)
{
    bool ok = false;
    const qint64 terminal = c.argString(a(name)).trimmed().toLongLong(&ok);
    if (!ok)
        refuse(c, db::ErrorCode::InvalidNumber,
               QStringLiteral("\"%1\" is no terminal identifier").arg(c.argString(a(name))));
    return terminal;
}

bool isMember(RoutineCall &c, qint64 config, qint64 terminal)
{
    return c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C AND TERMINALID = :T"),
                   {{a("C"), config}, {a("T"), terminal}})
               .toLongLong()
           > 0;
}

// A question, not a change, so unlike terminalArg it answers -1 for text that is no number. It
// gives the same -1 for a terminal outside the configuration, and f_SetTerminalGroup takes that
// value as the request for a new membership.
void terminalGroupId(RoutineCall &c)
{
    const QString text = c.argString(a("ATerminalId")).trimmed();
    bool ok = false;
    const qint64 terminal = text.toLongLong(&ok);
    c.setResult(ok && isMember(c, c.argInt(a("AConfigId")), terminal) ? terminal : qint64(-1));
}

// Group -1 makes the terminal a member; another group hands that membership to the
// terminal, whose cached document then has to be prepared afresh.
void setTerminalGroup(RoutineCall &c)
{
    const qint64 config = c.argInt(a("AConfigId"));
    const qint64 terminal = terminalArg(c, "ATerminalId");
    // A missing group counts as -1, that is, as a request for a new membership.
    const qint64 group = c.isNull(a("ATerninalGroupId")) ? -1 : c.argInt(a("ATerninalGroupId"));
    // The terminal already stands for this group, so nothing is written and its cached document is
    // kept. This has to come before the membership check, which would refuse the terminal as
    // already present.
    if (group == terminal) {
        c.setResult(terminal);
        return;
    }
    // Keeps a terminal from being entered twice in one configuration, whether by a new membership
    // or by taking over another's.
    if (isMember(c, config, terminal))
        refuse(c, db::ErrorCode::UniqueViolated,
               QStringLiteral("terminal %1 is already in configuration %2").arg(terminal).arg(config));
    const QVariantMap ids{{a("C"), config}, {a("T"), terminal}, {a("G"), group}};
    // Any negative group leads to the insert, not just -1. Otherwise the row of the old terminal
    // is rewritten, and its CACHEBLOB is cleared because that document was made for the old
    // terminal.
    if (group < 0) {
        c.exec(QStringLiteral("INSERT INTO &schema.TERMINALGROUP (TERMINALCONFIGID, TERMINALID, CACHESTATE) VALUES (:C, :T, 3)"),
               ids);
    } else if (c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET TERMINALID = :T, CACHESTATE = 3, CACHEBLOB = NULL "
                                     "WHERE TERMINALCONFIGID = :C AND TERMINALID = :G"),
                      ids)
               == 0) {
        // The update doubles as the check that the group exists: no row touched means there was no
        // membership to hand over.
        refuse(c, db::ErrorCode::NoDataFound, QStringLiteral("configuration %1 has no terminal group %2").arg(config).arg(group));
    }
    c.setResult(terminal);
}

// The terminal's own array rows in the configuration go with its membership.
void delTerminalGroup(RoutineCall &c)
{
    // Text that is no terminal identifier is refused, but a terminal that is not in the
    // configuration simply has nothing deleted.
    const QVariantMap ids{{a("C"), c.argInt(a("AConfigId"))}, {a("T"), terminalArg(c, "ATerminalId")}};
    // The condition on TERMINALID leaves the common rows alone. No renumbering follows, because
    // the numbers belong to the common rows, which stay.
    c.exec(QStringLiteral("DELETE FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = :C AND TERMINALID = :T"), ids);
    c.exec(QStringLiteral("DELETE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C AND TERMINALID = :T"), ids);
}

// ---- tables --------------------------------------------------------------------------

void qntTableHead(RoutineCall &c)
{
    // The result is the highest column number, not a count of columns, and 0 when the table has no
    // heads. A parameter that is no table in the version is refused by typificationOf.
    const qint64 typif = typificationOf(c, "APARAM", "AVER", "T");
    c.setOut(a("ATYPIFOUT"), typif);
    c.setResult(intOr(c.value(QStringLiteral("SELECT MAX(COLNO) FROM &schema.TABLEHEAD WHERE TYPEIFID = :T"), {{a("T"), typif}}),
                      0));
}

// The shape of a table is its definition's; every template and configuration has it.
void qntTableRow(RoutineCall &c)
{
    // One body serves both PCK_TEMPLATE and PCK_TERMINALCONFIG. It reads only APARENT and ATYPIF;
    // the template or configuration and AQNTHEAD are accepted but have no effect. The result is
    // the highest row number, or 0 for a table without cells.
    c.setResult(intOr(c.value(QStringLiteral("SELECT MAX(STRNO) FROM &schema.TABLECELL WHERE TYPEIFID = :T AND PARENTID = :P"),
                              {{a("T"), c.argInt(a("ATYPIF"))}, {a("P"), c.argInt(a("APARENT"))}}),
                      0));
}

// Only a cell of a table the template holds is written.
void updCellVal(RoutineCall &c)
{
    // The subquery on TABLECELL limits the update to parameters that are table cells, so an
    // ordinary parameter of the template cannot be changed through this routine.
    const QVariantMap params{{a("V"), c.argString(a("AVAL"))}, {a("T"), c.argInt(a("ATEMPL"))}, {a("P"), c.argInt(a("AID"))}};
    const int rows = c.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = :V WHERE TEMPLATECONFIGID = :T "
                                           "AND PARAMID = :P AND PARAMID IN (SELECT CHILDID FROM &schema.TABLECELL)"),
                            params);
    // No separate lookup is made: an update that touches no row shows that the template lacks the
    // parameter or that it is no table cell.
    if (rows == 0)
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("template %1 has no table cell %2").arg(params.value(a("T")).toLongLong()).arg(params.value(a("P")).toLongLong()));
}

// A configuration keeps table cells as parameters of class TABLE. The first write to a
// table the configuration has no rows for adds every cell of that table at the value it
// shows (its template's), so that the export never sends half a table.
void addConfigTableCells(RoutineCall &c, const QVariantMap &ids)
{
    // The table is found from the one cell in :P through its PARENTID in TABLECELL, and all cells
    // of that table are then copied. NOT EXISTS passes over cells the configuration already holds,
    // so later calls neither add a row twice nor reset a value written before. The base type is
    // chosen as in createConfigRowArray, and missing pool data is stored as -1.
    c.exec(QStringLiteral(
               "INSERT INTO &schema.CONFIGPARAM (TERMINALCONFIGID, MODULEID, PARAMID, PARAMID_CONFIG, POOLID_REAL, "
               "POOLHEADERINDEX, POOLHEADERBITINDEX, TYPIFICATIONCLASS, INARRAY, BASETYPE, LENGTHVALUE, PARAMVALUE) "
               "SELECT :C, p.MODULEID, p.PARAMID, p.CONFIGID, COALESCE(ph.POOLID, -1), COALESCE(ti.POOLIND, -1), "
               "COALESCE(ti.POOLBITIND, -1), 'TABLE', 1, COALESCE(parent.TYPENAME, pt.TYPENAME, ti.TYPENAME), ti.LENVAL, "
               "ct.REALCELLVALUE "
               "FROM &schema.V_CONFIGTABLE ct "
               "JOIN &schema.PARAM p ON p.PARAMID = ct.PARAMID "
               "JOIN &schema.PARAM_VER pv ON pv.PARAMID = p.PARAMID AND pv.APPLICATIONVERSIONID = ct.APPLICATIONVERSIONID "
               "JOIN &schema.TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID "
               "LEFT JOIN &schema.PARAMTYPE pt ON pt.TYPEID = ti.TYPEID "
               "LEFT JOIN &schema.PARAMTYPE parent ON parent.TYPEID = pt.PARENTTYPEID AND pt.TYPEKIND <> 'BASE' "
               "LEFT JOIN &schema.POOLHEADER ph ON ph.MODULEID = p.MODULEID AND ph.POOLCONFIGID = ti.POOLID "
               "WHERE ct.TERMINALCONFIGID = :C AND ct.TYPIFICATIONCLASS <> 'TABLE' "
               "AND ct.PARENTID = (SELECT MIN(PARENTID) FROM &schema.TABLECELL WHERE CHILDID = :P) "
               "AND NOT EXISTS (SELECT 1 FROM &schema.CONFIGPARAM cp WHERE cp.TERMINALCONFIGID = :C AND cp.PARAMID = ct.PARAMID)"),
           ids);
}

// Runs in a fixed order: check, fill in, write. For a table of six cells with no rows yet, six
// rows are added at their shown values and then one of them is set to AVAL.
void updConfigCellVal(RoutineCall &c)
{
    const QVariantMap ids{{a("C"), c.argInt(a("ACONFIG"))}, {a("P"), c.argInt(a("AID"))}};
    // The view is asked, not CONFIGPARAM, because a cell that is valid but not yet stored has no
    // row there. This tells an unknown cell from one that is merely being written for the first
    // time.
    const qint64 cells = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.V_CONFIGTABLE WHERE TERMINALCONFIGID = :C "
                                                "AND PARAMID = :P AND TYPIFICATIONCLASS <> 'TABLE'"),
                                 ids)
                             .toLongLong();
    if (cells == 0)
        refuse(c, db::ErrorCode::NoDataFound,
               QStringLiteral("configuration %1 has no table cell %2").arg(ids.value(a("C")).toLongLong()).arg(ids.value(a("P")).toLongLong()));
    // Has to come before the update, which would otherwise find no row on the first write and lose
    // the value without an error.
    addConfigTableCells(c, ids);
    QVariantMap params = ids;
    params.insert(a("V"), c.argString(a("AVAL")));
    c.exec(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = :V WHERE TERMINALCONFIGID = :C AND PARAMID = :P"), params);
}

// ---- group-edit marks ------------------------------------------------------------------

// A mark of a type no editor reads would never show, so it is refused.
void tempParamEdit(RoutineCall &c)
{
    // The accepted mark types. The comparison is exact, so "param_config" in lower case is
    // refused.
    static const QStringList types{a("PARAM_TEMPLATE"), a("PARAM_CONFIG"), a("ARRAYCELL_TEMPLATE"),
                                   a("ARRAYCELL_CONFIG"), a("TABLECELL_TEMPLATE"), a("TABLECELL_CONFIG")};
    const QString type = c.argString(a("P_IDTYPE"));
    if (!types.contains(type))
        refuse(c, db::ErrorCode::CheckViolated, QStringLiteral("\"%1\" is no group-edit mark type").arg(type));
    // A parameter and a type together make one mark. Setting the same mark again finds it and adds
    // nothing, while one parameter may carry marks of several types.
    const QVariantMap mark{{a("P"), c.argInt(a("P_PARAMID"))}, {a("T"), type}};
    if (c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.X$TEMPGROUPPARAMEDIT WHERE PARAMID = :P AND IDTYPE = :T"), mark)
            .toLongLong()
        == 0)
        c.exec(QStringLiteral("INSERT INTO &schema.X$TEMPGROUPPARAMEDIT (PARAMID, IDTYPE) VALUES (:P, :T)"), mark);
}

} // namespace

// The join to PARAMTYPE_VER restricts the search to types that belong to the version. Should
// several have the name, the lowest identifier is taken, so repeated calls agree; -1 means there
// is none.
qint64 terminalListType(db::RoutineCall &c, qint64 version)
{
    return intOr(c.value(QStringLiteral("SELECT MIN(pt.TYPEID) FROM &schema.PARAMTYPE pt "
                                        "JOIN &schema.PARAMTYPE_VER ptv ON ptv.TYPEID = pt.TYPEID "
                                        "AND ptv.APPLICATIONVERSIONID = :V WHERE pt.TYPENAME = 'TERMLIST'"),
                         {{a("V"), version}}),
                 -1);
}

// Gives -1 when the version has no conversion array set.
qint64 conversionArrayOf(db::RoutineCall &c, qint64 version)
{
    return intOr(c.value(QStringLiteral("SELECT CONVARRAYID FROM &schema.APPLICATIONVERSION WHERE APPLICATIONVERSIONID = :V"),
                         {{a("V"), version}}),
                 -1);
}

// Brings the two lookups above together: among the columns of the version's conversion array it
// takes the one whose type is the terminal-list type, the lowest if there are several. The result
// is -1 when no column fits.
qint64 terminalIdParam(db::RoutineCall &c, qint64 version)
{
    return intOr(c.value(QStringLiteral("SELECT MIN(PARAMID) FROM &schema.V_HEADPARAM "
                                        "WHERE APPLICATIONVERSIONID = :V AND PARENTID = :A AND PARAMTYPEID = :T"),
                         {{a("V"), version}, {a("A"), conversionArrayOf(c, version)}, {a("T"), terminalListType(c, version)}}),
                 -1);
}

// Declares what callers see: package, routine name, parameters and body. Parameter names must
// agree with those the bodies ask for, odd spellings such as ATerninalGroupId included. Package
// names may differ in case, since packagesOf groups them without regard to it. The same routine
// name may stand in two packages, as f_QntTableRow does, but a repeat within one package makes
// RoutineSetPackage throw.
QList<PackageRoutine> paramEditorRoutines()
{
    // Every function in this list returns an integer; procedures hand back values only through
    // their out parameters.
    const db::FieldType Int = db::FieldType::Integer;
    return {
        packageFunction("PCK_TEMPLATE", "f_QntArrayHead", Int,
                        {in("APARAM"), in("AVER"), out("ATYPIFOUT"), out("AQNTOUT"), out("AMAXOUT")}, qntArrayHead),
        packageFunction("pck_Config", "f_RubberArray", Int, {in("APARAM"), in("AVER")}, rubberArray),
        packageFunction("PCK_TERMINALCONFIG", "f_QntArrayRow", Int, {in("APARENT"), in("APARLINK"), in("ACONFIG")},
                        qntConfigArrayRow),
        packageProcedure("PCK_TERMINALCONFIG", "p_UpdConfigRowVal", {text("AVAL"), in("AID"), in("ACONFIG")}, updConfigRowVal),
        packageProcedure("PCK_TERMINALCONFIG", "p_CreateConfigRowArray",
                         {in("APARENT"), in("APARLINK"), in("ACONFIG"), in("AROWN"), out("AOUTLINK")}, createConfigRowArray),
        packageProcedure("PCK_TERMINALCONFIG", "p_DeleteConfigRowArray", {in("ACONFIG"), in("ALINK")}, deleteConfigRowArray),
        packageProcedure("PCK_TERMINALCONFIG", "p_MoveConfigRowArray",
                         {in("APARENT"), in("APARLINK"), in("ACONFIG"), in("AROWN"), in("ASHIFT")}, moveConfigRowArray),
        packageFunction("pck_Config", "f_GetArrRowId", Int, {in("ALinkID"), in("AParamID")}, arrRowId),
        packageFunction("pck_Config", "f_GetKivTermIDPapamId", Int, {in("AVersion")}, kivTermIdParamId),
        packageFunction("pck_Type", "geTTERMLISTID", Int, {in("AVersionId")}, getTermListId),
        packageFunction("pck_Config", "f_GetTerminalGroupId", Int, {in("AConfigId"), text("ATerminalId")}, terminalGroupId),
        packageFunction("pck_Config", "f_SetTerminalGroup", Int,
                        {in("AConfigId"), text("ATerminalId"), in("ATerninalGroupId")}, setTerminalGroup),
        packageProcedure("pck_Config", "p_DelTerminalGroup", {in("AConfigId"), text("ATerminalId")}, delTerminalGroup),
        packageFunction("PCK_TEMPLATE", "f_QntTableHead", Int, {in("APARAM"), in("AVER"), out("ATYPIFOUT")}, qntTableHead),
        packageFunction("PCK_TEMPLATE", "f_QntTableRow", Int, {in("APARENT"), in("ATYPIF"), in("ATEMPL"), in("AQNTHEAD")},
                        qntTableRow),
        packageFunction("PCK_TERMINALCONFIG", "f_QntTableRow", Int,
                        {in("APARENT"), in("ATYPIF"), in("ACONFIG"), in("AQNTHEAD")}, qntTableRow),
        packageProcedure("PCK_TEMPLATE", "p_UpdCellVal", {text("AVAL"), in("AID"), in("ATEMPL")}, updCellVal),
        packageProcedure("PCK_TERMINALCONFIG", "p_UpdConfigCellVal", {text("AVAL"), in("AID"), in("ACONFIG")},
                         updConfigCellVal),
        packageProcedure("pck_Param", "p_TempParamEdit", {in("P_PARAMID"), text("P_IDTYPE")}, tempParamEdit),
    };
}
