/*
 * Carries out the database routines for points of sale, business kinds, legal entities, their
 * phones and contact persons, and job titles. A handler reads its arguments from the RoutineCall
 * by name, runs its SQL there and sets the result. Create and update of the same thing share one
 * function that builds the bind values; creation then takes an id from freeId(), while an update
 * checks that exactly one row changed. Phones and contacts of both kinds of owner run through the
 * same handlers, told apart by an Owner constant. The deletes do not ask whether a class, entity
 * or job title is in use: separate routines answer that, and the caller has to ask them first.
 */
#include "posroutines.h"

#include "error.h"
#include "routinecall.h"

#include <algorithm>

#include <QtCore/QStringList>

#include <stdexcept>
#include <utility>

namespace {

using db::FieldType;
using db::ParamDirection;
using db::ParamSpec;
using db::RoutineCall;

ParamSpec in(const char *name, FieldType type = FieldType::Integer)
{
    return {QString::fromLatin1(name), type, ParamDirection::In, {}, false};
}

ParamSpec text(const char *name)
{
    return in(name, FieldType::String);
}

// A null argument comes back as an invalid QVariant, so that the bind map holds no value instead
// of a zero or an empty text.
QVariant nullable(const RoutineCall &c, const char *name)
{
    const QString n = QString::fromLatin1(name);
    return c.isNull(n) ? QVariant() : c.arg(n);
}

qint64 intArg(const RoutineCall &c, const char *name)
{
    return c.argInt(QString::fromLatin1(name));
}

// The next value of the sequence that no row of the table has yet: ids of imported
// reference data may lie above where the sequence stands.
qint64 freeId(RoutineCall &c, const char *sequence, const char *table, const char *key)
{
    // Table and column names cannot be bound, so they are put into the text; they come from
    // literals in the callers. The id itself is bound.
    const QString taken = QStringLiteral("SELECT COUNT(*) FROM &schema.%1 WHERE %2 = :ID")
                              .arg(QLatin1String(table), QLatin1String(key));
    // Ends at the first value without a row. If the sequence gives 5 while 5, 6 and 7 were
    // imported, it draws 5, 6 and 7 in turn and returns 8. The taken values are used up, so the
    // next call starts beyond them, and an import need not move the sequence.
    for (;;) {
        const qint64 id = c.nextId(QLatin1String(sequence));
        if (c.value(taken, {{QStringLiteral("ID"), id}}).toLongLong() == 0)
            return id;
    }
}

// To be called with the row count of an UPDATE by key: an unknown id changes no row, which the
// database does not report as an error. The throw comes after the statement has run and undoes
// nothing by itself.
void requireOneRow(int rows, const RoutineCall &c, qint64 id)
{
    if (rows != 1)
        throw std::runtime_error(QStringLiteral("%1: no row %2").arg(c.routineName()).arg(id).toStdString());
}

// The statement must yield one number and use :ID as its one bind value.
qint64 countOf(RoutineCall &c, const QString &sql, qint64 id)
{
    return c.value(sql, {{QStringLiteral("ID"), id}}).toLongLong();
}

// ---- addresses ------------------------------------------------------------------------

// The text of an address; empty for none or an unknown one.
QString locationText(RoutineCall &c, const QVariant &locationId)
{
    // Without an address there is nothing to look up, so the query is spared and the text is
    // empty.
    if (locationId.isNull())
        return {};
    return c.value(QStringLiteral("SELECT LOCATIONNAME FROM &schema.GEOPLACE WHERE LOCATIONID = :ID"),
                   {{QStringLiteral("ID"), locationId}})
        .toString();
}

// Uses the same lookup as the saving of a point of sale or a legal entity, so the text shown for
// an address is the one that would be stored with it.
void location2String(RoutineCall &c)
{
    c.setResult(locationText(c, nullable(c, "P_LOCATIONID")));
}

// ---- points of sale and business kinds -------------------------------------------------

QVariantMap posValues(RoutineCall &c)
{
    // Read once because two values hang on it: the id itself, and the address text looked up from
    // it.
    const QVariant location = nullable(c, "P_LOCATIONID");
    // The keys are the bind names of both the INSERT and the UPDATE; the callers add ID. LOCTEXT
    // is a copy of the address text at the moment of saving, so a later change in GEOPLACE does
    // not show in LOCATION until the row is saved again. Without an address it is null, not an
    // empty text.
    return {{QStringLiteral("SCLASS"), nullable(c, "P_STRUCTURALCLASSID")},
            {QStringLiteral("NAME"), nullable(c, "P_TRADEMARKNAME")},
            {QStringLiteral("LE"), nullable(c, "P_LEGALENTITYID")},
            {QStringLiteral("DESCR"), nullable(c, "P_POSDESC")},
            {QStringLiteral("ACTIVE"), intArg(c, "P_ISACTIVE")},
            {QStringLiteral("LOC"), location},
            {QStringLiteral("LOCTEXT"), location.isNull() ? QVariant() : QVariant(locationText(c, location))}};
}

void createPos(RoutineCall &c)
{
    QVariantMap v = posValues(c);
    // Drawn after the arguments have been read, so an argument that throws does not use up a value
    // of the sequence.
    const qint64 id = freeId(c, "S_POS", "POS", "POSID");
    v.insert(QStringLiteral("ID"), id);
    // DATECREATE is set here from the database's clock macro and is left out of the UPDATE below,
    // which keeps the date of creation.
    c.exec(QStringLiteral("INSERT INTO &schema.POS (POSID, STRUCTURALCLASSID, TRADEMARKNAME, LEGALENTITYID, POSDESC, "
                          "ISACTIVE, DATECREATE, LOCATIONID, LOCATION) "
                          "VALUES (:ID, :SCLASS, :NAME, :LE, :DESCR, :ACTIVE, &sysdate, :LOC, :LOCTEXT)"),
           v);
    c.setResult(id);
}

void updatePos(RoutineCall &c)
{
    QVariantMap v = posValues(c);
    const qint64 id = intArg(c, "P_POSID");
    v.insert(QStringLiteral("ID"), id);
    // Writes the full set of values, so an argument passed as null clears its column and does not
    // keep the old content.
    requireOneRow(c.exec(QStringLiteral("UPDATE &schema.POS SET STRUCTURALCLASSID = :SCLASS, TRADEMARKNAME = :NAME, "
                                        "LEGALENTITYID = :LE, POSDESC = :DESCR, ISACTIVE = :ACTIVE, LOCATIONID = :LOC, "
                                        "LOCATION = :LOCTEXT WHERE POSID = :ID"),
                         v),
                  c, id);
}

void deletePos(RoutineCall &c)
{
    // The phones and contact persons carry the POSID and go first, so that no step leaves them
    // without their point of sale, and a foreign key on them would not stand in the way. An id
    // without a row deletes nothing and raises no error.
    const QVariantMap id{{QStringLiteral("ID"), intArg(c, "P_POSID")}};
    c.exec(QStringLiteral("DELETE FROM &schema.POSPHONE WHERE POSID = :ID"), id);
    c.exec(QStringLiteral("DELETE FROM &schema.POSCONTACTFACE WHERE POSID = :ID"), id);
    c.exec(QStringLiteral("DELETE FROM &schema.POS WHERE POSID = :ID"), id);
}

void sclassIns(RoutineCall &c)
{
    const qint64 id = freeId(c, "S_STRUCTURALCLASS", "STRUCTURALCLASS", "STRUCTURALCLASSID");
    // The description may be null and is then stored as null, while the name is read as a plain
    // string.
    c.exec(QStringLiteral("INSERT INTO &schema.STRUCTURALCLASS (STRUCTURALCLASSID, STRUCTURALCLASSNAME, STRUCTURALCLASSDESC) "
                          "VALUES (:ID, :NAME, :DESCR)"),
           {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), c.argString(QStringLiteral("P_NAME"))},
            {QStringLiteral("DESCR"), nullable(c, "P_DESCRIPTION")}});
    c.setResult(id);
}

