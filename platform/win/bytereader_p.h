#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstring>
#include <type_traits>

namespace win {

// Bounds-checked reads of little- or big-endian integers from a byte buffer. Every read
// says whether it fit, so callers of hostile data never step outside the buffer.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &data, bool littleEndian = true)
        : m_data(data), m_littleEndian(littleEndian)
    {
    }

    qint64 size() const { return m_data.size(); }
    bool contains(quint64 offset, quint64 length) const
    {
        const auto total = quint64(m_data.size());
        return offset <= total && length <= total - offset;
    }

    template<typename T>
    bool read(quint64 offset, T &out) const
    {
        static_assert(std::is_unsigned_v<T>);
        if (!contains(offset, sizeof(T)))
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(m_data.constData() + offset);
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            const size_t shift = m_littleEndian ? i : sizeof(T) - 1 - i;
            value |= T(p[i]) << (8 * shift);
        }
        out = value;
        return true;
    }

    template<typename T>
    T value(quint64 offset, T fallback = 0) const
    {
        T out = fallback;
        return read(offset, out) ? out : fallback;
    }

    QByteArray bytes(quint64 offset, quint64 length) const
    {
        return contains(offset, length) ? m_data.mid(qsizetype(offset), qsizetype(length)) : QByteArray();
    }

    // UTF-16 text of count units; empty and ok = false when it does not fit.
    QString utf16(quint64 offset, quint64 count, bool *ok = nullptr) const
    {
        const bool fits = count <= quint64(m_data.size()) / 2 && contains(offset, count * 2);
        if (ok)
            *ok = fits;
        if (!fits)
            return {};
        QString out;
        out.reserve(qsizetype(count));
        for (quint64 i = 0; i < count; ++i)
            out.append(QChar(value<quint16>(offset + 2 * i)));
        return out;
    }

    // Zero-terminated UTF-16 text at offset, not beyond end; *next receives the offset
    // after the terminator (or end when there is none).
    QString utf16z(quint64 offset, quint64 end, quint64 *next) const
    {
        QString out;
        quint64 pos = offset;
        quint16 unit = 0;
        while (pos + 2 <= end && read(pos, unit)) {
            pos += 2;
            if (unit == 0)
                break;
            out.append(QChar(unit));
        }
        if (next)
            *next = pos;
        return out;
    }

private:
    const QByteArray &m_data;
    bool m_littleEndian;
};

inline quint64 align4(quint64 offset)
{
    return (offset + 3) & ~quint64(3);
}

} // namespace win
