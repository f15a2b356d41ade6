#include "resourcewriter.h"

#include <QtCore/QFile>

#include <algorithm>
#include <map>
#include <vector>

namespace rsrc {

namespace {

constexpr quint16 TypeBitmap = 2;
constexpr quint16 TypeIcon = 3;
constexpr quint16 TypeString = 6;
constexpr quint16 TypeGroupIcon = 14;
constexpr quint16 TypeVersion = 16;
constexpr quint32 HighBit = 0x80000000u;

void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void set32(QByteArray &out, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

void pad(QByteArray &out, int alignment)
{
    while (out.size() % alignment)
        out.append(char(0));
}

quint16 le16(const QByteArray &data, qsizetype at)
{
    return quint16(quint8(data.at(at)) | (quint8(data.at(at + 1)) << 8));
}

quint32 le32(const QByteArray &data, qsizetype at)
{
    return quint32(le16(data, at)) | (quint32(le16(data, at + 2)) << 16);
}

bool readFile(const QString &path, QByteArray &data, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    data = file.readAll();
    return true;
}

// Sort key of a name or number: names first, by upper-case text; then numbers.
struct Key
{
    ResourceName name;

    bool operator<(const Key &other) const
    {
        if (name.isName() != other.name.isName())
            return name.isName();
        if (name.isName())
            return name.name.toUpper() < other.name.name.toUpper();
        return name.number < other.name.number;
    }
};

Key numberKey(quint16 n)
{
    Key k;
    k.name.number = n;
    return k;
}

using LanguageMap = std::map<quint16, QByteArray>;
using NameMap = std::map<Key, LanguageMap>;
using TypeMap = std::map<Key, NameMap>;

bool addIcon(TypeMap &types, const IconResource &icon, quint16 &nextImageId, QString &error)
{
    QByteArray ico;
    if (!readFile(icon.file, ico, error))
        return false;
    const auto bad = [&](const QString &why) {
        error = QStringLiteral("%1: not an icon file: %2").arg(icon.file, why);
        return false;
    };
    if (ico.size() < 6 || le16(ico, 0) != 0 || le16(ico, 2) != 1)
        return bad(QStringLiteral("wrong header"));
    const quint16 count = le16(ico, 4);
    if (count == 0 || ico.size() < 6 + qsizetype(count) * 16)
        return bad(QStringLiteral("no images or a truncated directory"));
    QByteArray group;
    put16(group, 0);
    put16(group, 1);
    put16(group, count);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 16;
        const quint32 size = le32(ico, at + 8);
        const quint32 offset = le32(ico, at + 12);
        if (size == 0 || offset > quint32(ico.size()) || size > quint32(ico.size()) - offset)
            return bad(QStringLiteral("image %1 lies outside the file").arg(i + 1));
        const quint16 id = nextImageId++;
        types[numberKey(TypeIcon)][numberKey(id)][icon.language] = ico.mid(offset, size);
        group.append(ico.mid(at, 12));  // width, height, colours, reserved, planes, bits, size
        put16(group, id);
    }
    types[numberKey(TypeGroupIcon)][Key{icon.name}][icon.language] = group;
    return true;
}

bool addBitmap(TypeMap &types, const BitmapResource &bitmap, QString &error)
{
    QByteArray bmp;
    if (!readFile(bitmap.file, bmp, error))
        return false;
    if (bmp.size() < 14 + 12 || !bmp.startsWith("BM") || le32(bmp, 14) < 12 || le32(bmp, 14) > quint32(bmp.size() - 14)) {
        error = QStringLiteral("%1: not a bitmap file").arg(bitmap.file);
        return false;
    }
    // A bitmap resource is the file without its 14-byte file header.
    types[numberKey(TypeBitmap)][Key{bitmap.name}][bitmap.language] = bmp.mid(14);
    return true;
}

QByteArray utf16z(const QString &text)
{
    QByteArray out;
    for (QChar c : text)
        put16(out, c.unicode());
    put16(out, 0);
    return out;
}

// One node of the version block: header, key, value, then children, 4-byte aligned.
QByteArray versionNode(const QString &key, const QByteArray &value, quint16 valueLength, quint16 type,
                       const QList<QByteArray> &children = {})
{
    QByteArray node;
    put16(node, 0);
    put16(node, valueLength);
    put16(node, type);
    node += utf16z(key);
    pad(node, 4);
    node += value;
    for (const QByteArray &child : children) {
        pad(node, 4);
        node += child;
    }
    node[0] = char(node.size() & 0xFF);
    node[1] = char((node.size() >> 8) & 0xFF);
    return node;
}

QByteArray fixedInfo(const VersionResource &v)
{
    QByteArray f;
    put32(f, 0xFEEF04BD);
    put32(f, 0x00010000);
    put32(f, (quint32(v.fileVersion[0]) << 16) | v.fileVersion[1]);
    put32(f, (quint32(v.fileVersion[2]) << 16) | v.fileVersion[3]);
    put32(f, (quint32(v.productVersion[0]) << 16) | v.productVersion[1]);
    put32(f, (quint32(v.productVersion[2]) << 16) | v.productVersion[3]);
    put32(f, 0x3F);
    put32(f, v.fileFlags);
    put32(f, 0);  // operating system: not one the version API knows
    put32(f, v.fileType);
    put32(f, 0);
    put32(f, 0);
    put32(f, 0);
    return f;
}

} // namespace

QByteArray ResourceWriter::versionBlock(const VersionResource &version)
{
    QList<QByteArray> tables;
    QByteArray translation;
    for (const VersionTable &t : version.tables) {
        QList<QByteArray> strings;
        for (const auto &[name, text] : t.values)
            strings.append(versionNode(name, utf16z(text), quint16(text.size() + 1), 1));
        tables.append(versionNode(t.name, {}, 0, 1, strings));
        put16(translation, t.name.left(4).toUInt(nullptr, 16));
        put16(translation, t.name.mid(4).toUInt(nullptr, 16));
    }
    QList<QByteArray> children;
    if (!tables.isEmpty()) {
        children.append(versionNode(QStringLiteral("StringFileInfo"), {}, 0, 1, tables));
        const QByteArray var = versionNode(QStringLiteral("Translation"), translation, quint16(translation.size()), 0);
        children.append(versionNode(QStringLiteral("VarFileInfo"), {}, 0, 1, {var}));
    }
    return versionNode(QStringLiteral("VS_VERSION_INFO"), fixedInfo(version), 52, 0, children);
}

QByteArray ResourceWriter::stringBlock(const QList<StringResource> &strings, quint16 blockId, quint16 language)
{
    QByteArray block;
    for (int slot = 0; slot < 16; ++slot) {
        const quint32 id = (quint32(blockId) - 1) * 16 + slot;
        const auto it = std::find_if(strings.cbegin(), strings.cend(), [&](const StringResource &s) {
            return s.id == id && s.language == language;
        });
        const QString text = it == strings.cend() ? QString() : it->text;
        put16(block, text.size());
        for (QChar c : text)
            put16(block, c.unicode());
    }
    return block;
}

namespace {

// Lays out the directory: all directory tables first, then the names, the data
// entries and the data, patching offsets once each part's place is known.
class Layout
{
public:
    explicit Layout(const TypeMap &types) : m_types(types) {}
    QByteArray build();

private:
    void directory(qsizetype entries, std::vector<qsizetype> &entryOffsets);
    void nameField(qsizetype at, const Key &key);

