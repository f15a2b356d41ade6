#pragma once

// Small shared types of the data-access layer.

#include <QtCore/QFlags>

namespace db {

enum class FieldType {
    Unknown,
    String,
    Integer,
    LargeInt,
    Float,
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,   // bytes (QByteArray)
    Memo,   // long text (QString)
    Cursor  // a routine's result set; only a parameter has this type
};

// Client-only fields (the record mark "RCHECK") live in the data set's buffer
// and are never written to the database.
enum class FieldKind { Data, ClientOnly };

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class ParamDirection { In, Out, InOut, Result };

enum class LocateOption {
    CaseInsensitive = 0x1,
    PartialKey = 0x2 // the value is a prefix of the field's text
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

} // namespace db
