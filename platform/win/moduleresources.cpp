#include "moduleresources.h"

#include "bytereader_p.h"
#include "resourcesection.h"


namespace win {

namespace {

constexpr quint64 GroupHeaderSize = 6;
constexpr quint64 GroupEntrySize = 14;
constexpr quint64 IcoEntrySize = 16;
constexpr quint32 BitFields = 3;
constexpr quint32 AlphaBitFields = 6;

void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The offset of the pixels in a bitmap file: file header, information header, colour
// masks and palette.
quint32 pixelOffset(const ByteReader &r)
{
    const quint32 headerSize = r.value<quint32>(0);
    if (headerSize == 12) {
        const quint16 bits = r.value<quint16>(10);
        const quint32 colors = bits <= 8 ? (1u << bits) : 0;
        return 14 + 12 + colors * 3;
    }
    const quint16 bits = r.value<quint16>(14);
    const quint32 compression = r.value<quint32>(16);
    const quint32 used = r.value<quint32>(32);
    const quint32 colors = used ? used : (bits <= 8 ? (1u << bits) : 0);
    quint32 masks = 0;
    if (headerSize == 40 && compression == BitFields)
        masks = 12;
    else if (headerSize == 40 && compression == AlphaBitFields)
        masks = 16;
    return 14 + headerSize + masks + colors * 4;
}

} // namespace

class ModuleResourcesPrivate
{
public:
    ResourceDirectory directory;
    QString error;
    bool valid = false;
};

ModuleResources::ModuleResources() : d(std::make_unique<ModuleResourcesPrivate>()) {}

ModuleResources::~ModuleResources() = default;

bool ModuleResources::open(const QString &fileName)
{
    *d = ModuleResourcesPrivate();
    const ResourceSection section = ResourceSection::fromFile(fileName);
    if (!section.isValid()) {
        d->error = section.errorString();
        return false;
    }
    d->directory = ResourceDirectory(section.data(), section.virtualAddress());
    d->valid = d->directory.isValid();
    if (!d->valid)
        d->error = fileName + QStringLiteral(": ") + d->directory.errorString();
    return d->valid;
}

bool ModuleResources::isValid() const
{
    return d->valid;
}

QString ModuleResources::errorString() const
{
    return d->error;
}

const ResourceDirectory &ModuleResources::directory() const
{
    return d->directory;
}

QList<ResourceId> ModuleResources::iconGroups() const
{
    return d->directory.names(ResourceType::GroupIcon);
}

QList<IconGroupEntry> ModuleResources::iconGroup(const ResourceId &name) const
{
    QList<IconGroupEntry> out;
    const QByteArray group = d->directory.data(ResourceType::GroupIcon, name);
    const ByteReader r(group);
    quint16 count = 0;
    if (!r.read(4, count) || !r.contains(GroupHeaderSize, quint64(count) * GroupEntrySize))
        return out;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = GroupHeaderSize + i * GroupEntrySize;
        IconGroupEntry e;
        e.width = r.value<quint8>(at);
        e.height = r.value<quint8>(at + 1);
        e.colorCount = r.value<quint8>(at + 2);
        e.planes = r.value<quint16>(at + 4);
        e.bitCount = r.value<quint16>(at + 6);
        e.id = r.value<quint16>(at + 12);
        e.data = d->directory.data(ResourceType::Icon, e.id);
        if (!e.data.isEmpty())
            out.append(e);
    }
    return out;
}

QByteArray ModuleResources::iconFile(const ResourceId &name) const
{
    const QList<IconGroupEntry> images = iconGroup(name);
    if (images.isEmpty())
        return {};
    QByteArray out;
    putLe(out, 0, 2);
    putLe(out, 1, 2);
    putLe(out, quint32(images.size()), 2);
    quint32 offset = quint32(GroupHeaderSize + images.size() * IcoEntrySize);
    for (const IconGroupEntry &e : images) {
        out.append(char(e.width));
        out.append(char(e.height));
        out.append(char(e.colorCount));
        out.append(char(0));
        putLe(out, quint32(e.planes), 2);
        putLe(out, quint32(e.bitCount), 2);
        putLe(out, quint32(e.data.size()), 4);
        putLe(out, offset, 4);
        offset += quint32(e.data.size());
    }
    for (const IconGroupEntry &e : images)
        out += e.data;
    return out;
}

QByteArray ModuleResources::bitmapFile(const ResourceId &name) const
{
    const QByteArray dib = d->directory.data(ResourceType::Bitmap, name);
    const ByteReader r(dib);
    const quint32 headerSize = r.value<quint32>(0);
    if (headerSize < 12 || !r.contains(0, headerSize))
        return {};
    QByteArray out("BM");
    putLe(out, quint32(dib.size() + 14), 4);
    putLe(out, 0, 4);
    putLe(out, pixelOffset(r), 4);
    return out + dib;
}

namespace {

// The strings of a table block: 16 counted texts; false when the block is damaged.
bool blockString(const QByteArray &block, int index, QString &out)
{
    const ByteReader r(block);
    quint64 offset = 0;
    for (int i = 0; i < 16; ++i) {
        quint16 length = 0;
        if (!r.read(offset, length))
            return false;
        if (i == index) {
            bool ok = false;
            out = r.utf16(offset + 2, length, &ok);
            return ok && length > 0;
        }
        offset += 2 + quint64(length) * 2;
    }
    return false;
}

} // namespace

QString ModuleResources::string(quint16 id) const
{
    QString text;
    blockString(d->directory.data(ResourceType::String, quint16(id / 16 + 1)), id % 16, text);
    return text;
}

bool ModuleResources::hasString(quint16 id) const
{
    QString text;
    return blockString(d->directory.data(ResourceType::String, quint16(id / 16 + 1)), id % 16, text);
}

} // namespace win