void sclassUpd(RoutineCall &c)
{
    const qint64 id = intArg(c, "P_ID");
    // Replaces both texts at once; a null description removes the one stored before.
    requireOneRow(c.exec(QStringLiteral("UPDATE &schema.STRUCTURALCLASS SET STRUCTURALCLASSNAME = :NAME, "
                                        "STRUCTURALCLASSDESC = :DESCR WHERE STRUCTURALCLASSID = :ID"),
                         {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), c.argString(QStringLiteral("P_NAME"))},
                          {QStringLiteral("DESCR"), nullable(c, "P_DESCRIPTION")}}),
                  c, id);
}

// The question to ask before SCLASS_DEL. The count is reduced to 1 or 0, since the routine is
// declared as Integer.
void existsPosRefSclass(RoutineCall &c)
{
    c.setResult(countOf(c, QStringLiteral("SELECT COUNT(*) FROM &schema.POS WHERE STRUCTURALCLASSID = :ID"),
                        intArg(c, "P_SCLASS_ID"))
                        > 0
                    ? 1
                    : 0);
}

// Does not look for points of sale that use the class; EXISTS_POS_REF_SCLASS answers that
// beforehand.
void sclassDel(RoutineCall &c)
{
    c.exec(QStringLiteral("DELETE FROM &schema.STRUCTURALCLASS WHERE STRUCTURALCLASSID = :ID"),
           {{QStringLiteral("ID"), intArg(c, "P_ID")}});
}

