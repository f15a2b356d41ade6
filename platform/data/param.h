#pragma once

#include "datatypes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace db {

// A bound value of a statement or a routine call, named as in the text (":NAME")
// or as the routine declares it. A null QVariant is SQL NULL.
class Param
{
public:
    Param() = default;
    Param(const QString &name, FieldType type = FieldType::Unknown,
          ParamDirection direction = ParamDirection::In)
        : m_name(name), m_type(type), m_direction(direction) {}

    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }
    ParamDirection direction() const { return m_direction; }
    void setDirection(ParamDirection direction) { m_direction = direction; }

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value) { m_value = value; m_bound = true; }
    bool isNull() const { return m_value.isNull(); }
    bool isBound() const { return m_bound; }
    void clear() { m_value = QVariant(); m_bound = false; }

    QString asString() const { return m_value.toString(); }
    void setAsString(const QString &v) { m_type = FieldType::String; setValue(v); }
    qint64 asInteger() const { return m_value.toLongLong(); }
    void setAsInteger(qint64 v) { m_type = FieldType::LargeInt; setValue(v); }
    double asFloat() const { return m_value.toDouble(); }
    void setAsFloat(double v) { m_type = FieldType::Float; setValue(v); }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    ParamDirection m_direction = ParamDirection::In;
    QVariant m_value;
    bool m_bound = false;
};

// A named piece of SQL text: "&NAME" in a statement is replaced by the value while the
// macro is active and by nothing while it is not. Values are checked before use: only
// names, numbers, commas, dots and the words of a sort or condition clause pass.
class Macro
{
public:
    Macro() = default;
    explicit Macro(const QString &name, const QString &value = {}, bool active = true)
        : m_name(name), m_value(value), m_active(active) {}

    QString name() const { return m_name; }
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

private:
    QString m_name;
    QString m_value;
    bool m_active = true;
};

} // namespace db
