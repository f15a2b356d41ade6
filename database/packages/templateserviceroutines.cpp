// What the template service writes: template heads, their bodies (one value per
// parameter of the template's version) and the cache marks of the configurations
// made from a template.

#include "templateserviceroutines.h"

#include "parammodelsql_p.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "routinecall.h"

#include <QtCore/QHash>

#include <iterator>

using namespace parammodel;

namespace {

// A template's array rows (TEMPLATEARRAYROW), defined below: the rows a new template
// takes from the model's default data, and the rows a copy takes over.
void fillDefaultArrayRows(db::RoutineCall &c, const QVariant &templateId, const QVariant &versionId);
void copyArrayRows(db::RoutineCall &c, const QVariant &source, const QVariant &dest);

qint64 configurationCount(db::RoutineCall &c, const QVariant &templateId)
{
    return firstValue(c, "SELECT COUNT(*) FROM &schema.TERMINALCONFIG WHERE TEMPLATECONFIGID = :T", {{"T", templateId}})
        .toLongLong();
}

void existConfig(db::RoutineCall &c)
{
    c.setResult(configurationCount(c, c.arg(QStringLiteral("ACONFIG"))) > 0 ? 1 : 0);
}

// Configurations stand on their template: deleting it under them would leave them
// without the values they were made from, so that is refused here too.
void delTemplate(db::RoutineCall &c)
{
    const QVariant id = c.arg(QStringLiteral("AID"));
    if (configurationCount(c, id) > 0)
        throw db::Error(db::ErrorCode::Unmapped, c.routineName(), QString(),
                        QStringLiteral("template %1 has configurations").arg(id.toString()));
    const QVariantMap params{{QStringLiteral("T"), id}};
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEFILEOPERATION WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = :T"), params);
}

void insTemplate(db::RoutineCall &c)
{
    const qint64 id = c.nextId(QStringLiteral("SQ_TEMPLATECONFIG"));
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, TEMPLATECONFIGDESC, "
                          "DATECREATE, APPLICATIONVERSIONID) VALUES (:ID, :N, :D, &sysdate, :V)"),
           {{QStringLiteral("ID"), id},
            {QStringLiteral("N"), c.argString(QStringLiteral("ANAME"))},
            {QStringLiteral("D"), c.argString(QStringLiteral("ADESC"))},
            {QStringLiteral("V"), c.arg(QStringLiteral("VERID"))}});
    c.setResult(id);
}

// The parameters of version V that template T lacks, at the value the version's file gave
// them (<value>, as a table head gives every cell of its column), else at their defaults.
void addMissingDefaults(db::RoutineCall &c, const QVariantMap &params)
{
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) "
                          "SELECT :T, pv.PARAMID, COALESCE(ti.ACTUALVAL, ti.DEFVAL) FROM &schema.PARAM_VER pv "
                          "JOIN &schema.TYPEIF ti ON ti.TYPEIFID = pv.TYPEIFID WHERE pv.APPLICATIONVERSIONID = :V "
                          "AND pv.PARAMID NOT IN (SELECT PARAMID FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T)"),
           params);
}

// Every parameter of the version starts with its default value, every array with the
// rows of the version's default data.
void insTemplateBody(db::RoutineCall &c)
{
    addMissingDefaults(c, {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPLATE"))},
                           {QStringLiteral("V"), c.arg(QStringLiteral("AVERSION"))}});
    fillDefaultArrayRows(c, c.arg(QStringLiteral("ATEMPLATE")), c.arg(QStringLiteral("AVERSION")));
}

void copyTemplate(db::RoutineCall &c)
{
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) "
                          "SELECT :D, PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :S"),
           {{QStringLiteral("S"), c.arg(QStringLiteral("P_SRC"))}, {QStringLiteral("D"), c.arg(QStringLiteral("P_DEST"))}});
    copyArrayRows(c, c.arg(QStringLiteral("P_SRC")), c.arg(QStringLiteral("P_DEST")));
}

