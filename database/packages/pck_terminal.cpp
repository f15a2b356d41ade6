/*
 * Carries out the database routines for terminals and for reference data. A handler reads its
 * arguments from the RoutineCall by name, runs its SQL through the same call and writes the result
 * or the out parameters back into it. The routine lists tie a handler to its package, its name and
 * its parameters, so a parameter renamed in a list must be renamed in the handler too. Creating
 * and changing a terminal share the same value map and number check. The reference handlers walk
 * one table list, which ReferenceTables() also hands to the script import. Registration adds the
 * packages that are absent and then checks that the routines can be found.
 */
#include "pck_terminal.h"

#include "package.h"
#include "packageregistry.h"
#include "query.h"
#include "error.h"
#include "field.h"
#include "routinecall.h"

#include <QtCore/QStringList>

#include <stdexcept>
#include <optional>
#include <utility>

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

// The null pointer ends the list and must stay last, because the loops over it stop there. The
// order is also the order of the exported rows: TERMINALTYPE refers to TERMINALPLATFORM and so
// comes after it. The names go into SQL text as they stand, so they must be plain identifiers.
constexpr const char *s_referenceTables[] = {"TERMINALPLATFORM", "TERMINALTYPE", "LEGALENTITY", "STRUCTURALCLASS",
                                             nullptr};

ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QString::fromLatin1(name), type, ParamDirection::In, {}, false};
}

// For a number the caller passes in and reads back: the handler has to call setOut() with the same
// name.
ParamSpec inOut(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Integer, ParamDirection::InOut, {}, false};
}

// A null argument comes back as an invalid QVariant, for which isNull() holds, so that it goes
// into the bind map as no value and not as a zero or an empty text.
QVariant nullable(const RoutineCall &c, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return c.isNull(n) ? QVariant() : c.arg(n);
}

// The terminal's own fields and the platform and model identifiers the load server
// reads, all taken from the model.
QVariantMap terminalValues(RoutineCall &c)
{
    const qint64 type = c.argInt(QStringLiteral("P_TERMINALTYPEID"));
    auto model = c.query(QStringLiteral("SELECT tt.TERMINALPLATFORMID, tp.TERMINALPLATFORMNAME, tt.TTID, tt.TERMINALTYPENAME "
                                        "FROM &schema.TERMINALTYPE tt "
                                        "JOIN &schema.TERMINALPLATFORM tp ON tp.TERMINALPLATFORMID = tt.TERMINALPLATFORMID "
                                        "WHERE tt.TERMINALTYPEID = :TYPE"),
                         {{QStringLiteral("TYPE"), type}});
    // The inner join also gives no row when the model exists but its platform does not, so that
    // case ends here as well, before anything is written.
    if (model->isEmpty())
        throw std::runtime_error(QStringLiteral("PCK_TERMINAL: the terminal model %1 does not exist").arg(type).toStdString());
    // The field numbers follow the column order of the SELECT above. The keys are the bind names
    // that the INSERT and the UPDATE share; the terminal's number is left out, because each caller
    // adds it under its own names.
    return {{QStringLiteral("TYPE"), type},
            {QStringLiteral("TPID"), model->field(0)->value()},
            {QStringLiteral("TPIDENT"), model->field(1)->value()},
            {QStringLiteral("TTID"), model->field(2)->value()},
            {QStringLiteral("TTIDENT"), model->field(3)->value()},
            {QStringLiteral("POS"), nullable(c, "P_POSID")},
            {QStringLiteral("SN"), nullable(c, "P_SERIALNUMBER")},
            {QStringLiteral("SNPP"), nullable(c, "P_SERIALNUMBERPINPAD")},
            {QStringLiteral("DESCR"), nullable(c, "P_TERMINALDESC")},
            {QStringLiteral("ACTIVE"), c.argInt(QStringLiteral("P_ISACTIVE"))}};
}

// The lowest number no terminal has, so that a new terminal gets a short number.
void nextTermId(RoutineCall &c)
{
    // Number 1 is asked for on its own because the query below looks just at successors of
    // existing numbers: with 2 and 3 taken it would give 4. This also covers the empty table,
    // where MIN has nothing to work on.
    const QVariant one = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LS_TERMINAL WHERE TERMINALID = 1"));
    if (one.toLongLong() == 0) {
        c.setResult(qint64(1));
        return;
    }
    // Takes the smallest number whose successor is free and adds one: with 1, 2 and 4 taken, 2 and
    // 4 have no successor, the minimum is 2 and the result 3. Numbers of zero or below do not
    // count.
    c.setResult(c.value(QStringLiteral("SELECT MIN(t.TERMINALID) + 1 FROM &schema.LS_TERMINAL t WHERE t.TERMINALID > 0 "
                                       "AND NOT EXISTS (SELECT 1 FROM &schema.LS_TERMINAL u "
                                       "WHERE u.TERMINALID = t.TERMINALID + 1)")));
}