QList<PackageRoutine> pckPosRoutines()
{
    // Shared by create and update, so that both take the same fields under the names posValues()
    // reads. The id is the result of the one and the first parameter of the other.
    const QList<ParamSpec> fields{in("P_STRUCTURALCLASSID"), text("P_TRADEMARKNAME"), in("P_LEGALENTITYID"),
                                  text("P_POSDESC"),         in("P_ISACTIVE"),        in("P_LOCATIONID")};
    return {
        packageFunction("PCK_POS", "CREATE_POS", FieldType::Integer, fields, createPos),
        packageProcedure("PCK_POS", "UPDATE_POS", QList<ParamSpec>{in("P_POSID")} + fields, updatePos),
        packageProcedure("PCK_POS", "DELETE_POS", {in("P_POSID")}, deletePos),
        packageFunction("PCK_POS", "SCLASS_INS", FieldType::Integer, {text("P_NAME"), text("P_DESCRIPTION")}, sclassIns),
        packageProcedure("PCK_POS", "SCLASS_UPD", {in("P_ID"), text("P_NAME"), text("P_DESCRIPTION")}, sclassUpd),
        packageFunction("PCK_POS", "EXISTS_POS_REF_SCLASS", FieldType::Integer, {in("P_SCLASS_ID")}, existsPosRefSclass),
        packageProcedure("PCK_POS", "SCLASS_DEL", {in("P_ID")}, sclassDel),
    };
}

// ---- legal entities and the taxpayer number ---------------------------------------------

// The taxpayer number is digits alone, as its box takes it; whether they make a valid
// number is F_CHECKINN's question, which the editor may skip.
QVariant taxpayerNumber(const RoutineCall &c)
{
    // Kept beside its text so that a null number is returned as null and not as an empty text.
    const QVariant inn = nullable(c, "P_INN");
    const QString text = inn.toString();
    // Compares with 0 to 9 directly because QChar::isDigit() would also accept the digits of other
    // scripts. A null or empty number has no character to fail on and passes; "12 34" fails at the
    // blank. Blanks at the ends are refused too, although F_CHECKINN trims them.
    const bool digits = std::all_of(text.cbegin(), text.cend(),
                                    [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); });
    if (!digits)
        throw db::Error(db::ErrorCode::CheckViolated, c.routineName(), QString(),
                        QStringLiteral("the taxpayer number \"%1\" holds more than digits").arg(text));
    return inn;
}

QVariantMap legalEntityValues(RoutineCall &c)
{
    const QVariant location = nullable(c, "P_LOCATIONID");
    // A number with other characters throws while this map is being built, so neither the sequence
    // nor the table has been touched by then. LOCTEXT follows the same rule as for a point of
    // sale: the address text as of now, or null without an address.
    return {{QStringLiteral("NAME"), c.argString(QStringLiteral("P_LEGALENTITYNAME"))},
            {QStringLiteral("DESCR"), nullable(c, "P_LEGALENTITYDESC")},
            {QStringLiteral("INN"), taxpayerNumber(c)},
            {QStringLiteral("LOC"), location},
            {QStringLiteral("LOCTEXT"), location.isNull() ? QVariant() : QVariant(locationText(c, location))}};
}