void updTemplate(db::RoutineCall &c)
{
    const int rows = c.exec(QStringLiteral("UPDATE &schema.TEMPLATECONFIG SET TEMPLATECONFIGNAME = :N, "
                                           "TEMPLATECONFIGDESC = :D WHERE TEMPLATECONFIGID = :ID"),
                            {{QStringLiteral("ID"), c.arg(QStringLiteral("AID"))},
                             {QStringLiteral("N"), c.argString(QStringLiteral("ANAME"))},
                             {QStringLiteral("D"), c.argString(QStringLiteral("ADESC"))}});
    if (rows == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("no template %1").arg(c.arg(QStringLiteral("AID")).toString()));
}

// The documents of the template's configurations no longer match their parameters:
// prepared ones (1) become stale (2); those not prepared stay so.
void setConfigCacheStatus(db::RoutineCall &c)
{
    c.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 2 WHERE CACHESTATE = 1 AND TERMINALCONFIGID IN "
                          "(SELECT TERMINALCONFIGID FROM &schema.TERMINALCONFIG WHERE TEMPLATECONFIGID = :T)"),
           {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPLATE"))}});
}

// Parameters of the template below a module, or in a section or any of its sub-sections.
// 1 when View holds a row of the template in the module, else 0.
void existInModule(db::RoutineCall &c, const char *view)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM &schema.%1 WHERE TEMPLATECONFIGID = :T AND MODULEID = :M")
                            .arg(QLatin1String(view));
    c.setResult(firstValue(c, sql, {{"T", c.arg(QStringLiteral("ATEMPL"))}, {"M", c.arg(QStringLiteral("AMODULE"))}})
                        .toLongLong()
                    > 0
                ? 1
                : 0);
}

// 1 when View holds a row of the template in the section or a section below it.
void existInTreeSection(db::RoutineCall &c, const char *view)
{
    const QString sql = QStringLiteral("WITH RECURSIVE tree (SECTIONID) AS ("
                                       " SELECT SECTIONID FROM &schema.PARAMSECTION WHERE SECTIONID = :S"
                                       " UNION ALL SELECT ps.SECTIONID FROM &schema.PARAMSECTION ps"
                                       " JOIN tree ON ps.PARENTID = tree.SECTIONID) "
                                       "SELECT COUNT(*) FROM &schema.%1 p JOIN tree ON tree.SECTIONID = p.SECTIONID "
                                       "WHERE p.TEMPLATECONFIGID = :T")
                            .arg(QLatin1String(view));
    c.setResult(firstValue(c, sql, {{"T", c.arg(QStringLiteral("ATEMPL"))}, {"S", c.arg(QStringLiteral("ASEC"))}})
                        .toLongLong()
                    > 0
                ? 1
                : 0);
}

// Arrays and tables are rows of the body too, so a module or section holding only them
// is shown.
void existParamInModule(db::RoutineCall &c)
{
    existInModule(c, "V_TEMPLSHOWNPARAM");
}

void existParamInTreeSection(db::RoutineCall &c)
{
    existInTreeSection(c, "V_TEMPLSHOWNPARAM");
}

void existUpdParamInModule(db::RoutineCall &c)
{
    existInModule(c, "V_TEMPLCHANGEDPARAM");
}

void existUpdParamInTreeSection(db::RoutineCall &c)
{
    existInTreeSection(c, "V_TEMPLCHANGEDPARAM");
}

void existUpdParam(db::RoutineCall &c)
{
    c.setResult(firstValue(c, "SELECT COUNT(*) FROM &schema.V_TEMPLCHANGEDPARAM WHERE TEMPLATECONFIGID = :T AND PARAMID = :P",
                           {{"T", c.arg(QStringLiteral("ATEMPL"))}, {"P", c.arg(QStringLiteral("APARAM"))}})
                        .toLongLong()
                    > 0
                ? 1
                : 0);
}

