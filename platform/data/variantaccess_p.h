#pragma once

// Reading stored values in place, for loops that visit every row (local filters, Locate):
// the general QVariant calls are out of line and cost more than the comparisons they serve.
// Internal to the data-access layer.

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace db::variant {

// As QVariant::isNull(): no value, a typed null, or a null pointer.
inline bool isNull(const QVariant &v)
{
    const QVariant::Private &p = v.data_ptr();
    const QtPrivate::QMetaTypeInterface *type = p.typeInterface();
    if (!type || p.is_null)
        return true;
    return (type->flags & QMetaType::IsPointer) && v.isNull();
}

template<typename T>
const T *valueIn(const QVariant &v)
{
    const QVariant::Private &p = v.data_ptr();
    if (p.is_null || p.typeInterface() != QMetaType::fromType<T>().iface())
        return nullptr;
    return static_cast<const T *>(v.constData());
}

// The 64-bit integer or the text a variant holds; nullptr when it holds something else or nothing.
inline const qint64 *integerIn(const QVariant &v) { return valueIn<qlonglong>(v); }
inline const QString *textIn(const QVariant &v) { return valueIn<QString>(v); }

} // namespace db::variant
