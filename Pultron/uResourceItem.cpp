/*
 * Presents the resources of a module image as a tree built on demand, and turns single resources
 * into pictures, text lines or files. A list fills itself at the first Count() by creating the
 * items of the next level, and an item makes its child list at the first List(). The type number
 * found at the first level is passed down as the list type and selects the class of the items
 * below it. Icon and cursor groups leave this path: their child list holds images instead of
 * languages. Items keep only a key and read their data from the image at each call, so the image
 * must outlive the tree.
 */
#include "uResourceItem.h"

#include "uPE32Image.h"
#include "uResourceTypes.h"

#include <QtCore/QBuffer>
#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

namespace {

// Indexed by type number from 0 to 16, so the "Unknown" entries must stay to keep the others in
// place.
const char *const TypeNames[] = {"Unknown0",     "CursorEntry", "Bitmap", "IconEntry", "Menu",      "Dialog",
                                 "String",       "FontDir",     "Font",   "Accelerators", "RCData", "MessageTable",
                                 "Cursor",       "Unknown13",   "Icon",   "Unknown15", "Version"};

// Reads without a bounds check, as u32 does; callers test the range with inside() first.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool inside(qsizetype at, qsizetype length, const QByteArray &b)
{
    // The length is compared with what remains after the start, so no sum can overflow. With 19
    // bytes, a start of 6 and a length of 14, 14 exceeds the remaining 13 and the answer is false.
    return at >= 0 && length >= 0 && at <= b.size() && length <= b.size() - at;
}

int typeNumber(const win::ResourceId &type)
{
    // A type known by name gives -1, which equals no standard type number.
    return type.isName() ? -1 : type.number;
}

// One entry of an icon or cursor group directory.
struct TGroupEntry
{
    int Width = 0;
    int Height = 0;
    int Colors = 0;
    int Planes = 0;
    int BitCount = 0;
    quint16 Id = 0;
};

QList<TGroupEntry> groupEntries(const QByteArray &group)
{
    QList<TGroupEntry> entries;
    if (!inside(0, 6, group))
        return entries;
    // A 6-byte header holds the count at offset 4, and entries of 14 bytes follow. The loop trusts
    // the data size over the count: if 5 entries are announced in 40 bytes, those at 6 and 20 are
    // read, and the one at 34 would end at 48, so it stops with two.
    const int count = u16(group, 4);
    for (int i = 0; i < count && inside(6 + 14LL * i, 14, group); ++i) {
        const qsizetype e = 6 + 14LL * i;
        // The image size stored at offset 8 is left out, because iconFile writes the size of the
        // data it really gets.
        entries.append({uchar(group.at(e)), uchar(group.at(e + 1)), uchar(group.at(e + 2)), u16(group, e + 4),
                        u16(group, e + 6), u16(group, e + 12)});
    }
    return entries;
}

// One image with its group entry as a one-entry .ico file.
QByteArray iconFile(const TGroupEntry &entry, const QByteArray &image)
{
    // A 6-byte file header and one 16-byte entry. The entry is two bytes longer than in a group
    // because it ends in a 4-byte file offset where the group has a 2-byte id. Fields not set
    // below stay zero.
    QByteArray ico(6 + 16, '\0');
    auto *p = reinterpret_cast<uchar *>(ico.data());
    qToLittleEndian<quint16>(1, p + 2);
    qToLittleEndian<quint16>(1, p + 4);
    p[6] = uchar(entry.Width);
    p[7] = uchar(entry.Height);
    p[8] = uchar(entry.Colors);
    qToLittleEndian<quint16>(quint16(entry.Planes), p + 10);
    qToLittleEndian<quint16>(quint16(entry.BitCount), p + 12);
    qToLittleEndian<quint32>(quint32(image.size()), p + 14);
    // The image follows directly, at 6 + 16 = 22.
    qToLittleEndian<quint32>(22, p + 18);
    return ico + image;
}

QString countedUtf16(const QByteArray &b, qsizetype &at)
{
    if (!inside(at, 2, b))
        return QString();
    // The count is in characters, not bytes: a count of 3 at offset 10 means text from 12 to 17,
    // and the position ends at 18.
    const qsizetype length = u16(b, at);
    at += 2;
    if (!inside(at, length * 2, b)) {
        // A string that runs past the data moves the position to the end, so the caller's loop
        // stops instead of reading the rest out of step.
        at = b.size();
        return QString();
    }
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(u16(b, at + 2 * i));
    at += length * 2;
    return text;
}

QString zeroTerminatedUtf16(const QByteArray &b, qsizetype &at)
{
    QString text;
    // Missing the closing zero is no error: the text read up to the end of the data is returned.
    // Otherwise the position ends behind the zero.
    while (inside(at, 2, b)) {
        const quint16 c = u16(b, at);
        at += 2;
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

// One image of a group. Its key is at level 2, which the base class treats as a list, so IsList is
// overridden to make it a leaf; Size() then gives the real byte count.
class TIconResEntry : public TResourceItem
{
public:
    TIconResEntry(TExeImage *Image, const TResourceKey &Key, const TGroupEntry &Entry)
        : TResourceItem(Image, Key), m_entry(Entry)
    {
    }
    QString Name() const override
    {
        return QString::asprintf("%d X %d %d Colors", m_entry.Width, m_entry.Height, m_entry.Colors);
    }
    bool IsList() const override { return false; }
    QSize ImageSize() const override { return QSize(m_entry.Width, m_entry.Height); }
    void SaveToStream(QIODevice &Stream) const override { Stream.write(iconFile(m_entry, ImageData())); }
    void AssignTo(QImage &Picture) const override
    {
        // The picture reader expects a whole .ico file, so the bare image gets its header back
        // first.
        if (!Picture.loadFromData(iconFile(m_entry, ImageData()), "ICO"))
            throw EExeError(QStringLiteral("Cannot read the icon image \"%1\"").arg(Name()));
    }

protected:
    // Saving and decoding both take the image from here, so a subclass changes the two together.
    virtual QByteArray ImageData() const { return Data(); }
    TGroupEntry m_entry;
};

// A cursor image starts with its hot spot; the picture is the image after it.
class TCursorResEntry : public TIconResEntry
{
public:
    using TIconResEntry::TIconResEntry;
    QString Name() const override
    {
        return QString::asprintf("%d X %d %d Bit(s)", m_entry.Width, m_entry.Width, m_entry.BitCount);
    }

protected:
    // The hot spot is two 2-byte coordinates, hence 4 bytes. Data() and Size() still include them.
    QByteArray ImageData() const override { return Data().mid(4); }
};

// The images of a group directory, found among the images of the file by their id.
class TGroupList : public TResourceList
{
public:
    TGroupList(TExeImage *Image, const TResourceKey &Key, const QByteArray &Group, bool Cursors)
        : TResourceList(Image, Key, Cursors ? 12 : 14), m_group(Group), m_cursors(Cursors)
    {
    }

protected:
    void Fill() override
    {
        const win::ResourceId imageType(quint16(m_cursors ? win::ResourceType::Cursor : win::ResourceType::Icon));
        for (const TGroupEntry &entry : groupEntries(m_group)) {
            // An entry whose image is absent from the file is left out, so the list may be shorter
            // than the group's own count.
            if (!m_image->Directory().contains(imageType, win::ResourceId(entry.Id)))
                continue;
            // Language -1 because the group names an image by id only; Data() asks for its first
            // language.
            const TResourceKey key{2, imageType, win::ResourceId(entry.Id), -1};
            if (m_cursors)
                Append(std::make_unique<TCursorResEntry>(m_image, key, entry));
            else
                Append(std::make_unique<TIconResEntry>(m_image, key, entry));
        }
    }

private:
    // Held by the list because Fill runs only when the items are first asked for, not at
    // construction.
    QByteArray m_group;
    bool m_cursors;
};

class TIconResource : public TResourceItem
{
public:
    using TResourceItem::TResourceItem;
    bool IsList() const override { return true; }

protected:
    virtual bool Cursors() const { return false; }
    std::unique_ptr<TResourceList> CreateList() override
    {
        // The group directory is read from the first language of the name, and the images come
        // directly below it without a language level.
        return std::make_unique<TGroupList>(m_image, m_key, Data(), Cursors());
    }
};

class TCursorResource : public TIconResource
{
public:
    using TIconResource::TIconResource;

protected:
    bool Cursors() const override { return true; }
};

// Used for the name as well as for each of its languages. Both can be saved or shown: at the name,
// the data is that of the first language.
class TBitMapResource : public TResourceItem
{
public:
    using TResourceItem::TResourceItem;
    void SaveToStream(QIODevice &Stream) const override { Stream.write(BitmapFile()); }
    void AssignTo(QImage &Picture) const override
    {
        if (!Picture.loadFromData(BitmapFile(), "BMP"))
            throw EExeError(QStringLiteral("Cannot read the bitmap \"%1\"").arg(Name()));
    }

private:
    // Palette size by bits per pixel; other depths are taken to have no palette.
    static int colorsOf(int bitCount) { return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0; }

    // The 14-byte file header in front of the resource data.
    QByteArray BitmapFile() const
    {
        // A bitmap resource lacks the file header, which has to say where the pixels start, so
        // that offset is worked out here. Data too short for either info header leaves it at 0.
        const QByteArray data = Data();
        quint32 offset = 0;
        if (inside(0, 40, data) && u32(data, 0) >= 40) {
            const quint32 used = u32(data, 32);
            // 54 is 14 + 40, the two headers, and each colour takes 4 bytes. A used count of 0
            // means the full palette: at 8 bits, 256 * 4 + 54 = 1078; with 16 colours used, 16 * 4
            // + 54 = 118.
            offset = (used ? used : quint32(colorsOf(u16(data, 14)))) * 4 + 54;
            // Bit-field masks follow a 40-byte header; the pixels start after them.
            if (u32(data, 0) == 40 && u32(data, 16) == 3)
                offset += 12;
        } else if (inside(0, 12, data)) {
            // The old 12-byte info header has colours of 3 bytes and no used count: at 4 bits, 16
            // * 3 + 14 + 12 = 74.
            offset = quint32(colorsOf(u16(data, 10))) * 3 + 26;
        }
        QByteArray header(14, '\0');
        auto *p = reinterpret_cast<uchar *>(header.data());
        p[0] = 'B';
        p[1] = 'M';
        qToLittleEndian<quint32>(quint32(data.size() + 14), p + 2);
        qToLittleEndian<quint32>(offset, p + 10);
        return header + data;
    }
};

// A block of sixteen counted strings; block n holds the strings 16n - 16 to 16n - 1.
class TStringResource : public TResourceItem
{
public:
    using TResourceItem::TResourceItem;
    void AssignTo(QStringList &Lines) const override
    {
        const QByteArray data = Data();
        // Block 7 starts at 7 * 16 - 16 = 96. Empty strings give no line but still count, so the
        // fourth string is 99 even when the three before it are empty.
        const int first = m_key.Name.number * 16 - 16;
        qsizetype at = 0;
        for (int i = 0; i < 16 && at < data.size(); ++i) {
            const QString text = countedUtf16(data, at);
            if (!text.isEmpty())
                Lines.append(QStringLiteral("%1,  \"%2\"").arg(first + i).arg(text));
        }
    }
};

// A menu template as a menu script, two blanks of indent per open pop-up.
class TMenuResource : public TResourceItem
{
public:
    using TResourceItem::TResourceItem;
    void AssignTo(QStringList &Lines) const override
    {
        constexpr quint16 Popup = 0x10;
        constexpr quint16 End = 0x80;
        const QByteArray data = Data();
        // One entry per open pop-up: whether that pop-up was the last item of its parent.
        QList<bool> open;
        // Skips the 4-byte header of the template.
        qsizetype at = 4;
        while (inside(at, 2, data)) {
            const quint16 flags = u16(data, at);
            at += 2;
            quint16 id = 0;
            // Only plain items store an id; a pop-up goes straight on to its text. Reading an id
            // for both would put all later items out of step.
            if (!(flags & Popup)) {
                if (!inside(at, 2, data))
                    break;
                id = u16(data, at);
                at += 2;
            }
            const QString text = zeroTerminatedUtf16(data, at);
            const QString indent(open.size() * 2, u' ');
            if (flags & Popup) {
                Lines.append(indent + QStringLiteral("POPUP \"%1\"").arg(text));
                // The end flag of a pop-up is kept until its own items are done, because they
                // follow it before its parent can close.
                open.append(flags & End);
                continue;
            }
            // An item without text is shown as a separator, and its id is dropped.
            Lines.append(indent + (text.isEmpty() ? QStringLiteral("MENUITEM SEPARATOR")
                                                  : QStringLiteral("MENUITEM \"%1\",  %2").arg(text).arg(id)));
            // The last item closes its pop-up, and each pop-up that was itself a last item.
            for (bool last = flags & End; last && !open.isEmpty();) {
                last = open.takeLast();
                Lines.append(QString(open.size() * 2, u' ') + QStringLiteral("ENDPOPUP"));
            }
        }
    }
};

} // namespace

TResourceList::TResourceList(TExeImage *Image, const TResourceKey &Key, int ListType)
    : m_image(Image), m_key(Key), m_listType(ListType)
{
}

TResourceList::~TResourceList() = default;

int TResourceList::Count()
{
    if (!m_filled) {
        // Set before filling, so Fill runs once even if it throws; the list then keeps the items
        // added so far.
        m_filled = true;
        Fill();
    }
    return int(m_items.size());
}

TResourceItem *TResourceList::Items(int Index)
{
    // Count() fills the list before the index is used. An index outside the list gives null, and
    // the item returned stays owned by the list.
    return Index >= 0 && Index < Count() ? m_items.at(size_t(Index)).get() : nullptr;
}

TResourceItem *TResourceList::Find(const QString &Name)
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(size_t(i))->Name() == Name)
            return m_items.at(size_t(i)).get();
    }
    return nullptr;
}