// A value of a parameter the template does not hold is refused, not added; so is a
// number parameter's value that is no number of its type.
void updTemplBody(db::RoutineCall &c)
{
    parammodel::checkValueOfType(
        c,
        parammodel::firstValue(c, QStringLiteral("SELECT BASETYPE FROM &schema.V_TEMPLSECPARAMS "
                                                 "WHERE TEMPLATECONFIGID = :T AND PARAMID = :P"),
                               {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPL"))},
                                {QStringLiteral("P"), c.arg(QStringLiteral("APARAM"))}}),
        c.argString(QStringLiteral("AVALUE")));
    const int rows = c.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = :V "
                                           "WHERE TEMPLATECONFIGID = :T AND PARAMID = :P"),
                            {{QStringLiteral("V"), c.argString(QStringLiteral("AVALUE"))},
                             {QStringLiteral("T"), c.arg(QStringLiteral("ATEMPL"))},
                             {QStringLiteral("P"), c.arg(QStringLiteral("APARAM"))}});
    if (rows == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("template %1 has no parameter %2")
                            .arg(c.arg(QStringLiteral("ATEMPL")).toString(), c.arg(QStringLiteral("APARAM")).toString()));
}

// Moves a template to another version of its application: values of parameters both
// versions have stay, parameters new to the version start at their defaults, the others
// go. A version of another application is refused.
void templateCompare(db::RoutineCall &c)
{
    const QVariantMap params{{QStringLiteral("T"), c.arg(QStringLiteral("LAST_TEMPLID"))},
                             {QStringLiteral("V"), c.arg(QStringLiteral("NEW_VERSIONID"))}};
    const qint64 sameApp = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATECONFIG t "
                                                  "JOIN &schema.APPLICATIONVERSION o ON o.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
                                                  "JOIN &schema.APPLICATIONVERSION n ON n.APPID = o.APPID "
                                                  "WHERE t.TEMPLATECONFIGID = :T AND n.APPLICATIONVERSIONID = :V"),
                                   params)
                               .toLongLong();
    if (sameApp == 0)
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("no template %1 of the application of version %2")
                            .arg(params.value(QStringLiteral("T")).toString(), params.value(QStringLiteral("V")).toString()));
    c.exec(QStringLiteral("UPDATE &schema.TEMPLATECONFIG SET APPLICATIONVERSIONID = :V WHERE TEMPLATECONFIGID = :T"), params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T AND PARAMID NOT IN "
                          "(SELECT PARAMID FROM &schema.PARAM_VER WHERE APPLICATIONVERSIONID = :V)"),
           params);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = :T AND ARRAYPARAMID NOT IN "
                          "(SELECT PARAMID FROM &schema.PARAM_VER WHERE APPLICATIONVERSIONID = :V)"),
           params);
    addMissingDefaults(c, params);
    fillDefaultArrayRows(c, params.value(QStringLiteral("T")), params.value(QStringLiteral("V")));
}

// Rows of a template's arrays (TEMPLATEARRAYROW): rows are numbered from 0 within
// their array and outer row; every cell of a row shares the row's link.
QVariantMap arrayKey(db::RoutineCall &c)
{
    return {{QStringLiteral("T"), c.arg(QStringLiteral("ATEMPL"))},
            {QStringLiteral("A"), c.arg(QStringLiteral("APARENT"))},
            {QStringLiteral("L"), keyOf(c.arg(QStringLiteral("APARLINK")))}};
}

const char *const ArrayRowsOf = " FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = :T AND ARRAYPARAMID = :A "
                                "AND PARENTLINKID = :L";

qint64 arrayRowCount(db::RoutineCall &c, const QVariantMap &key)
{
    return firstValue(c, QStringLiteral("SELECT COUNT(DISTINCT ARRRLINKID)") + QLatin1String(ArrayRowsOf), key).toLongLong();
}

void qntArrayRow(db::RoutineCall &c)
{
    c.setResult(arrayRowCount(c, arrayKey(c)));
}

// The cell of template T that stands where cell ID stands in its own template (same
// array, column, row number and outer rows); ID itself when it belongs to T.
QVariant cellOfTemplate(db::RoutineCall &c, const QVariant &cellId, const QVariant &templateId);