void createLegalEntity(RoutineCall &c)
{
    QVariantMap v = legalEntityValues(c);
    // The LEGALENTITY rows can come from an imported script with ids of their own, so the value of
    // the sequence has to be tested against the table.
    const qint64 id = freeId(c, "S_LEGALENTITY", "LEGALENTITY", "LEGALENTITYID");
    v.insert(QStringLiteral("ID"), id);
    c.exec(QStringLiteral("INSERT INTO &schema.LEGALENTITY (LEGALENTITYID, LEGALENTITYNAME, LEGALENTITYDESC, INN, "
                          "LOCATIONID, LOCATION) VALUES (:ID, :NAME, :DESCR, :INN, :LOC, :LOCTEXT)"),
           v);
    c.setResult(id);
}

void updateLegalEntity(RoutineCall &c)
{
    QVariantMap v = legalEntityValues(c);
    const qint64 id = intArg(c, "P_LEGALENTITYID");
    v.insert(QStringLiteral("ID"), id);
    // Overwrites all the fields, so the caller has to pass the unchanged ones as well. An unknown
    // id ends in an exception instead of a silent success.
    requireOneRow(c.exec(QStringLiteral("UPDATE &schema.LEGALENTITY SET LEGALENTITYNAME = :NAME, LEGALENTITYDESC = :DESCR, "
                                        "INN = :INN, LOCATIONID = :LOC, LOCATION = :LOCTEXT WHERE LEGALENTITYID = :ID"),
                         v),
                  c, id);
}

// The question to ask before DELETE_LEGALENTITY, which clears phones and contact persons but
// leaves points of sale alone.
void existsPosForLegalEntity(RoutineCall &c)
{
    c.setResult(countOf(c, QStringLiteral("SELECT COUNT(*) FROM &schema.POS WHERE LEGALENTITYID = :ID"),
                        intArg(c, "P_LEGALENTITYID"))
                        > 0
                    ? 1
                    : 0);
}

void deleteLegalEntity(RoutineCall &c)
{
    // Phones and contact persons go before the entity they belong to, in the same order of steps
    // as for a point of sale.
    const QVariantMap id{{QStringLiteral("ID"), intArg(c, "P_LEGALENTITYID")}};
    c.exec(QStringLiteral("DELETE FROM &schema.LEGALENTITYPHONE WHERE LEGALENTITYID = :ID"), id);
    c.exec(QStringLiteral("DELETE FROM &schema.LEGALENTITYCONTACTFACE WHERE LEGALENTITYID = :ID"), id);
    c.exec(QStringLiteral("DELETE FROM &schema.LEGALENTITY WHERE LEGALENTITYID = :ID"), id);
}

// The weighted sum of the digits modulo 11, then modulo 10: the control digit of a
// taxpayer number.
int innControlDigit(const QString &digits, std::initializer_list<int> weights)
{
    // The text must hold digits alone and at least as many as there are weights, because at() does
    // not accept an index past the end. checkInn() tests both before it calls.
    int sum = 0;
    int i = 0;
    for (int w : weights)
        sum += w * digits.at(i++).digitValue();
    // The remainder by 11 can be 10, which is no single digit; the second modulo makes it 0. A sum
    // of 21 leaves 10 and gives 0, a sum of 29 leaves 7 and gives 7.
    return sum % 11 % 10;
}