void TResourceList::Append(std::unique_ptr<TResourceItem> Item)
{
    m_items.push_back(std::move(Item));
}

void TResourceList::Fill()
{
    const win::ResourceDirectory &directory = m_image->Directory();
    // The level of the key is that of the list's owner, and the items created stand one level
    // deeper.
    switch (m_key.Level) {
    case 0:
        // Icon and cursor images are reached through their groups only.
        for (const win::ResourceId &type : directory.types()) {
            const int number = typeNumber(type);
            if (number == win::ResourceType::Icon || number == win::ResourceType::Cursor)
                continue;
            // List type 0 makes every type a plain item; its CreateList then sets the real type
            // for the names below.
            Append(TResourceItem::Create(m_image, {1, type, {}, -1}, 0));
        }
        break;
    case 1:
        for (const win::ResourceId &name : directory.names(m_key.Type))
            Append(TResourceItem::Create(m_image, {2, m_key.Type, name, -1}, m_listType));
        break;
    case 2:
        // Languages keep the list type of their name, so a string block decodes the same way at
        // both levels.
        for (quint16 language : directory.languages(m_key.Type, m_key.Name))
            Append(TResourceItem::Create(m_image, {3, m_key.Type, m_key.Name, language}, m_listType));
        break;
    default:
        break;
    }
}