// The link of template T's row that stands where row LINK stands; null when T has none.
QVariant linkOfTemplate(db::RoutineCall &c, const QVariant &link, const QVariant &templateId)
{
    const QVariant firstCell =
        firstValue(c, "SELECT MIN(ARRAYROWID) FROM &schema.TEMPLATEARRAYROW WHERE ARRRLINKID = :L", {{"L", link}});
    const QVariant cell = firstCell.isNull() ? QVariant() : cellOfTemplate(c, firstCell, templateId);
    return cell.isNull() ? QVariant()
                         : firstValue(c, "SELECT ARRRLINKID FROM &schema.TEMPLATEARRAYROW WHERE ARRAYROWID = :C", {{"C", cell}});
}

QVariant cellOfTemplate(db::RoutineCall &c, const QVariant &cellId, const QVariant &templateId)
{
    auto q = c.query(QStringLiteral("SELECT TEMPLATECONFIGID, ARRAYPARAMID, PARAMID, ROWNUMBER, PARENTLINKID "
                                    "FROM &schema.TEMPLATEARRAYROW WHERE ARRAYROWID = :ID"),
                     {{QStringLiteral("ID"), cellId}});
    if (q->isEof())
        return {};
    if (q->field(0)->asInteger() == templateId.toLongLong())
        return cellId;
    const QVariantMap where{{QStringLiteral("T"), templateId},
                            {QStringLiteral("A"), q->field(1)->value()},
                            {QStringLiteral("P"), q->field(2)->value()},
                            {QStringLiteral("R"), q->field(3)->value()}};
    QVariant parentLink = q->field(4)->value();
    if (parentLink.toLongLong() >= 0) {
        parentLink = linkOfTemplate(c, parentLink, templateId);
        if (parentLink.isNull())
            return {};
    }
    QVariantMap params = where;
    params.insert(QStringLiteral("L"), parentLink);
    return firstValue(c, "SELECT ARRAYROWID FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = :T "
                         "AND ARRAYPARAMID = :A AND PARAMID = :P AND ROWNUMBER = :R AND PARENTLINKID = :L",
                      params);
}

// A cell the template does not hold is refused, not added.
void updRowVal(db::RoutineCall &c)
{
    const QVariant templateId = c.arg(QStringLiteral("ATEMPL"));
    const QVariant cell = cellOfTemplate(c, c.arg(QStringLiteral("AID")), templateId);
    if (cell.isNull())
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("template %1 has no array cell %2")
                            .arg(templateId.toString(), c.arg(QStringLiteral("AID")).toString()));
    c.exec(QStringLiteral("UPDATE &schema.TEMPLATEARRAYROW SET CELLVALUE = :V WHERE ARRAYROWID = :ID"),
           {{QStringLiteral("V"), c.argString(QStringLiteral("AVAL"))}, {QStringLiteral("ID"), cell}});
}

// One cell: ID cell id, T template, A array, L outer row link, R row number, S element
// order, C class, P element, K row link, B base type, V value, N length.
void insertCell(db::RoutineCall &c, const QVariantMap &cell)
{
    c.exec(QStringLiteral("INSERT INTO &schema.TEMPLATEARRAYROW (ARRAYROWID, TEMPLATECONFIGID, ARRAYPARAMID, "
                          "PARENTLINKID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, ARRRLINKID, BASETYPE, "
                          "CELLVALUE, LENGTHVALUE) VALUES (:ID, :T, :A, :L, :R, :S, :C, :P, :K, :B, :V, :N)"),
           cell);
}

