#include "crc32.h"

#include <QtCore/QIODevice>

#include <zlib.h>

namespace rtl {

void Crc32::update(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    // zlib takes an unsigned int length; feed large buffers in slices.
    while (left > 0) {
        const uInt chunk = static_cast<uInt>(std::min<qsizetype>(left, 1 << 30));
        m_crc = static_cast<quint32>(::crc32(m_crc, data, chunk));
        data += chunk;
        left -= chunk;
    }
}

QString Crc32::text() const { return toText(m_crc); }

quint32 Crc32::of(QByteArrayView bytes)
{
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

QString Crc32::textOf(QByteArrayView bytes) { return toText(of(bytes)); }

QString Crc32::toText(quint32 crc)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

bool Crc32::ofDevice(QIODevice &device, quint32 *crc, qint64 *size)
{
    Crc32 sum;
    qint64 total = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        sum.update(QByteArrayView(buffer.constData(), n));
        total += n;
    }
    if (crc)
        *crc = sum.value();
    if (size)
        *size = total;
    return true;
}

} // namespace rtl