void termIdExists(RoutineCall &c)
{
    const QVariant n = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LS_TERMINAL WHERE TERMINALID = :ID"),
                               {{QStringLiteral("ID"), c.argInt(QStringLiteral("P_ID"))}});
    // The routine is declared as Integer, so the answer is 1 or 0 and not a boolean.
    c.setResult(qint64(n.toLongLong() > 0 ? 1 : 0));
}

// The terminal editor's range: a new number is 1 to 9999. A terminal numbered above it
// before (taken over from another system) keeps its number on a change.
constexpr qint64 s_lastTerminalNumber = 9999;

void checkTerminalNumber(const RoutineCall &c, qint64 number, std::optional<qint64> kept = {})
{
    // An empty optional equals no number, so without a kept number the range alone decides. With
    // 12000 kept, 12000 passes, 5 passes and 12001 throws.
    if (number == kept || (number >= 1 && number <= s_lastTerminalNumber))
        return;
    throw db::Error(db::ErrorCode::CheckViolated, c.routineName(), QString(),
                    QStringLiteral("terminal number %1 is not within 1 to %2").arg(number).arg(s_lastTerminalNumber));
}

void createTerminal(RoutineCall &c)
{
    // Reads the model first, so an unknown model is reported before a number out of range; both
    // checks come before the INSERT.
    QVariantMap v = terminalValues(c);
    v.insert(QStringLiteral("ID"), c.argInt(QStringLiteral("P_ID")));
    checkTerminalNumber(c, c.argInt(QStringLiteral("P_ID")));
    c.exec(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TPIDENT, TTID, TTIDENT, TERMINALTYPEID, "
                          "POSID, SERIALNUMBER, SERIALNUMBERPINPAD, TERMINALDESC, ISACTIVE) "
                          "VALUES (:ID, :TPID, :TPIDENT, :TTID, :TTIDENT, :TYPE, :POS, :SN, :SNPP, :DESCR, :ACTIVE)"),
           v);
    // The number is the caller's own choice and goes back unchanged; nothing is generated here.
    c.setOut(QStringLiteral("P_ID"), v.value(QStringLiteral("ID")));
}

void updateTerminal(RoutineCall &c)
{
    QVariantMap v = terminalValues(c);
    // ID is the number the row has now and finds it, NEWID is the one it gets. A change that
    // leaves the number alone passes the same value in both.
    v.insert(QStringLiteral("ID"), c.argInt(QStringLiteral("P_TERMINALID")));
    v.insert(QStringLiteral("NEWID"), c.argInt(QStringLiteral("P_TERMINALID_NEW")));
    // The present number is passed as the kept one, so a terminal above the range can still have
    // its other fields changed.
    checkTerminalNumber(c, c.argInt(QStringLiteral("P_TERMINALID_NEW")), c.argInt(QStringLiteral("P_TERMINALID")));
    const int rows = c.exec(QStringLiteral("UPDATE &schema.LS_TERMINAL SET TERMINALID = :NEWID, TPID = :TPID, "
                                           "TPIDENT = :TPIDENT, TTID = :TTID, TTIDENT = :TTIDENT, TERMINALTYPEID = :TYPE, "
                                           "POSID = :POS, SERIALNUMBER = :SN, SERIALNUMBERPINPAD = :SNPP, "
                                           "TERMINALDESC = :DESCR, ISACTIVE = :ACTIVE WHERE TERMINALID = :ID"),
                            v);
    // An UPDATE that finds no row is no error to the database, so the row count is what tells that
    // the terminal does not exist.
    if (rows != 1)
        throw std::runtime_error(QStringLiteral("PCK_TERMINAL.UPDATE_TERMINAL: no terminal %1")
                                     .arg(v.value(QStringLiteral("ID")).toLongLong())
                                     .toStdString());
    c.setOut(QStringLiteral("P_TERMINALID_NEW"), v.value(QStringLiteral("NEWID")));
}

// Unlike the update, this does not look at the row count: deleting a number that no terminal has
// ends without an error.
void deleteTerminal(RoutineCall &c)
{
    c.exec(QStringLiteral("DELETE FROM &schema.LS_TERMINAL WHERE TERMINALID = :ID"),
           {{QStringLiteral("ID"), c.argInt(QStringLiteral("ATERMINAL"))}});
}

