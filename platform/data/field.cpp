#include "field.h"
#include "field_p.h"

#include "dataset.h"
#include "error.h"

#include <QtCore/QLocale>

namespace db {

Field::Field(DataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind)
    : d(std::make_unique<Data>())
{
    d->dataSet = dataSet;
    d->name = name.toUpper();
    d->type = type;
    d->size = size;
    d->kind = kind;
}

Field::~Field() = default;

DataSet *Field::dataSet() const { return d->dataSet; }
QString Field::fieldName() const { return d->name; }
FieldType Field::dataType() const { return d->type; }
int Field::size() const { return d->size; }
FieldKind Field::kind() const { return d->kind; }
int Field::index() const { return d->index; }
void Field::setIndex(int index) { d->index = index; }
QString Field::displayLabel() const { return d->label.isEmpty() ? d->name : d->label; }
void Field::setDisplayLabel(const QString &label) { d->label = label; }
bool Field::isVisible() const { return d->visible; }
void Field::setVisible(bool visible) { d->visible = visible; }
quint16 Field::tag() const { return d->tag; }
void Field::setTag(quint16 tag) { d->tag = tag; }
bool Field::isReadOnly() const { return d->readOnly; }
void Field::setReadOnly(bool readOnly) { d->readOnly = readOnly; }
bool Field::isRequired() const { return d->required; }
void Field::setRequired(bool required) { d->required = required; }

QVariant Field::oldValue() const { return d->dataSet->fieldOldValue(this); }

void Field::setValue(const QVariant &value)
{
    bool ok = true;
    const QVariant converted = convertValue(value, d->type, &ok);
    if (!ok) {
        throw Error(ErrorCode::InvalidNumber, QStringLiteral("Field::setValue"),
                    QStringLiteral("value \"%1\" does not fit field %2").arg(value.toString(), d->name));
    }
    d->dataSet->setFieldValue(this, converted);
}

bool Field::isNull() const { return value().isNull(); }
void Field::clear() { d->dataSet->setFieldValue(this, QVariant()); }

QString Field::asString() const { return canonicalText(value()); }
void Field::setAsString(const QString &text) { setValue(text.isEmpty() && d->type != FieldType::String && d->type != FieldType::Memo ? QVariant() : QVariant(text)); }
qint64 Field::asInteger() const { return value().toLongLong(); }
void Field::setAsInteger(qint64 value) { setValue(value); }
double Field::asFloat() const { return value().toDouble(); }
void Field::setAsFloat(double value) { setValue(value); }

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString() == QLatin1String("1") || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toBool();
}

void Field::setAsBoolean(bool value) { setValue(value); }
QDateTime Field::asDateTime() const { return convertValue(value(), FieldType::DateTime).toDateTime(); }
void Field::setAsDateTime(const QDateTime &value) { setValue(value); }
QByteArray Field::asBytes() const { return value().toByteArray(); }

namespace {

QString doubleText(double v)
{
    QString s = QString::number(v, 'g', 17);
    // The shortest text that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(v, 'g', precision);
        if (candidate.toDouble() == v) { s = candidate; break; }
    }
    if (s.contains(u'e')) {
        s = QString::number(v, 'f', 15);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
            s.chop(1);
    }
    return s;
}

// "yyyy-MM-dd[( |T)hh:mm[:ss[.zzz]]]", the form both engines store and canonicalText writes,
// read without the cost of format parsing (a data set converts every value it fetches).
bool parseIsoFast(const QString &t, QDateTime *out)
{
    const int n = int(t.size());
    auto digits = [&](int at, int count, int *value) {
        if (at + count > n)
            return false;
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *value = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, msec = 0;
    if (n < 10 || t[4] != u'-' || t[7] != u'-' || !digits(0, 4, &y) || !digits(5, 2, &mo) || !digits(8, 2, &d))
        return false;
    if (n > 10) {
        if ((t[10] != u' ' && t[10] != u'T') || n < 16 || t[13] != u':' || !digits(11, 2, &h) || !digits(14, 2, &mi))
            return false;
        int pos = 16;
        if (n > pos) {
            if (t[pos] != u':' || !digits(pos + 1, 2, &sec))
                return false;
            pos += 3;
        }
        if (n > pos) {
            if (t[pos] != u'.' || n < pos + 2)
                return false;
            int frac = 0;
            const int len = qMin(3, n - pos - 1);
            if (!digits(pos + 1, len, &frac))
                return false;
            msec = len == 1 ? frac * 100 : len == 2 ? frac * 10 : frac;
            for (int i = pos + 1 + len; i < n; ++i)
                if (!t[i].isDigit())
                    return false;
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, msec);
    if (!date.isValid() || !time.isValid())
        return false;
    *out = QDateTime(date, time);
    return true;
}

QDateTime parseDateTime(const QString &text, bool *ok)
{
    QDateTime fast;
    if (parseIsoFast(text, &fast)) {
        *ok = true;
        return fast;
    }
    const QString t = text.trimmed();
    static const char *formats[] = {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz",
                                    "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) { *ok = true; return dt; }
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    *ok = dt.isValid();
    return dt;
}

} // namespace

QString canonicalText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: case QMetaType::Float: {
        const double v = value.toDouble();
        if (v == qint64(v) && qAbs(v) < 1e15)
            return QString::number(qint64(v));
        return doubleText(v);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

QVariant convertValue(const QVariant &value, FieldType type, bool *ok)
{
    bool dummy = true;
    bool &good = ok ? *ok : dummy;
    good = true;
    if (value.isNull() || !value.isValid())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (value.typeId() == QMetaType::Bool)
            return qint64(value.toBool());
        if (isText) {
            const QString t = value.toString().trimmed();
            const qint64 v = t.toLongLong(&good);
            if (good) return v;
            const double dv = t.toDouble(&good);
            if (good && dv == qint64(dv)) return qint64(dv);
            good = false;
            return QVariant();
        }
        if (value.typeId() == QMetaType::Double) {
            const double dv = value.toDouble();
            if (dv == qint64(dv)) return qint64(dv);
            return dv;
        }
        return value.toLongLong(&good);
    }
    case FieldType::Float: {
        const double v = isText ? value.toString().trimmed().toDouble(&good) : value.toDouble(&good);
        return good ? QVariant(v) : QVariant();
    }
    case FieldType::Boolean: {
        if (isText) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t")) return true;
            if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f")) return false;
            good = false;
            return QVariant();
        }
        return value.toBool();
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate) return value;
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
        const QDateTime dt = parseDateTime(value.toString(), &good);
        return good ? QVariant(dt.date()) : QVariant();
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime) return value;
        if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        const QDateTime dt = parseDateTime(value.toString(), &good);
        return good ? QVariant(dt) : QVariant();
    }
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime) return value;
        const QTime t = QTime::fromString(value.toString().trimmed(), Qt::ISODate);
        good = t.isValid();
        return good ? QVariant(t) : QVariant();
    }
    case FieldType::String:
    case FieldType::Memo:
        return isText ? value : QVariant(canonicalText(value));
    case FieldType::Blob:
        return value.toByteArray();
    default:
        return value;
    }
}

} // namespace db