void checkInn(RoutineCall &c)
{
    const QString inn = c.argString(QStringLiteral("AINN")).trimmed();
    // Starts as false for an empty text, which the loop below would otherwise let through, as it
    // has no character to test.
    bool digitsOnly = !inn.isEmpty();
    for (const QChar ch : inn)
        digitsOnly = digitsOnly && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    bool valid = false;
    if (digitsOnly && inn.size() == 10) {
        // Nine digits are weighed against the tenth. For 1234567894 the sum is 279, which leaves 4
        // modulo 11, and the last digit is 4, so the number is valid.
        valid = innControlDigit(inn, {2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(9).digitValue();
    } else if (digitsOnly && inn.size() == 12) {
        // The long form has two control digits, and the second sum includes the first of them. For
        // 123456789047 the first ten digits give 257, which leaves 4, the eleventh digit; the
        // first eleven give 282, which leaves 7, the twelfth.
        valid = innControlDigit(inn, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(10).digitValue()
            && innControlDigit(inn, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(11).digitValue();
    }
    // Another length or another character gives false and not an error, so the caller can put the
    // question for half-typed input.
    c.setResult(valid);
}

QList<PackageRoutine> legalEntityRoutines()
{
    // The names legalEntityValues() reads, shared by create and update; the update puts the id in
    // front.
    const QList<ParamSpec> fields{text("P_LEGALENTITYNAME"), text("P_LEGALENTITYDESC"), text("P_INN"), in("P_LOCATIONID")};
    return {
        packageFunction("PCK_LEGALENTITY", "CREATE_LEGALENTITY", FieldType::Integer, fields, createLegalEntity),
        packageProcedure("PCK_LEGALENTITY", "UPDATE_LEGALENTITY", QList<ParamSpec>{in("P_LEGALENTITYID")} + fields,
                         updateLegalEntity),
        packageFunction("PCK_LEGALENTITY", "EXISTS_POS_FOR_LEGALENTITY", FieldType::Integer, {in("P_LEGALENTITYID")},
                        existsPosForLegalEntity),
        packageProcedure("PCK_LEGALENTITY", "DELETE_LEGALENTITY", {in("P_LEGALENTITYID")}, deleteLegalEntity),
        packageFunction("PCK_PROPS", "F_CHECKINN", FieldType::Boolean, {text("AINN")}, checkInn),
        packageFunction("ZAVERPLOCAT", "LOCATION2STRING", FieldType::String, {in("P_LOCATIONID")}, location2String),
    };
}

// ---- phones and contact persons of both owners ------------------------------------------

// The table, its owner column and the owner's parameter name of one kind of owner.
struct Owner
{
    // Table and column are put into the SQL text as they stand, so they may come from constants
    // but not from the arguments of a call.
    const char *table;
    const char *key;
    // The parameter that holds the owner's id. It has to be declared under this name in the
    // routine's own parameter list, or the handler would ask for an argument the routine does not
    // have.
    const char *param;
};

// The lists of one owner differ in the table alone; key and parameter are the same. The pointers
// refer to string literals, which last as long as the program.
constexpr Owner s_posPhones{"POSPHONE", "POSID", "P_POSID"};
constexpr Owner s_legalEntityPhones{"LEGALENTITYPHONE", "LEGALENTITYID", "P_LEGALENTITYID"};
constexpr Owner s_posContacts{"POSCONTACTFACE", "POSID", "P_POSID"};
constexpr Owner s_legalEntityContacts{"LEGALENTITYCONTACTFACE", "LEGALENTITYID", "P_LEGALENTITYID"};

// Empties the owner's whole list; an owner without rows is no error. The packages below have no
// routine to change or remove a single phone or contact, so a changed list is deleted and added
// anew, and its numbering starts at 1 again.
void deleteAll(RoutineCall &c, const Owner &o)
{
    c.exec(QStringLiteral("DELETE FROM &schema.%1 WHERE %2 = :ID").arg(QLatin1String(o.table), QLatin1String(o.key)),
           {{QStringLiteral("ID"), intArg(c, o.param)}});
}

// The next place in the owner's list, so that rows come back in the order they were added.
qint64 nextOrder(RoutineCall &c, const Owner &o, const char *orderColumn)
{
    // MAX over an empty list is null, which COALESCE turns into 0, so the first entry gets 1. With
    // 1 and 2 present the next one gets 3. The numbering is separate for each owner.
    return c.value(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM &schema.%2 WHERE %3 = :ID")
                       .arg(QLatin1String(orderColumn), QLatin1String(o.table), QLatin1String(o.key)),
                   {{QStringLiteral("ID"), intArg(c, o.param)}})
        .toLongLong();
}

void createPhone(RoutineCall &c, const Owner &o)
{
    // The next place is asked for while the bind values are put together, before the INSERT runs,
    // so the new row is not counted itself.
    c.exec(QStringLiteral("INSERT INTO &schema.%1 (%2, PHONEORDER, PHONENUM) VALUES (:ID, :ORD, :PHONE)")
               .arg(QLatin1String(o.table), QLatin1String(o.key)),
           {{QStringLiteral("ID"), intArg(c, o.param)},
            {QStringLiteral("ORD"), nextOrder(c, o, "PHONEORDER")},
            {QStringLiteral("PHONE"), c.argString(QStringLiteral("P_PHONENUM"))}});
}

void createContact(RoutineCall &c, const Owner &o)
{
    // The order of columns and the bind names must match pair by pair. Job and names may be null;
    // ISMALE is passed as a number.
    c.exec(QStringLiteral("INSERT INTO &schema.%1 (%2, CONTACTORDER, STAFFPOSITIONID, LASTNAME, FIRSTNAME, PARENTNAME, ISMALE) "
                          "VALUES (:ID, :ORD, :JOB, :LAST, :FIRST, :PARENT, :MALE)")
               .arg(QLatin1String(o.table), QLatin1String(o.key)),
           {{QStringLiteral("ID"), intArg(c, o.param)},
            {QStringLiteral("ORD"), nextOrder(c, o, "CONTACTORDER")},
            {QStringLiteral("JOB"), nullable(c, "P_STAFFPOSITIONID")},
            {QStringLiteral("LAST"), nullable(c, "P_LASTNAME")},
            {QStringLiteral("FIRST"), nullable(c, "P_FIRSTNAME")},
            {QStringLiteral("PARENT"), nullable(c, "P_PARENTNAME")},
            {QStringLiteral("MALE"), intArg(c, "P_ISMALE")}});
}

// Both kinds of owner take the same fields, so just the name of the id parameter varies.
// createContact() reads them by name, not by place.
QList<ParamSpec> contactParams(const char *ownerParam)
{
    return {in(ownerParam),      in("P_STAFFPOSITIONID"), text("P_FIRSTNAME"),
            text("P_PARENTNAME"), text("P_LASTNAME"),      in("P_ISMALE")};
}

QList<PackageRoutine> phoneAndContactRoutines()
{
    // The lambdas bind a shared handler to one kind of owner. They need no capture, since the
    // Owner constants have static storage. The id parameter named in an entry must be the one in
    // the param field of the constant it uses.
    return {
        packageProcedure("PCK_PHONE", "DELETE_ALL_POSPHONE", {in("P_POSID")},
                         [](RoutineCall &c) { deleteAll(c, s_posPhones); }),
        packageProcedure("PCK_PHONE", "CREATE_POSPHONE", {in("P_POSID"), text("P_PHONENUM")},
                         [](RoutineCall &c) { createPhone(c, s_posPhones); }),
        packageProcedure("PCK_PHONE", "DELETE_ALL_LEGALENTITYPHONE", {in("P_LEGALENTITYID")},
                         [](RoutineCall &c) { deleteAll(c, s_legalEntityPhones); }),
        packageProcedure("PCK_PHONE", "CREATE_LEGALENTITYPHONE", {in("P_LEGALENTITYID"), text("P_PHONENUM")},
                         [](RoutineCall &c) { createPhone(c, s_legalEntityPhones); }),
        packageProcedure("PCK_CONTACTFACE", "DELETE_ALL_POSCONTACTFACE", {in("P_POSID")},
                         [](RoutineCall &c) { deleteAll(c, s_posContacts); }),
        packageProcedure("PCK_CONTACTFACE", "CREATE_POSCONTACTFACE", contactParams("P_POSID"),
                         [](RoutineCall &c) { createContact(c, s_posContacts); }),
        packageProcedure("PCK_CONTACTFACE", "DELETE_ALL_LEGENTCONTACTFACE", {in("P_LEGALENTITYID")},
                         [](RoutineCall &c) { deleteAll(c, s_legalEntityContacts); }),
        packageProcedure("PCK_CONTACTFACE", "CREATE_LEGALENTITYCONTACTFACE", contactParams("P_LEGALENTITYID"),
                         [](RoutineCall &c) { createContact(c, s_legalEntityContacts); }),
    };
}

// ---- job titles of contact persons (the staff job titles) -------------------------------

void createJobTitle(RoutineCall &c)
{
    const qint64 id = freeId(c, "S_JOBTITLE", "T_JOBTITLE", "ID");
    // The title's name is the one value the caller gives; the new id goes back as the result, so
    // the caller can refer to it from a contact person.
    c.exec(QStringLiteral("INSERT INTO &schema.T_JOBTITLE (ID, NAME) VALUES (:ID, :NAME)"),
           {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), c.argString(QStringLiteral("P_NAME"))}});
    c.setResult(id);
}

void updateJobTitle(RoutineCall &c)
{
    const qint64 id = intArg(c, "P_ID");
    // The name may be the same as before, but the id must exist, or the row count check throws.
    requireOneRow(c.exec(QStringLiteral("UPDATE &schema.T_JOBTITLE SET NAME = :NAME WHERE ID = :ID"),
                         {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), c.argString(QStringLiteral("P_NAME"))}}),
                  c, id);
}

