#include "configurationroutines.h"

#include "parammodelsql_p.h"

#include "error.h"
#include "query.h"
#include "routinecall.h"

// What the configuration body editor asks of a configuration: its template, which
// modules and sections have parameters to show (all, or only those whose value differs
// from the template's), writing one value, and the values its terminals get from the
// version's conversion array. None of them commits.

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

const char *const s_package = "PCK_TERMINALCONFIG";

ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QLatin1String(name), type, ParamDirection::In, {}, false};
}

qint64 argOf(const RoutineCall &c, const char *name)
{
    return c.argInt(QLatin1String(name));
}

QVariant templateOf(RoutineCall &c, qint64 config)
{
    return c.value(QStringLiteral("SELECT TEMPLATECONFIGID FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :C"),
                   {{QStringLiteral("C"), config}});
}

// The section and every section below it.
QList<qint64> sectionTree(RoutineCall &c, qint64 section)
{
    QList<qint64> sections{section};
    for (qsizetype i = 0; i < sections.size(); ++i) {
        auto q = c.query(QStringLiteral("SELECT SECTIONID FROM &schema.PARAMSECTION WHERE PARENTID = :S"),
                         {{QStringLiteral("S"), sections.at(i)}});
        q->open();
        for (; !q->isEof(); q->next()) {
            const qint64 child = q->value(QStringLiteral("SECTIONID")).toLongLong();
            if (!sections.contains(child)) // a damaged tree must not loop
                sections << child;
        }
    }
    return sections;
}

bool anyRow(RoutineCall &c, const QString &sql, const QVariantMap &params)
{
    return c.value(QStringLiteral("SELECT COUNT(*) FROM ") + sql, params).toInt() > 0;
}

// Shown rows of the configuration in a module or section; with the template's rows
// (ATEMPL 1) the template's count too.
bool shownIn(RoutineCall &c, const char *column, qint64 id, bool changedOnly, bool withTemplate)
{
    const QString where = QStringLiteral(" WHERE TERMINALCONFIGID = :C AND %1 = :ID").arg(QLatin1String(column));
    const qint64 config = argOf(c, "ACONFIG");
    const QVariantMap params{{QStringLiteral("C"), config}, {QStringLiteral("ID"), id}};
    const QString view = changedOnly ? QStringLiteral("&schema.V_CONFIGCHANGEDPARAM") : QStringLiteral("&schema.V_CONFIGSHOWNPARAM");
    if (anyRow(c, view + where, params))
        return true;
    if (changedOnly || !withTemplate)
        return false;
    return anyRow(c,
                  QStringLiteral("&schema.V_TEMPLSHOWNPARAM WHERE TEMPLATECONFIGID = :T AND %1 = :ID").arg(QLatin1String(column)),
                  {{QStringLiteral("T"), templateOf(c, config)}, {QStringLiteral("ID"), id}});
}

bool shownInTree(RoutineCall &c, bool changedOnly)
{
    for (qint64 section : sectionTree(c, argOf(c, "ASEC"))) {
        if (shownIn(c, "SECTIONID", section, changedOnly, argOf(c, "ATEMPL") != 0))
            return true;
    }
    return false;
}

void configToTempl(RoutineCall &c)
{
    const QVariant templ = templateOf(c, argOf(c, "ACONFIG"));
    if (templ.isNull())
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(),
                        QStringLiteral("configuration %1 does not exist").arg(argOf(c, "ACONFIG")));
    c.setResult(templ);
}

void existParamInModule(RoutineCall &c)
{
    c.setResult(shownIn(c, "MODULEID", argOf(c, "AMODULE"), false, argOf(c, "ATEMPL") != 0) ? 1 : 0);
}

void existUpdParamInModule(RoutineCall &c)
{
    c.setResult(shownIn(c, "MODULEID", argOf(c, "AMODULE"), true, false) ? 1 : 0);
}

void existParamInTreeSection(RoutineCall &c)
{
    c.setResult(shownInTree(c, false) ? 1 : 0);
}

void existUpdParamInTreeSection(RoutineCall &c)
{
    c.setResult(shownInTree(c, true) ? 1 : 0);
}

void existTemplParams(RoutineCall &c)
{
    const qint64 config = argOf(c, "ACONFIG");
    c.setResult(anyRow(c, QStringLiteral("&schema.V_TEMPLSHOWNPARAM WHERE TEMPLATECONFIGID = :T AND SECTIONID = :S"),
                       {{QStringLiteral("T"), templateOf(c, config)}, {QStringLiteral("S"), argOf(c, "ASEC")}})
                    ? 1
                    : 0);
}

void existUpdParam(RoutineCall &c)
{
    c.setResult(anyRow(c, QStringLiteral("&schema.V_CONFIGCHANGEDPARAM WHERE TERMINALCONFIGID = :C AND PARAMID = :P"),
                       {{QStringLiteral("C"), argOf(c, "ACONFIG")}, {QStringLiteral("P"), argOf(c, "APARAM")}})
                    ? 1
                    : 0);
}

