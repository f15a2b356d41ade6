#pragma once

#include "data_global.h"
#include "datatypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

namespace db {

class DataSet;

// One column of a data set. Reads and writes go to the data set's current record.
// The data set owns its fields; a Field pointer stays valid while the data set keeps
// its field list (until it is reopened with a different statement).
class DATA_EXPORT Field
{
public:
    Field(DataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind);
    ~Field();
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const;
    QString fieldName() const;      // upper case, as the database reports columns
    FieldType dataType() const;
    int size() const;               // characters of a string field, 0 otherwise
    FieldKind kind() const;
    int index() const;              // position in the data set's field list

    QString displayLabel() const;   // the field name unless set
    void setDisplayLabel(const QString &label);
    bool isVisible() const;
    void setVisible(bool visible);
    quint16 tag() const;
    void setTag(quint16 tag);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool isRequired() const;
    void setRequired(bool required);

    QVariant value() const;
    void setValue(const QVariant &value); // puts the data set into Edit when it browses
    QVariant oldValue() const;            // the value before the current edit
    bool isNull() const;
    void clear();

    QString asString() const;             // the canonical text (canonicalText), "" for NULL
    void setAsString(const QString &text); // parsed by the field's type; bad text throws 1722
    qint64 asInteger() const;
    void setAsInteger(qint64 value);
    double asFloat() const;
    void setAsFloat(double value);
    bool asBoolean() const;
    void setAsBoolean(bool value);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &value);
    QByteArray asBytes() const;

    void setIndex(int index); // the data set's bookkeeping

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// The one text form of a value that survives a re-query and compares equal across
// engines: integers in decimal, other numbers with '.' and no grouping in the shortest
// exact form, booleans 1/0, dates "yyyy-MM-dd", times "hh:mm:ss", date-times
// "yyyy-MM-dd hh:mm:ss" (with ".zzz" when there are milliseconds), NULL as "".
DATA_EXPORT QString canonicalText(const QVariant &value);
// Converts a canonical or database value to the variant type of a field type.
DATA_EXPORT QVariant convertValue(const QVariant &value, FieldType type, bool *ok = nullptr);

} // namespace db