// 1 and the name of the first table whose rows refer to the job title, or 0 and an empty name.
void existsRefRecord(RoutineCall &c)
{
    // The order decides which table is named when several refer to the title. The first text is
    // what the caller gets back and need not equal the table in the query: EMPLOYE stands for rows
    // found in T_EMPLOYE.
    const std::pair<const char *, const char *> referrers[] = {
        {"POSCONTACTFACE", "SELECT COUNT(*) FROM &schema.POSCONTACTFACE WHERE STAFFPOSITIONID = :ID"},
        {"LEGALENTITYCONTACTFACE", "SELECT COUNT(*) FROM &schema.LEGALENTITYCONTACTFACE WHERE STAFFPOSITIONID = :ID"},
        {"EMPLOYE", "SELECT COUNT(*) FROM &schema.T_EMPLOYE WHERE ID_JOBTITLE = :ID"}};
    const qint64 id = intArg(c, "P_JOBTITLE");
    for (const auto &[table, sql] : referrers) {
        // Stops at the first table with a hit, so the tables after it are not counted.
        if (countOf(c, QLatin1String(sql), id) > 0) {
            c.setOut(QStringLiteral("P_NAME_REF_TABLE"), QLatin1String(table));
            c.setResult(1);
            return;
        }
    }
    // The out parameter is set on this path as well, so that the caller finds a defined, empty
    // name beside the 0.
    c.setOut(QStringLiteral("P_NAME_REF_TABLE"), QString());
    c.setResult(0);
}