TResourceItem::TResourceItem(TExeImage *Image, const TResourceKey &Key) : m_image(Image), m_key(Key) {}

TResourceItem::~TResourceItem() = default;

std::unique_ptr<TResourceItem> TResourceItem::Create(TExeImage *Image, const TResourceKey &Key, int ListType)
{
    switch (TResourceType(ListType)) {
    case TResourceType::rtCursorEntry:
        return std::make_unique<TCursorResEntry>(Image, Key, TGroupEntry{});
    case TResourceType::rtBitmap:
        return std::make_unique<TBitMapResource>(Image, Key);
    case TResourceType::rtIconEntry:
        return std::make_unique<TIconResEntry>(Image, Key, TGroupEntry{});
    case TResourceType::rtMenu:
        return std::make_unique<TMenuResource>(Image, Key);
    case TResourceType::rtString:
        return std::make_unique<TStringResource>(Image, Key);
    case TResourceType::rtCursor:
        return std::make_unique<TCursorResource>(Image, Key);
    case TResourceType::rtIcon:
        return std::make_unique<TIconResource>(Image, Key);
    // Types without a class of their own, such as dialogs or versions, give only their raw data.
    default:
        return std::make_unique<TResourceItem>(Image, Key);
    }
}

QString TResourceItem::Name() const
{
    // A language shows as its number. Types with a known number get a word, so type 2 reads
    // "Bitmap" while type 24 reads "24"; below the type level numbers stay numbers.
    if (m_key.Level == 3)
        return QString::number(m_key.Language);
    const win::ResourceId &id = m_key.Level == 1 ? m_key.Type : m_key.Name;
    if (id.isName())
        return id.name;
    if (m_key.Level == 1 && id.number <= 16)
        return QString::fromLatin1(TypeNames[id.number]);
    return QString::number(id.number);
}

