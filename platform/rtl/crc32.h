#pragma once

#include "rtl_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class QIODevice;

namespace rtl {

// The standard reflected CRC-32 (zlib's), as file bodies carry it.
class RTL_EXPORT Crc32
{
public:
    void update(QByteArrayView bytes);
    quint32 value() const { return m_crc; }
    // Eight upper-case hexadecimal digits, as the system writes a CRC.
    QString text() const;

    static quint32 of(QByteArrayView bytes);
    static QString textOf(QByteArrayView bytes);
    static QString toText(quint32 crc);
    // Reads the device to its end in blocks; returns false on a read error.
    static bool ofDevice(QIODevice &device, quint32 *crc, qint64 *size = nullptr);

private:
    quint32 m_crc = 0;
};

} // namespace rtl
