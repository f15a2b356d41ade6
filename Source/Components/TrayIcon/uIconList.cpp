#include "uIconList.h"

#include <QtCore/QBuffer>
#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <stdexcept>

namespace {

QByteArray iconFileBytes(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.last();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(size).toImage().save(&buffer, "ICO");
    return bytes;
}

qint32 readInt(QIODevice &stream)
{
    char raw[4];
    if (stream.read(raw, 4) != 4)
        throw std::runtime_error("TIconList.LoadFromStream: the stream ends inside a number");
    return qFromLittleEndian<qint32>(raw);
}

void writeInt(QIODevice &stream, qint32 value)
{
    char raw[4];
    qToLittleEndian<qint32>(value, raw);
    stream.write(raw, 4);
}

} // namespace

void TIconList::Changed()
{
    if (m_updateCount == 0 && OnChange)
        OnChange(nullptr);
}

void TIconList::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0)
        Changed();
}

void TIconList::Put(int index, const QIcon &icon)
{
    if (index == GetCount())
        m_icons.append(QIcon());
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("TIconList.Put: list index out of bounds");
    m_icons[index] = icon;
    Changed();
}

int TIconList::Add(const QIcon &icon)
{
    m_icons.append(icon);
    Changed();
    return GetCount() - 1;
}

void TIconList::Insert(int index, const QIcon &icon)
{
    m_icons.insert(qBound(0, index, GetCount()), icon);
    Changed();
}

void TIconList::InsertNil(int index)
{
    m_icons.insert(qBound(0, index, GetCount()), std::nullopt);
    Changed();
}

void TIconList::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("TIconList.Delete: list index out of bounds");
    m_icons.removeAt(index);
    Changed();
}

void TIconList::Clear()
{
    BeginUpdate();
    for (int i = GetCount() - 1; i >= 0; --i)
        Delete(i);
    EndUpdate();
}

void TIconList::Exchange(int index1, int index2)
{
    m_icons.swapItemsAt(index1, index2);
    Changed();
}

void TIconList::Move(int curIndex, int newIndex)
{
    m_icons.move(curIndex, newIndex);
    Changed();
}

int TIconList::IndexOf(const QIcon &icon) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_icons.at(i) && m_icons.at(i)->cacheKey() == icon.cacheKey())
            return i;
    }
    return -1;
}

void TIconList::Assign(const TIconList *source)
{
    BeginUpdate();
    m_icons.clear();
    if (source)
        m_icons = source->m_icons;
    Changed();
    EndUpdate();
}

void TIconList::Assign(const QIcon &icon)
{
    BeginUpdate();
    m_icons = {icon};
    EndUpdate();
}

void TIconList::Assign(const QList<QPixmap> &images)
{
    BeginUpdate();
    m_icons.clear();
    for (const QPixmap &image : images)
        m_icons.append(QIcon(image));
    EndUpdate();
}

void TIconList::LoadFromStream(QIODevice &stream)
{
    BeginUpdate();
    try {
        readEntries(stream);
    } catch (...) {
        EndUpdate(); // the update opened here must not stay open
        throw;
    }
    EndUpdate();
}

void TIconList::readEntries(QIODevice &stream)
{
    m_icons.clear();
    const qint32 count = readInt(stream);
    for (qint32 i = 0; i < count; ++i) {
        const qint32 size = readInt(stream);
        if (size <= 0) {
            m_icons.append(std::nullopt);
            continue;
        }
        const QByteArray bytes = stream.read(size);
        if (bytes.size() != size)
            throw std::runtime_error("TIconList.LoadFromStream: the stream ends inside an icon");
        QImage image;
        image.loadFromData(bytes, "ICO");
        m_icons.append(QIcon(QPixmap::fromImage(image)));
    }
    Changed();
}

void TIconList::SaveToStream(QIODevice &stream) const
{
    writeInt(stream, GetCount());
    for (const std::optional<QIcon> &icon : m_icons) {
        if (!icon || icon->isNull()) {
            writeInt(stream, 0);
            continue;
        }
        const QByteArray bytes = iconFileBytes(*icon);
        writeInt(stream, qint32(bytes.size()));
        stream.write(bytes);
    }
}
