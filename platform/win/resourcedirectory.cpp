#include "resourcedirectory.h"

#include "bytereader_p.h"

#include <QtCore/QCoreApplication>

namespace win {

namespace {

constexpr quint32 HighBit = 0x80000000u;
constexpr quint64 DirectoryHeaderSize = 16;
constexpr quint64 EntrySize = 8;
constexpr quint64 DataEntrySize = 16;

struct Entry
{
    ResourceId id;
    quint32 target = 0;  // offset of a subdirectory (isDirectory) or of a data entry
    bool isDirectory = false;
};

} // namespace

bool ResourceId::matches(const ResourceId &other) const
{
    if (isName() != other.isName())
        return false;
    return isName() ? name.compare(other.name, Qt::CaseInsensitive) == 0 : number == other.number;
}

QString ResourceId::toString() const
{
    return isName() ? name : QString::number(number);
}

class ResourceDirectoryPrivate
{
public:
    QByteArray section;
    quint64 virtualAddress = 0;
    QString error;
    bool valid = false;

    QList<Entry> entries(quint32 directoryOffset) const;
    bool findEntry(quint32 directoryOffset, const ResourceId &id, Entry &found) const;
    bool subdirectory(const ResourceId &type, const ResourceId &name, quint32 &offset) const;
    QByteArray dataOf(quint32 dataEntryOffset) const;
};

// The entries of one directory: named entries first, then numbered ones. Entries that
// point outside the section are dropped.
QList<Entry> ResourceDirectoryPrivate::entries(quint32 directoryOffset) const
{
    const ByteReader r(section);
    QList<Entry> out;
    quint16 named = 0, numbered = 0;
    if (!r.read(directoryOffset + 12, named) || !r.read(directoryOffset + 14, numbered))
        return out;
    const quint64 count = quint64(named) + numbered;
    const quint64 first = directoryOffset + DirectoryHeaderSize;
    if (!r.contains(first, count * EntrySize))
        return out;
    for (quint64 i = 0; i < count; ++i) {
        const quint32 nameField = r.value<quint32>(first + i * EntrySize);
        const quint32 dataField = r.value<quint32>(first + i * EntrySize + 4);
        Entry e;
        if (nameField & HighBit) {
            const quint32 at = nameField & ~HighBit;
            quint16 length = 0;
            bool ok = r.read(at, length);
            e.id.name = ok ? r.utf16(quint64(at) + 2, length, &ok) : QString();
            if (!ok || e.id.name.isEmpty())
                continue;
        } else {
            e.id.number = quint16(nameField);
        }
        e.isDirectory = (dataField & HighBit) != 0;
        e.target = dataField & ~HighBit;
        if (!r.contains(e.target, e.isDirectory ? DirectoryHeaderSize : DataEntrySize))
            continue;
        out.append(e);
    }
    return out;
}

bool ResourceDirectoryPrivate::findEntry(quint32 directoryOffset, const ResourceId &id, Entry &found) const
{
    for (const Entry &e : entries(directoryOffset)) {
        if (e.id.matches(id)) {
            found = e;
            return true;
        }
    }
    return false;
}

bool ResourceDirectoryPrivate::subdirectory(const ResourceId &type, const ResourceId &name, quint32 &offset) const
{
    Entry typeEntry, nameEntry;
    // The levels are fixed, so a directory that points back at itself cannot loop.
    if (!valid || !findEntry(0, type, typeEntry) || !typeEntry.isDirectory)
        return false;
    if (!findEntry(typeEntry.target, name, nameEntry) || !nameEntry.isDirectory)
        return false;
    offset = nameEntry.target;
    return true;
}

QByteArray ResourceDirectoryPrivate::dataOf(quint32 dataEntryOffset) const
{
    const ByteReader r(section);
    quint32 address = 0, size = 0;
    if (!r.read(dataEntryOffset, address) || !r.read(dataEntryOffset + 4, size) || address < virtualAddress)
        return {};
    return r.bytes(address - virtualAddress, size);
}

ResourceDirectory::ResourceDirectory() : d(std::make_unique<ResourceDirectoryPrivate>())
{
    d->error = QCoreApplication::translate("win::ResourceDirectory", "no resource section");
}

ResourceDirectory::ResourceDirectory(const QByteArray &section, quint64 virtualAddress)
    : d(std::make_unique<ResourceDirectoryPrivate>())
{
    d->section = section;
    d->virtualAddress = virtualAddress;
    const ByteReader r(section);
    d->valid = r.contains(0, DirectoryHeaderSize);
    if (!d->valid)
        d->error = QCoreApplication::translate("win::ResourceDirectory", "the resource directory is truncated");
}

ResourceDirectory::~ResourceDirectory() = default;

ResourceDirectory::ResourceDirectory(const ResourceDirectory &other)
    : d(std::make_unique<ResourceDirectoryPrivate>(*other.d))
{
}

ResourceDirectory &ResourceDirectory::operator=(const ResourceDirectory &other)
{
    *d = *other.d;
    return *this;
}

bool ResourceDirectory::isValid() const
{
    return d->valid;
}

QString ResourceDirectory::errorString() const
{
    return d->error;
}

QList<ResourceId> ResourceDirectory::types() const
{
    QList<ResourceId> out;
    if (!d->valid)
        return out;
    for (const Entry &e : d->entries(0)) {
        if (e.isDirectory)
            out.append(e.id);
    }
    return out;
}

QList<ResourceId> ResourceDirectory::names(const ResourceId &type) const
{
    QList<ResourceId> out;
    Entry typeEntry;
    if (!d->valid || !d->findEntry(0, type, typeEntry) || !typeEntry.isDirectory)
        return out;
    for (const Entry &e : d->entries(typeEntry.target)) {
        if (e.isDirectory)
            out.append(e.id);
    }
    return out;
}

QList<quint16> ResourceDirectory::languages(const ResourceId &type, const ResourceId &name) const
{
    QList<quint16> out;
    quint32 offset = 0;
    if (!d->subdirectory(type, name, offset))
        return out;
    for (const Entry &e : d->entries(offset)) {
        if (!e.isDirectory && !e.id.isName())
            out.append(e.id.number);
    }
    return out;
}

bool ResourceDirectory::contains(const ResourceId &type, const ResourceId &name) const
{
    return !languages(type, name).isEmpty();
}

QByteArray ResourceDirectory::data(const ResourceId &type, const ResourceId &name, int language) const
{
    quint32 offset = 0;
    if (!d->subdirectory(type, name, offset))
        return {};
    for (const Entry &e : d->entries(offset)) {
        if (e.isDirectory || e.id.isName())
            continue;
        if (language < 0 || e.id.number == language)
            return d->dataOf(e.target);
    }
    return {};
}

} // namespace win
