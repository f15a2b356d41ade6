#pragma once

// The selection forms of KivComDBForm, exported by name.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class TDBItemList;
namespace db {
class Session;
}

extern "C" {

// The modal job-title picker on the caller's session and schema. True when the operator
// accepted: List then holds the chosen job title (single selection) or every marked one,
// each with the job title's ID as its key and its name as caption. False when cancelled;
// List then stays as it was. The caller owns List.
Q_DECL_EXPORT bool GetListJobTitle(db::Session *Session, const QString &Schema, TDBItemList *List, bool MultiSelect);

} // extern "C"