// A new row gets one cell per element of the array in the template's version, each at
// its element's default value. Key: T template, A array, L outer row link (-1 at the
// top), R row number. Returns the row's link.
qint64 insertRowCells(db::RoutineCall &c, const QVariantMap &key)
{
    auto heads = c.query(QStringLiteral("SELECT ah.CHILDID, ah.HEADORDER, ep.PARAMKIND, eti.DEFVAL, eti.LENVAL, "
                                        "COALESCE(pt.BASETYPE, 0) "
                                        "FROM &schema.TEMPLATECONFIG t "
                                        "JOIN &schema.PARAM_VER apv ON apv.PARAMID = :A "
                                        "AND apv.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
                                        "JOIN &schema.ARRAYHEAD ah ON ah.TYPEIFID = apv.TYPEIFID "
                                        "JOIN &schema.PARAM ep ON ep.PARAMID = ah.CHILDID "
                                        "LEFT JOIN &schema.PARAM_VER epv ON epv.PARAMID = ah.CHILDID "
                                        "AND epv.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
                                        "LEFT JOIN &schema.TYPEIF eti ON eti.TYPEIFID = epv.TYPEIFID "
                                        "LEFT JOIN &schema.PARAMTYPE pt ON pt.TYPEID = eti.TYPEID "
                                        "WHERE t.TEMPLATECONFIGID = :T ORDER BY ah.HEADORDER"),
                         {{QStringLiteral("T"), key.value(QStringLiteral("T"))}, {QStringLiteral("A"), key.value(QStringLiteral("A"))}});
    if (heads->isEof())
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("parameter %1 is no array of the version of template %2")
                            .arg(key.value(QStringLiteral("A")).toString(), key.value(QStringLiteral("T")).toString()));
    const qint64 link = c.nextId(QStringLiteral("SQ_TEMPLATEARRAYROW"));
    for (; !heads->isEof(); heads->next()) {
        QVariantMap cell = key;
        cell.insert(QStringLiteral("ID"), c.nextId(QStringLiteral("SQ_TEMPLATEARRAYROW")));
        cell.insert(QStringLiteral("K"), link);
        cell.insert(QStringLiteral("P"), heads->field(0)->value());
        cell.insert(QStringLiteral("S"), heads->field(1)->value());
        cell.insert(QStringLiteral("C"), heads->field(2)->asString() == QLatin1String("A") ? QStringLiteral("ARRAY")
                                                                                              : QStringLiteral("SIMPLE"));
        cell.insert(QStringLiteral("B"), heads->field(5)->asString());
        cell.insert(QStringLiteral("V"), heads->field(3)->value());
        cell.insert(QStringLiteral("N"), heads->field(4)->value());
        insertCell(c, cell);
    }
    return link;
}

void createTemplRowArray(db::RoutineCall &c)
{
    QVariantMap key = arrayKey(c);
    const qint64 count = arrayRowCount(c, key);
    const qint64 row = qBound<qint64>(0, c.argInt(QStringLiteral("AROWN")), count);
    key.insert(QStringLiteral("R"), row);
    c.exec(QStringLiteral("UPDATE &schema.TEMPLATEARRAYROW SET ROWNUMBER = ROWNUMBER + 1 WHERE TEMPLATECONFIGID = :T "
                          "AND ARRAYPARAMID = :A AND PARENTLINKID = :L AND ROWNUMBER >= :R"),
           key);
    insertRowCells(c, key);
}

