#pragma once

// The address picker: lists the addresses the schema knows and lets the operator choose
// one. The points-of-sale editors keep only the identifier and read the address text
// from the database.

#include <QtCore/QString>
#include <QtCore/qglobal.h>

#if defined(ZAVGEOPLACE_LIBRARY)
#define ZAVGEOPLACE_EXPORT Q_DECL_EXPORT
#else
#define ZAVGEOPLACE_EXPORT Q_DECL_IMPORT
#endif

namespace db {
class Session;
}

extern "C" {

// Shows the picker modally on LocationId (0 for none) over the active window; true and
// the chosen address in LocationId when the operator accepted one, false and LocationId
// unchanged otherwise. Database errors pass to the caller.
ZAVGEOPLACE_EXPORT bool GetLocation(db::Session *Session, const QString &Schema, int &LocationId);

} // extern "C"
