#pragma once

// Rebinding a form's or data module's data-access components to one session and one
// schema: the session goes to every query and stored procedure the owner owns, the
// schema into every query's "Shema" macro and in front of every stored procedure's
// name. A component whose Tag is not 0 keeps its schema (the form manages it).

#include <QtCore/QString>

class QObject;

namespace db {
class Session;
}

// Replaces the part of Name before its first "." by Schema; throws when there is no ".".
void fSetShemaName(QString &Name, const QString &Schema);
// Lends Session to every query and stored procedure that Owner owns.
void fSetSession(QObject *Owner, db::Session *Session);
// The schema of one component. Macro and parameter problems are shown and skipped.
void fSetShemaOfComponent(QObject *Component, const QString &Schema);
// The schema of every component Form owns. An empty schema is shown as an error and
// changes nothing; a failing component's name is put in front of the error.
void fSetShema(QObject *Form, const QString &Schema);

// The schema name is used as an identifier in query texts and routine names: anything
// else is refused with an error naming Where.
void CheckShemaIdentifier(const QString &Schema, const QString &Where);