// The rows of array A that the model's default data holds under the model's outer row
// modelLink (null at the top), as rows of template T under its row templateLink; nested
// arrays follow their outer rows. Cells the data leaves out keep their defaults.
void fillRowsFromModel(db::RoutineCall &c, const QVariant &templateId, const QVariant &versionId, const QVariant &array,
                       const QVariant &modelLink, qint64 templateLink)
{
    const QVariantMap where{{QStringLiteral("A"), array}, {QStringLiteral("V"), versionId},
                            {QStringLiteral("L"), modelLink.isNull() ? QVariant(qint64(-1)) : modelLink}};
    auto links = c.query(QStringLiteral("SELECT l.LINKID FROM &schema.ARRAYROWLINK l JOIN &schema.PARAM_VER pv "
                                        "ON pv.PARAMID = l.PARAMID AND pv.TYPEIFID = l.TYPEIFID "
                                        "WHERE l.PARAMID = :A AND pv.APPLICATIONVERSIONID = :V "
                                        "AND COALESCE(l.PARENTLINKID, -1) = :L ORDER BY l.ROWNUM_"),
                         where);
    QVariantList modelRows;
    for (; !links->isEof(); links->next())
        modelRows << links->field(0)->value();
    for (qsizetype row = 0; row < modelRows.size(); ++row) {
        const qint64 link = insertRowCells(c, {{QStringLiteral("T"), templateId}, {QStringLiteral("A"), array},
                                               {QStringLiteral("L"), templateLink}, {QStringLiteral("R"), qint64(row)}});
        auto cells = c.query(QStringLiteral("SELECT r.PARAMID, r.TYPIFICATIONCLASS, d.VAL FROM &schema.TEMPLATEARRAYROW r "
                                            "JOIN &schema.PARAM p ON p.PARAMID = r.PARAMID "
                                            "LEFT JOIN &schema.ARRAYROW d ON d.LINKID = :M AND d.PARAMCONFIGID = p.CONFIGID "
                                            "WHERE r.ARRRLINKID = :K"),
                             {{QStringLiteral("M"), modelRows.at(row)}, {QStringLiteral("K"), link}});
        QList<QVariant> nested;
        QList<std::pair<QVariant, QVariant>> values;
        for (; !cells->isEof(); cells->next()) {
            if (cells->field(1)->asString() == QLatin1String("ARRAY"))
                nested << cells->field(0)->value();
            else if (!cells->field(2)->isNull())
                values.append({cells->field(0)->value(), cells->field(2)->value()});
        }
        for (const auto &[param, value] : std::as_const(values))
            c.exec(QStringLiteral("UPDATE &schema.TEMPLATEARRAYROW SET CELLVALUE = :V WHERE ARRRLINKID = :K AND PARAMID = :P"),
                   {{QStringLiteral("V"), value}, {QStringLiteral("K"), link}, {QStringLiteral("P"), param}});
        for (const QVariant &inner : std::as_const(nested))
            fillRowsFromModel(c, templateId, versionId, inner, modelRows.at(row), link);
    }
}

// Arrays of the version the template has no rows of yet take the default data's rows.
void fillDefaultArrayRows(db::RoutineCall &c, const QVariant &templateId, const QVariant &versionId)
{
    auto arrays = c.query(QStringLiteral("SELECT pv.PARAMID FROM &schema.PARAM_VER pv JOIN &schema.PARAM p ON p.PARAMID = pv.PARAMID "
                                         "WHERE pv.APPLICATIONVERSIONID = :V AND p.PARAMKIND = 'A' AND p.INARRAY = 0 "
                                         "AND NOT EXISTS (SELECT 1 FROM &schema.TEMPLATEARRAYROW r "
                                         "WHERE r.TEMPLATECONFIGID = :T AND r.ARRAYPARAMID = pv.PARAMID) ORDER BY pv.PARAMID"),
                          {{QStringLiteral("T"), templateId}, {QStringLiteral("V"), versionId}});
    QVariantList ids;
    for (; !arrays->isEof(); arrays->next())
        ids << arrays->field(0)->value();
    for (const QVariant &array : std::as_const(ids))
        fillRowsFromModel(c, templateId, versionId, array, QVariant(), -1);
}

// The copy's cells get ids and row links of their own; nested rows hang under their outer
// row's new link.
void copyArrayRows(db::RoutineCall &c, const QVariant &source, const QVariant &dest)
{
    auto q = c.query(QStringLiteral("SELECT ARRAYPARAMID, PARENTLINKID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, PARAMID, "
                                    "ARRRLINKID, BASETYPE, CELLVALUE, LENGTHVALUE FROM &schema.TEMPLATEARRAYROW "
                                    "WHERE TEMPLATECONFIGID = :S ORDER BY ARRAYROWID"),
                     {{QStringLiteral("S"), source}});
    QList<QVariantMap> cells;
    for (; !q->isEof(); q->next()) {
        // The names of the selected columns, in order.
        static const char *const names[] = {"A", "L", "R", "S", "C", "P", "K", "B", "V", "N"};
        QVariantMap cell;
        for (int i = 0; i < int(std::size(names)); ++i)
            cell.insert(QLatin1String(names[i]), q->field(i)->value());
        cells << cell;
    }
    QHash<qint64, qint64> links;
    const auto newLink = [&](qint64 old) {
        auto it = links.constFind(old);
        if (it == links.constEnd())
            it = links.insert(old, c.nextId(QStringLiteral("SQ_TEMPLATEARRAYROW")));
        return it.value();
    };
    for (QVariantMap &cell : cells) {
        const qint64 parent = cell.value(QStringLiteral("L")).toLongLong();
        cell.insert(QStringLiteral("L"), parent < 0 ? parent : newLink(parent));
        cell.insert(QStringLiteral("K"), newLink(cell.value(QStringLiteral("K")).toLongLong()));
        cell.insert(QStringLiteral("ID"), c.nextId(QStringLiteral("SQ_TEMPLATEARRAYROW")));
        cell.insert(QStringLiteral("T"), dest);
        insertCell(c, cell);
    }
}