QList<PackageRoutine> pckTerminalRoutines()
{
    // Shared by create and update, which put their number parameters in front. The names are those
    // terminalValues() reads.
    const QList<ParamSpec> fields{in("P_TERMINALTYPEID"), in("P_POSID"), in("P_SERIALNUMBER", FieldType::String),
                                  in("P_SERIALNUMBERPINPAD", FieldType::String), in("P_TERMINALDESC", FieldType::String),
                                  in("P_ISACTIVE")};
    return {
        packageFunction("PCK_TERMINAL", "GetNextTermID", FieldType::Integer, {}, nextTermId),
        packageFunction("PCK_TERMINAL", "IS_TermID_Exists", FieldType::Integer, {in("P_ID")}, termIdExists),
        packageProcedure("PCK_TERMINAL", "CREATE_TERMINAL", QList<ParamSpec>{inOut("P_ID")} + fields, createTerminal),
        packageProcedure("PCK_TERMINAL", "UPDATE_TERMINAL", QList<ParamSpec>{in("P_TERMINALID"), inOut("P_TERMINALID_NEW")} + fields,
                     updateTerminal),
        packageProcedure("PCK_TERMINAL", "DELETE_TERMINAL", {in("ATERMINAL")}, deleteTerminal),
    };
}

// ---- reference data ----------------------------------------------------------------

void checkSchemaForEmpty(RoutineCall &c)
{
    // The result is true when there is data and false when the tables are all empty, whatever the
    // routine's name suggests. The loop stops at the first table that holds a row.
    bool holdsRows = false;
    for (const char *const *table = s_referenceTables; *table && !holdsRows; ++table)
        holdsRows = c.value(QStringLiteral("SELECT COUNT(*) FROM &schema.%1").arg(QLatin1String(*table))).toLongLong() > 0;
    c.setResult(holdsRows);
}

QString literal(const QVariant &value)
{
    // Null has to be caught first, because its text is empty and would otherwise be written as a
    // quoted empty text.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    // Whatever is not one of the number types above is written as quoted text with inner quotes
    // doubled: a'b becomes 'a''b'. The script reader turns the pair back into one quote.
    default:
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
}

// One INSERT a row, the schema left as the macro the import replaces; plain literals
// that both engines read.
void exportTable(RoutineCall &c, const QString &table, QStringList &lines)
{
    // Sorting by the first column keeps the order of the lines the same from one export to the
    // next. The column list is taken from the result, so a new column is exported without a change
    // here.
    auto rows = c.query(QStringLiteral("SELECT * FROM &schema.%1 ORDER BY 1").arg(table));
    QStringList names;
    for (int i = 0; i < rows->fieldCount(); ++i)
        names << rows->field(i)->fieldName();
    for (rows->first(); !rows->isEof(); rows->next()) {
        QStringList values;
        for (int i = 0; i < rows->fieldCount(); ++i)
            values << literal(rows->field(i)->value());
        // The reader of the script insists on the spelling &shema, so the two must change
        // together. The three texts go into one arg() call, which replaces the markers in a single
        // pass: a %1 inside a stored value stays as it is.
        lines << QStringLiteral("INSERT INTO &shema.%1 (%2) VALUES (%3);")
                     .arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
}

void exportDictionary(RoutineCall &c)
{
    QStringList lines;
    for (const char *const *table = s_referenceTables; *table; ++table)
        exportTable(c, QString::fromLatin1(*table), lines);
    // With no rows at all the result is a lone line break, which the script reader takes as a
    // script without statements.
    c.setResult(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The reference tables take their keys from the imported rows; no sequence of theirs
// has to move past them.
void setImportTableSequence(RoutineCall &)
{
}

QList<PackageRoutine> referenceRoutines()
{
    return {
        packageFunction("pck_HELPERS", "f_checkShemaForEmpty", FieldType::Boolean, {}, checkSchemaForEmpty),
        packageFunction("pck_HELPERS", "f_ExportDictionary", FieldType::Memo, {}, exportDictionary),
        packageProcedure("pck_HELPERS", "p_SetImportTableSequence", {}, setImportTableSequence),
    };
}

} // namespace

QList<PackageRoutine> terminalRoutines()
{
    return pckTerminalRoutines() + referenceRoutines();
}

void registerTerminalPackages()
{
    db::PackageRegistry &registry = db::PackageRegistry::instance();
    // A process that registered the schema's packages has these routines already;
    // one that did not (the module on its own) gets packages of just these routines.
    QList<PackageRoutine> missing;
    // Collects first and adds later. If a package were added within this loop, contains() would be
    // true for its second routine, and that one would be left out.
    for (const PackageRoutine &r : terminalRoutines()) {
        if (!registry.contains(r.package))
            missing << r;
    }
    // The packages are built from the collected routines and their ownership moves to the
    // registry. A second call finds the packages there and has nothing to add.
    for (std::unique_ptr<db::Package> &package : packagesOf(missing))
        registry.add(std::move(package));
    // A package of the same name registered by another part of the program would hide
    // these routines; say so now rather than at the first call.
    for (const PackageRoutine &r : terminalRoutines()) {
        if (!registry.find(r.package, r.name))
            throw std::runtime_error(QStringLiteral("registerTerminalPackages: %1 is registered without %2")
                                         .arg(r.package, r.name)
                                         .toStdString());
    }
}

// Points to static data that the caller does not free. There is no count: a caller walks on until
// the null pointer.
const char *const *ReferenceTables()
{
    return s_referenceTables;
}
