#include "uPE32Image.h"

#include "resourcesection.h"
#include "uResourceItem.h"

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

TResourceList *TExeImage::Resources()
{
    if (!m_resources)
        m_resources = std::make_unique<TResourceList>(this, TResourceKey{}, 0);
    return m_resources.get();
}

void TExeImage::readElf()
{
    win::ResourceSection section;
    if (!section.load(m_fileName))
        throw EExeError(QStringLiteral("No resources in this file."));
    m_directory = win::ResourceDirectory(section.data(), section.virtualAddress());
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
        m_directory = win::ResourceDirectory(
            QByteArray(reinterpret_cast<const char *>(data + rawPointer), int(length)), virtualAddress);
        return;
    }
    throw EExeError(QStringLiteral("No resources in this file."));
}

double SizeDistance(int Width, int Height, int EntryWidth, int EntryHeight)
{
    return (std::abs(EntryWidth - Width) + std::abs(EntryHeight - Height) + std::abs(EntryWidth - EntryHeight)) / 3.0;
}

QIcon IconFromResources(TResourceList &Resources, const QString &IconName, int Width, int Height)
{
    TResourceItem *groups = Resources.Find(QStringLiteral("Icon"));
    TResourceItem *group = groups ? groups->List()->Find(IconName) : nullptr;
    if (!group)
        return QIcon();
    double best = 2147483647.0;
    QIcon result;
    TResourceList *images = group->List();
    for (int i = 0; i < images->Count(); ++i) {
        TResourceItem *image = images->Items(i);
        QImage picture;
        try {
            image->AssignTo(picture);
        } catch (const EExeError &e) {
            qWarning("IconFromResources: %s: %s", qPrintable(IconName), e.what());
            continue;
        }
        const QSize size = image->ImageSize();
        const double d = SizeDistance(Width, Height, size.width(), size.height());
        if (d < best) {
            best = d;
            result = QIcon(QPixmap::fromImage(picture));
        }
    }
    return result;
}

QIcon IconFromModule(const QString &FileName, const QString &IconName, int Width, int Height)
{
    TExeImage image(FileName);
    return IconFromResources(*image.Resources(), IconName, Width, Height);
}
