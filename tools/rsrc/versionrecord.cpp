/*
 * Validates the name first, then fills a zeroed buffer at fixed offsets, so a failed call leaves
 * the caller's record untouched.
 */
#include "versionrecord.h"

#include <QtCore/QStringEncoder>
#include <QtCore/QtEndian>

#include <cstring>

namespace rsrc {

bool VersionRecord::write(const QString &name, const quint16 version[4], const QDate &release, QByteArray &record,
                          QString &error)
{
    QStringEncoder encoder("windows-1251");
    const QByteArray encoded = encoder.encode(name);
    if (name.isEmpty() || encoder.hasError()) {
        error = QStringLiteral("the product name \"%1\" cannot be written in Windows-1251").arg(name);
        return false;
    }
    // Windows-1251 uses one byte per character; exactly 51 fills the field with no NUL.
    if (encoded.size() > NameSize) {
        error = QStringLiteral("the product name \"%1\" is longer than %2 characters").arg(name).arg(NameSize);
        return false;
    }
    // Zero filling supplies the name's terminator and the unread gaps.
    record = QByteArray(Size, '\0');
    std::memcpy(record.data(), encoded.constData(), size_t(encoded.size()));
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(version[i], record.data() + 52 + 4 * i);
    // Whole days only: 1 January 1900 gives 2.0.
    const double days = double(QDate(1899, 12, 30).daysTo(release));
    // Copying the bits lets the double be byte-swapped as an integer.
    quint64 bits;
    std::memcpy(&bits, &days, sizeof bits);
    qToLittleEndian<quint64>(bits, record.data() + 72);
    return true;
}

} // namespace rsrc