bool TResourceItem::IsList() const
{
    return m_key.Level == 1 || m_key.Level == 2;
}

TResourceList *TResourceItem::List()
{
    if (!IsList())
        throw EExeError(QStringLiteral("ResourceItem is not a list"));
    // Built once and owned by the item, so the pointer is valid as long as the item lives.
    if (!m_list)
        m_list = CreateList();
    return m_list.get();
}

std::unique_ptr<TResourceList> TResourceItem::CreateList()
{
    const int number = typeNumber(m_key.Type);
    // Numbers outside 0 to 16 and named types fall back to 0, so everything below them is a plain
    // item.
    const int listType = number >= 0 && number <= 16 ? number : 0;
    return std::make_unique<TResourceList>(m_image, m_key, listType);
}

QByteArray TResourceItem::Data() const
{
    if (m_key.Level < 2)
        return QByteArray();
    // A type item has no data of its own. At the name level -1 stands for no particular language.
    return m_image->Directory().data(m_key.Type, m_key.Name, m_key.Level == 3 ? m_key.Language : -1);
}

int TResourceItem::Size() const
{
    // Lists report 0, although a name item can still return data through Data().
    return IsList() ? 0 : int(Data().size());
}

void TResourceItem::SaveToStream(QIODevice &Stream) const
{
    Stream.write(Data());
}

void TResourceItem::AssignTo(QImage &) const
{
    throw EExeError(QStringLiteral("Cannot assign the resource \"%1\" to a picture").arg(Name()));
}

void TResourceItem::AssignTo(QStringList &) const
{
    throw EExeError(QStringLiteral("Cannot assign the resource \"%1\" to a text list").arg(Name()));
}