// Deletes the cells of a row and, first, of every row nested in it.
void deleteArrayRowCells(db::RoutineCall &c, const QVariant &templateId, const QVariant &link)
{
    const QVariantMap key{{QStringLiteral("T"), templateId}, {QStringLiteral("L"), link}};
    auto nested = c.query(QStringLiteral("SELECT DISTINCT ARRRLINKID FROM &schema.TEMPLATEARRAYROW "
                                         "WHERE TEMPLATECONFIGID = :T AND PARENTLINKID = :L"),
                          key);
    QVariantList links;
    for (; !nested->isEof(); nested->next())
        links << nested->field(0)->value();
    for (const QVariant &inner : std::as_const(links))
        deleteArrayRowCells(c, templateId, inner);
    c.exec(QStringLiteral("DELETE FROM &schema.TEMPLATEARRAYROW WHERE TEMPLATECONFIGID = :T AND ARRRLINKID = :L"), key);
}

void deleteTemplRowArray(db::RoutineCall &c)
{
    const QVariant templateId = c.arg(QStringLiteral("ATEMPL"));
    const QVariant link = c.arg(QStringLiteral("ALINK"));
    auto row = c.query(QStringLiteral("SELECT ARRAYPARAMID, PARENTLINKID, ROWNUMBER FROM &schema.TEMPLATEARRAYROW "
                                      "WHERE TEMPLATECONFIGID = :T AND ARRRLINKID = :L"),
                       {{QStringLiteral("T"), templateId}, {QStringLiteral("L"), link}});
    if (row->isEof())
        throw db::Error(db::ErrorCode::NoDataFound, c.routineName(), QString(),
                        QStringLiteral("template %1 has no array row %2").arg(templateId.toString(), link.toString()));
    const QVariantMap after{{QStringLiteral("T"), templateId},
                            {QStringLiteral("A"), row->field(0)->value()},
                            {QStringLiteral("L"), row->field(1)->value()},
                            {QStringLiteral("R"), row->field(2)->value()}};
    deleteArrayRowCells(c, templateId, link);
    c.exec(QStringLiteral("UPDATE &schema.TEMPLATEARRAYROW SET ROWNUMBER = ROWNUMBER - 1 WHERE TEMPLATECONFIGID = :T "
                          "AND ARRAYPARAMID = :A AND PARENTLINKID = :L AND ROWNUMBER > :R"),
           after);
}

// Swaps a row with its neighbour above (-1) or below (1); a move past either end is refused.
void moveTemplRowArray(db::RoutineCall &c)
{
    QVariantMap key = arrayKey(c);
    const qint64 row = c.argInt(QStringLiteral("AROWN"));
    const qint64 shift = c.argInt(QStringLiteral("ASHIFT"));
    const qint64 target = row + shift;
    if ((shift != 1 && shift != -1) || row < 0 || target < 0 || target >= arrayRowCount(c, key))
        throw db::Error(db::ErrorCode::Unmapped, c.routineName(), QString(),
                        QStringLiteral("row %1 cannot move by %2").arg(row).arg(shift));
    key.insert(QStringLiteral("R"), row);
    key.insert(QStringLiteral("N"), target);
    key.insert(QStringLiteral("S"), row + target);
    // Row R becomes N and row N becomes R.
    c.exec(QStringLiteral("UPDATE &schema.TEMPLATEARRAYROW SET ROWNUMBER = :S - ROWNUMBER "
                          "WHERE TEMPLATECONFIGID = :T AND ARRAYPARAMID = :A AND PARENTLINKID = :L "
                          "AND ROWNUMBER IN (:R, :N)"),
           key);
}

} // namespace

