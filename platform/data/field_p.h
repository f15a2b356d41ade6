#pragma once

// A field's own data, shared with the data set so that reading the current record's value
// takes no call back into the field. Internal to the data-access layer.

#include "field.h"

namespace db {

struct Field::Data
{
    DataSet *dataSet = nullptr;
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;
    FieldKind kind = FieldKind::Data;
    int index = -1;
    QString label;
    bool visible = true;
    quint16 tag = 0;
    bool readOnly = false;
    bool required = false;
};

} // namespace db
