#include "uPE32Image.h"

#include "resourcesection.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstdlib>
#include <cstring>

namespace {

constexpr qint64 DosHeaderSize = 64;
constexpr qint64 NtHeadersSize = 248;
constexpr qint64 SectionHeaderSize = 40;

quint16 u16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar *p) { return qFromLittleEndian<quint32>(p); }

// Is [offset, offset + length) inside a file of the given size?
bool inside(qint64 offset, qint64 length, qint64 size)
{
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

struct GroupEntry
{
    int width = 0;
    int height = 0;
    int colors = 0;
    int planes = 0;
    int bitCount = 0;
    quint16 id = 0;
};

QList<GroupEntry> groupEntries(const QByteArray &group)
{
    QList<GroupEntry> entries;
    if (group.size() < 6)
        return entries;
    const auto *p = reinterpret_cast<const uchar *>(group.constData());
    const int count = u16(p + 4);
    for (int i = 0; i < count && inside(6 + 14LL * i, 14, group.size()); ++i) {
        const uchar *e = p + 6 + 14 * i;
        entries.append({e[0], e[1], e[2], u16(e + 4), u16(e + 6), u16(e + 12)});
    }
    return entries;
}

// One image as a one-entry .ico file, which Qt reads.
QIcon iconOfImage(const GroupEntry &entry, const QByteArray &image)
{
    QByteArray ico(6 + 16, '\0');
    auto *p = reinterpret_cast<uchar *>(ico.data());
    qToLittleEndian<quint16>(1, p + 2);
    qToLittleEndian<quint16>(1, p + 4);
    p[6] = uchar(entry.width);
    p[7] = uchar(entry.height);
    p[8] = uchar(entry.colors);
    qToLittleEndian<quint16>(quint16(entry.planes), p + 10);
    qToLittleEndian<quint16>(quint16(entry.bitCount), p + 12);
    qToLittleEndian<quint32>(quint32(image.size()), p + 14);
    qToLittleEndian<quint32>(22, p + 18);
    ico += image;
    QImage img;
    if (!img.loadFromData(ico, "ICO"))
        return QIcon();
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

TExeImage::TExeImage(const QString &FileName)
    : m_fileName(FileName)
    , m_file(FileName)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw EExeError(QStringLiteral("Couldn't open: ") + FileName);
    const qint64 size = m_file.size();
    const uchar *data = size > 0 ? m_file.map(0, size) : nullptr;
    if (size > 0 && !data)
        throw EExeError(QStringLiteral("MapViewOfFile failed"));
    if (size >= 4 && data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' && data[3] == 'F') {
        readElf();
        return;
    }
    if (size < 2 || data[0] != 'M' || data[1] != 'Z')
        throw EExeError(QStringLiteral("unrecognized file format"));
    readPe(data, size);
}

TExeImage::~TExeImage() = default;

void TExeImage::readElf()
{
    win::ResourceSection section;
    if (!section.load(m_fileName))
        throw EExeError(QStringLiteral("No resources in this file."));
    m_resources = win::ResourceDirectory(section.data(), section.virtualAddress());
}

void TExeImage::readPe(const uchar *data, qint64 size)
{
    if (!inside(0, DosHeaderSize, size))
        throw EExeError(QStringLiteral("Not a PE (WIN32 Executable) file"));
    const qint64 nt = u32(data + 60);
    if (!inside(nt, NtHeadersSize, size) || std::memcmp(data + nt, "PE\0\0", 4) != 0)
        throw EExeError(QStringLiteral("Not a PE (WIN32 Executable) file"));
    const int sections = u16(data + nt + 6);
    const qint64 table = nt + 24 + u16(data + nt + 20);
    for (int i = 0; i < sections; ++i) {
        const qint64 header = table + SectionHeaderSize * i;
        if (!inside(header, SectionHeaderSize, size))
            break;
        const uchar *h = data + header;
        const QByteArray name = QByteArray(reinterpret_cast<const char *>(h), 8).replace('\0', "");
        if (name.compare(".rsrc", Qt::CaseInsensitive) != 0)
            continue;
        const quint32 virtualAddress = u32(h + 12);
        const qint64 rawSize = u32(h + 16);
        const qint64 rawPointer = u32(h + 20);
        if (!inside(rawPointer, 0, size))
            break;
        const qint64 length = qMin(rawSize, size - rawPointer);
        m_resources = win::ResourceDirectory(
            QByteArray(reinterpret_cast<const char *>(data + rawPointer), int(length)), virtualAddress);
        return;
    }
    throw EExeError(QStringLiteral("No resources in this file."));
}

double SizeDistance(int Width, int Height, int EntryWidth, int EntryHeight)
{
    return (std::abs(EntryWidth - Width) + std::abs(EntryHeight - Height) + std::abs(EntryWidth - EntryHeight)) / 3.0;
}

QIcon IconFromResources(const win::ResourceDirectory &Resources, const QString &IconName, int Width, int Height)
{
    for (const win::ResourceId &name : Resources.names(win::ResourceType::GroupIcon)) {
        if (name.toString() != IconName)
            continue;
        double best = 2147483647.0;
        QIcon result;
        for (const GroupEntry &entry : groupEntries(Resources.data(win::ResourceType::GroupIcon, name))) {
            const QByteArray image = Resources.data(win::ResourceType::Icon, win::ResourceId(entry.id));
            if (image.isEmpty())
                continue;
            const QIcon icon = iconOfImage(entry, image);
            const double d = SizeDistance(Width, Height, entry.width, entry.height);
            if (!icon.isNull() && d < best) {
                best = d;
                result = icon;
            }
        }
        return result;
    }
    return QIcon();
}

QIcon IconFromModule(const QString &FileName, const QString &IconName, int Width, int Height)
{
    TExeImage image(FileName);
    return IconFromResources(image.Resources(), IconName, Width, Height);
}