// A value for a parameter the configuration does not hold would be lost without a word;
// a number parameter's value that is no number of its type would reach the terminals.
void updConfigBody(RoutineCall &c)
{
    parammodel::checkValueOfType(
        c,
        parammodel::firstValue(c, QStringLiteral("SELECT BASETYPE FROM &schema.V_CONFIGSECPARAMS "
                                                 "WHERE TERMINALCONFIGID = :C AND PARAMID = :P"),
                               {{QStringLiteral("C"), argOf(c, "ACONFIG")}, {QStringLiteral("P"), argOf(c, "APARAM")}}),
        c.argString(QStringLiteral("AVALUE")));
    const int changed = c.exec(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = :V "
                                              "WHERE TERMINALCONFIGID = :C AND PARAMID = :P"),
                               {{QStringLiteral("V"), c.arg(QStringLiteral("AVALUE"))},
                                {QStringLiteral("C"), argOf(c, "ACONFIG")},
                                {QStringLiteral("P"), argOf(c, "APARAM")}});
    if (changed == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(),
                        QStringLiteral("configuration %1 has no parameter %2")
                            .arg(argOf(c, "ACONFIG"))
                            .arg(argOf(c, "APARAM")));
}

// One row per terminal of the configuration: the conversion array's top cells as the
// export sends them to that terminal (its own cell where it has one, else the common
// cell), one column per row number and element, named R<row>_<element>. A terminal's
// group is the terminal itself here, so TERMINALGROUPID repeats TERMINALID.
void terminalGroupDescr(RoutineCall &c)
{
    const qint64 config = argOf(c, "AConfig");
    const QVariantMap ids{{QStringLiteral("C"), config},
                          {QStringLiteral("A"),
                           c.value(QStringLiteral("SELECT v.CONVARRAYID FROM &schema.TERMINALCONFIG tc "
                                                  "JOIN &schema.APPLICATIONVERSION v "
                                                  "ON v.APPLICATIONVERSIONID = tc.APPLICATIONVERSIONID "
                                                  "WHERE tc.TERMINALCONFIGID = :C"),
                                   {{QStringLiteral("C"), config}})}};
    auto cells = c.query(QStringLiteral("SELECT DISTINCT ROWNUMBER, CELLSEQ FROM &schema.CONFIGARRAYROW "
                                        "WHERE TERMINALCONFIGID = :C AND ARRAYPARAMID = :A AND PARENTLINKID = -1 "
                                        "ORDER BY ROWNUMBER, CELLSEQ"),
                         ids);
    cells->open();
    // The column names are made of numbers read from the database, never of input.
    QString columns;
    const QString cell = QStringLiteral(
        "(SELECT MAX(r.CELLVALUE) FROM &schema.CONFIGARRAYROW r WHERE r.TERMINALCONFIGID = :C AND r.ARRAYPARAMID = :A "
        "AND r.PARENTLINKID = -1 AND r.ROWNUMBER = %1 AND r.CELLSEQ = %2 AND %3)");
    for (; !cells->isEof(); cells->next()) {
        const qint64 row = cells->value(QStringLiteral("ROWNUMBER")).toLongLong();
        const qint64 seq = cells->value(QStringLiteral("CELLSEQ")).toLongLong();
        columns += QStringLiteral(", COALESCE(%1, %2) AS R%3_%4")
                       .arg(cell.arg(row).arg(seq).arg(QStringLiteral("r.TERMINALID = g.TERMINALID")),
                            cell.arg(row).arg(seq).arg(QStringLiteral("r.TERMINALID IS NULL")))
                       .arg(row)
                       .arg(seq);
    }
    c.setCursor(QStringLiteral("RESULT"),
                QStringLiteral("SELECT 'TERMINALID' AS TERMINALIDFIELD, g.TERMINALID AS TERMINALGROUPID, g.TERMINALID")
                    + columns
                    + QStringLiteral(" FROM &schema.TERMINALGROUP g WHERE g.TERMINALCONFIGID = :C ORDER BY g.TERMINALID"),
                ids);
}

} // namespace

QList<PackageRoutine> configurationBodyRoutines()
{
    return {
        packageFunction(s_package, "f_ConfigToTempl", FieldType::Integer, {in("ACONFIG")}, configToTempl),
        packageFunction(s_package, "f_ExistParamInModule", FieldType::Integer, {in("ACONFIG"), in("AMODULE"), in("ATEMPL")},
                        existParamInModule),
        packageFunction(s_package, "f_ExistParamInTreeSection", FieldType::Integer, {in("ACONFIG"), in("ASEC"), in("ATEMPL")},
                        existParamInTreeSection),
        packageFunction(s_package, "f_ExistUPDParamInModule", FieldType::Integer,
                        {in("ACONFIG"), in("AMODULE"), in("ATEMPL")}, existUpdParamInModule),
        packageFunction(s_package, "F_EXISTUPDPARAMINTREESECTION", FieldType::Integer,
                        {in("ACONFIG"), in("ASEC"), in("ATEMPL")}, existUpdParamInTreeSection),
        packageFunction(s_package, "f_ExistTemplParams", FieldType::Integer, {in("ACONFIG"), in("ASEC")}, existTemplParams),
        packageFunction(s_package, "F_EXISTUPDPARAM", FieldType::Integer, {in("ACONFIG"), in("APARAM")}, existUpdParam),
        packageProcedure(s_package, "p_UpdConfigBody", {in("APARAM"), in("ACONFIG"), in("AVALUE", FieldType::String)},
                         updConfigBody),
        packageFunction(s_package, "f_GetTerminalGroupDescr", FieldType::Cursor, {in("AConfig")}, terminalGroupDescr),
    };
}