// Does not check for referring rows itself; EXISTS_REF_RECORD is there to be asked first. An
// unknown id deletes nothing and raises no error.
void deleteJobTitle(RoutineCall &c)
{
    c.exec(QStringLiteral("DELETE FROM &schema.T_JOBTITLE WHERE ID = :ID"), {{QStringLiteral("ID"), intArg(c, "P_ID")}});
}

QList<PackageRoutine> jobTitleRoutines()
{
    return {
        packageFunction("PCK_CONTACTFACE", "CREATE_JOBTITLE", FieldType::Integer, {text("P_NAME")}, createJobTitle),
        packageProcedure("PCK_CONTACTFACE", "UPDATE_JOBTITLE", {in("P_ID"), text("P_NAME")}, updateJobTitle),
        packageFunction("PCK_CONTACTFACE", "EXISTS_REF_RECORD", FieldType::Integer,
                        {in("P_JOBTITLE"), {QStringLiteral("P_NAME_REF_TABLE"), FieldType::String, ParamDirection::Out, {}, false}},
                        existsRefRecord),
        packageProcedure("PCK_CONTACTFACE", "DELETE_JOBTITLE", {in("P_ID")}, deleteJobTitle),
    };
}

} // namespace

QList<PackageRoutine> posRoutines()
{
    // PCK_CONTACTFACE has routines in two of these lists, so a package is complete in the joined
    // list but not in a single one.
    return pckPosRoutines() + legalEntityRoutines() + phoneAndContactRoutines() + jobTitleRoutines();
}
