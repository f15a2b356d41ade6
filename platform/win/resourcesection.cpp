#include "resourcesection.h"

#include "bytereader_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace win {

namespace {

constexpr quint64 MaxSectionSize = 256 * 1024 * 1024;
constexpr quint32 SectionTypeNoBits = 8;
const QByteArray SectionName(".rsrc");

QString tr(const char *text)
{
    return QCoreApplication::translate("win::ResourceSection", text);
}

struct ElfLayout
{
    bool is64 = false;
    bool littleEndian = true;
    quint64 sectionTable = 0;
    quint64 entrySize = 0;
    quint64 count = 0;
    quint64 namesIndex = 0;
};

struct SectionHeader
{
    quint32 name = 0;
    quint32 type = 0;
    quint64 address = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

// Reads a piece of the file; empty when it lies outside the file.
QByteArray readAt(QFile &file, quint64 offset, quint64 length)
{
    if (offset > quint64(file.size()) || length > quint64(file.size()) - offset || !file.seek(qint64(offset)))
        return {};
    QByteArray out = file.read(qint64(length));
    return quint64(out.size()) == length ? out : QByteArray();
}

SectionHeader parseHeader(const QByteArray &raw, const ElfLayout &layout)
{
    const ByteReader r(raw, layout.littleEndian);
    SectionHeader h;
    h.name = r.value<quint32>(0);
    h.type = r.value<quint32>(4);
    if (layout.is64) {
        h.address = r.value<quint64>(16);
        h.offset = r.value<quint64>(24);
        h.size = r.value<quint64>(32);
        h.link = r.value<quint32>(40);
    } else {
        h.address = r.value<quint32>(12);
        h.offset = r.value<quint32>(16);
        h.size = r.value<quint32>(20);
        h.link = r.value<quint32>(24);
    }
    return h;
}

} // namespace

class ResourceSectionPrivate
{
public:
    QString fileName;
    QString error;
    QByteArray data;
    quint64 virtualAddress = 0;
    bool valid = false;

    bool fail(const QString &why)
    {
        error = tr("Cannot read the resources of \"%1\": %2").arg(fileName, why);
        data.clear();
        valid = false;
        return false;
    }

    bool readLayout(QFile &file, ElfLayout &layout);
    bool readSection(QFile &file, const ElfLayout &layout, quint64 index, SectionHeader &header);
    bool load(QFile &file);
};

bool ResourceSectionPrivate::readLayout(QFile &file, ElfLayout &layout)
{
    const QByteArray ident = readAt(file, 0, qMin<quint64>(64, quint64(file.size())));
    if (ident.size() < 52 || !ident.startsWith("\x7F" "ELF"))
        return fail(tr("not an ELF file"));
    const char elfClass = ident.at(4);
    const char encoding = ident.at(5);
    if ((elfClass != 1 && elfClass != 2) || (encoding != 1 && encoding != 2))
        return fail(tr("unknown ELF class or byte order"));
    layout.is64 = elfClass == 2;
    layout.littleEndian = encoding == 1;
    const ByteReader r(ident, layout.littleEndian);
    if (layout.is64) {
        layout.sectionTable = r.value<quint64>(0x28);
        layout.entrySize = r.value<quint16>(0x3A);
        layout.count = r.value<quint16>(0x3C);
        layout.namesIndex = r.value<quint16>(0x3E);
    } else {
        layout.sectionTable = r.value<quint32>(0x20);
        layout.entrySize = r.value<quint16>(0x2E);
        layout.count = r.value<quint16>(0x30);
        layout.namesIndex = r.value<quint16>(0x32);
    }
    const quint64 minimumEntry = layout.is64 ? 64 : 40;
    if (layout.sectionTable == 0 || layout.entrySize < minimumEntry)
        return fail(tr("the file has no section table"));
    // Large section counts and name indexes live in the first section header.
    if (layout.count == 0 || layout.namesIndex == 0xFFFF) {
        SectionHeader first;
        if (!readSection(file, layout, 0, first))
            return false;
        if (layout.count == 0)
            layout.count = first.size;
        if (layout.namesIndex == 0xFFFF)
            layout.namesIndex = first.link;
    }
    if (layout.count == 0 || layout.count > quint64(file.size()) / layout.entrySize)
        return fail(tr("the section table is damaged"));
    if (layout.sectionTable > quint64(file.size()) - layout.count * layout.entrySize)
        return fail(tr("the section table lies outside the file"));
    return true;
}

bool ResourceSectionPrivate::readSection(QFile &file, const ElfLayout &layout, quint64 index, SectionHeader &header)
{
    const QByteArray raw = readAt(file, layout.sectionTable + index * layout.entrySize, layout.entrySize);
    if (raw.isEmpty())
        return fail(tr("the section table lies outside the file"));
    header = parseHeader(raw, layout);
    return true;
}

bool ResourceSectionPrivate::load(QFile &file)
{
    ElfLayout layout;
    if (!readLayout(file, layout))
        return false;
    SectionHeader names;
    if (layout.namesIndex >= layout.count)
        return fail(tr("the section names are missing"));
    if (!readSection(file, layout, layout.namesIndex, names))
        return false;
    if (names.size > MaxSectionSize)
        return fail(tr("the section names are damaged"));
    const QByteArray nameTable = readAt(file, names.offset, names.size);
    if (nameTable.isEmpty())
        return fail(tr("the section names lie outside the file"));
    for (quint64 i = 0; i < layout.count; ++i) {
        SectionHeader h;
        if (!readSection(file, layout, i, h))
            return false;
        if (h.name >= quint64(nameTable.size()))
            continue;
        const qsizetype end = nameTable.indexOf('\0', h.name);
        if (end < 0 || nameTable.mid(h.name, end - h.name) != SectionName)
            continue;
        if (h.type == SectionTypeNoBits || h.size == 0 || h.size > MaxSectionSize)
            return fail(tr("the \".rsrc\" section is empty or damaged"));
        data = readAt(file, h.offset, h.size);
        if (data.isEmpty())
            return fail(tr("the \".rsrc\" section lies outside the file"));
        virtualAddress = h.address;
        valid = true;
        return true;
    }
    return fail(tr("the file has no \".rsrc\" section"));
}

ResourceSection::ResourceSection() : d(std::make_unique<ResourceSectionPrivate>()) {}

ResourceSection::~ResourceSection() = default;

ResourceSection::ResourceSection(const ResourceSection &other)
    : d(std::make_unique<ResourceSectionPrivate>(*other.d))
{
}

ResourceSection &ResourceSection::operator=(const ResourceSection &other)
{
    *d = *other.d;
    return *this;
}

bool ResourceSection::load(const QString &fileName)
{
    *d = ResourceSectionPrivate();
    d->fileName = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(file.errorString());
    return d->load(file);
}

bool ResourceSection::isValid() const
{
    return d->valid;
}

QByteArray ResourceSection::data() const
{
    return d->data;
}

quint64 ResourceSection::virtualAddress() const
{
    return d->virtualAddress;
}

QString ResourceSection::fileName() const
{
    return d->fileName;
}

QString ResourceSection::errorString() const
{
    return d->error;
}

ResourceSection ResourceSection::fromFile(const QString &fileName)
{
    ResourceSection section;
    section.load(fileName);
    return section;
}

} // namespace win