    const TypeMap &m_types;
    QByteArray m_out;
    std::vector<std::pair<qsizetype, QString>> m_names;
};

void Layout::directory(qsizetype entries, std::vector<qsizetype> &entryOffsets)
{
    const qsizetype start = m_out.size();
    m_out.append(QByteArray(16 + entries * 8, '\0'));
    entryOffsets.clear();
    for (qsizetype i = 0; i < entries; ++i)
        entryOffsets.push_back(start + 16 + i * 8);
}

void Layout::nameField(qsizetype at, const Key &key)
{
    if (key.name.isName())
        m_names.emplace_back(at, key.name.name);
    else
        set32(m_out, at, key.name.number);
}

QByteArray Layout::build()
{
    // Directory counts of named and numbered entries, written after the tables exist.
    const auto setCounts = [&](qsizetype dirStart, auto begin, auto end) {
        quint16 named = 0, numbered = 0;
        for (auto it = begin; it != end; ++it)
            (it->first.name.isName() ? named : numbered)++;
        m_out[dirStart + 12] = char(named & 0xFF);
        m_out[dirStart + 13] = char(named >> 8);
        m_out[dirStart + 14] = char(numbered & 0xFF);
        m_out[dirStart + 15] = char(numbered >> 8);
    };
    std::vector<qsizetype> typeEntries;
    directory(qsizetype(m_types.size()), typeEntries);
    setCounts(0, m_types.begin(), m_types.end());
    std::vector<std::pair<qsizetype, const LanguageMap *>> languageDirs;
    std::size_t t = 0;
    for (const auto &[typeKey, names] : m_types) {
        const qsizetype nameDir = m_out.size();
        nameField(typeEntries[t], typeKey);
        set32(m_out, typeEntries[t] + 4, HighBit | quint32(nameDir));
        ++t;
        std::vector<qsizetype> nameEntries;
        directory(qsizetype(names.size()), nameEntries);
        setCounts(nameDir, names.begin(), names.end());
        std::size_t n = 0;
        for (const auto &[nameKey, languages] : names) {
            nameField(nameEntries[n], nameKey);
            languageDirs.emplace_back(nameEntries[n], &languages);
            ++n;
        }
    }
    std::vector<std::pair<qsizetype, const QByteArray *>> dataEntries;
    for (const auto &[entryAt, languages] : languageDirs) {
        const qsizetype dir = m_out.size();
        set32(m_out, entryAt + 4, HighBit | quint32(dir));
        std::vector<qsizetype> langEntries;
        directory(qsizetype(languages->size()), langEntries);
        quint16 count = quint16(languages->size());
        m_out[dir + 14] = char(count & 0xFF);
        m_out[dir + 15] = char(count >> 8);
        std::size_t l = 0;
        for (const auto &[language, data] : *languages) {
            set32(m_out, langEntries[l], language);
            dataEntries.emplace_back(langEntries[l], &data);
            ++l;
        }
    }
    for (const auto &[at, name] : m_names) {
        set32(m_out, at, HighBit | quint32(m_out.size()));
        put16(m_out, name.size());
        for (QChar c : name)
            put16(m_out, c.unicode());
    }
    pad(m_out, 4);
    std::vector<qsizetype> dataEntryOffsets;
    for (const auto &[at, data] : dataEntries) {
        set32(m_out, at + 4, quint32(m_out.size()));
        dataEntryOffsets.push_back(m_out.size());
        m_out.append(QByteArray(16, '\0'));
    }
    for (std::size_t i = 0; i < dataEntries.size(); ++i) {
        pad(m_out, 8);
        const QByteArray &data = *dataEntries[i].second;
        set32(m_out, dataEntryOffsets[i], quint32(m_out.size()));
        set32(m_out, dataEntryOffsets[i] + 4, quint32(data.size()));
        m_out += data;
    }
    return m_out;
}

} // namespace

bool ResourceWriter::write(const ResourceDescription &description, QByteArray &section, QString &error)
{
    TypeMap types;
    quint16 nextImageId = 1;
    for (const IconResource &icon : description.icons) {
        if (!addIcon(types, icon, nextImageId, error))
            return false;
    }
    for (const BitmapResource &bitmap : description.bitmaps) {
        if (!addBitmap(types, bitmap, error))
            return false;
    }
    for (const StringResource &s : description.strings) {
        const quint16 block = quint16(s.id / 16 + 1);
        types[numberKey(TypeString)][numberKey(block)][s.language] = stringBlock(description.strings, block, s.language);
    }
    if (description.version.present)
        types[numberKey(TypeVersion)][numberKey(1)][description.version.language] = versionBlock(description.version);
    section = Layout(types).build();
    return true;
}

} // namespace rsrc