QList<PackageRoutine> templateServiceRoutines()
{
    return {
        packageFunction("PCK_TEMPLATE", "f_ExistConfig", db::FieldType::Integer, {in("ACONFIG")}, existConfig),
        packageProcedure("PCK_TEMPLATE", "p_DelTemplate", {in("AID")}, delTemplate),
        packageFunction("PCK_TEMPLATE", "f_InsTemplate", db::FieldType::Integer,
                        {text("ANAME"), text("ADESC"), in("VERID")}, insTemplate),
        packageProcedure("PCK_TEMPLATE", "p_InsTemplateBody", {in("AVERSION"), in("ATEMPLATE")}, insTemplateBody),
        packageProcedure("PCK_TEMPLATE", "p_CopyTemplate", {in("P_SRC"), in("P_DEST")}, copyTemplate),
        packageProcedure("PCK_TEMPLATE", "p_UpdTemplate", {in("AID"), text("ANAME"), text("ADESC")}, updTemplate),
        packageFunction("PCK_TEMPLATE", "f_ExistParamInModule", db::FieldType::Integer, {in("ATEMPL"), in("AMODULE")},
                        existParamInModule),
        packageFunction("PCK_TEMPLATE", "f_ExistParamInTreeSection", db::FieldType::Integer, {in("ATEMPL"), in("ASEC")},
                        existParamInTreeSection),
        packageFunction("PCK_TEMPLATE", "F_EXISTUPDPARAMINMODULE", db::FieldType::Integer, {in("ATEMPL"), in("AMODULE")},
                        existUpdParamInModule),
        packageFunction("PCK_TEMPLATE", "F_EXISTUPDPARAMINTREESECTION", db::FieldType::Integer, {in("ATEMPL"), in("ASEC")},
                        existUpdParamInTreeSection),
        packageFunction("PCK_TEMPLATE", "F_EXISTUPDPARAM", db::FieldType::Integer, {in("ATEMPL"), in("APARAM")},
                        existUpdParam),
        packageProcedure("PCK_TEMPLATE", "p_UpdTemplBody", {in("APARAM"), in("ATEMPL"), text("AVALUE")}, updTemplBody),
        packageProcedure("PCK_TEMPLATECOMPARE", "P_TEMPLATECOMPARE",
                         {in("LAST_TEMPLID"), in("NEW_VERSIONID"), in("ABUILDID")}, templateCompare),
        packageProcedure("PCK_HELPERS", "p_SetConfigCacheStatus", {in("ATEMPLATE")}, setConfigCacheStatus),
        packageFunction("PCK_TEMPLATE", "f_QntArrayRow", db::FieldType::Integer, {in("APARENT"), in("APARLINK"), in("ATEMPL")},
                        qntArrayRow),
        packageProcedure("PCK_TEMPLATE", "p_UpdRowVal", {text("AVAL"), in("AID"), in("ATEMPL")}, updRowVal),
        packageProcedure("PCK_TEMPLATE", "p_CreateTemplRowArray", {in("APARENT"), in("APARLINK"), in("ATEMPL"), in("AROWN")},
                         createTemplRowArray),
        packageProcedure("PCK_TEMPLATE", "p_DeleteTemplRowArray", {in("ATEMPL"), in("ALINK")}, deleteTemplRowArray),
        packageProcedure("PCK_TEMPLATE", "p_MoveTemplRowArray",
                         {in("APARENT"), in("APARLINK"), in("ATEMPL"), in("AROWN"), in("ASHIFT")}, moveTemplRowArray),
    };
}
