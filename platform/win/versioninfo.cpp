#include "versioninfo.h"

#include "bytereader_p.h"
#include "resourcedirectory.h"
#include "resourcesection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>

namespace win {

namespace {

constexpr quint32 FixedSignature = 0xFEEF04BD;
constexpr quint64 FixedInfoSize = 52;
constexpr quint64 BlockHeaderSize = 6;

// One node of the version block: a key, a value and children, each aligned to 4 bytes.
struct Block
{
    QString key;
    quint64 valueOffset = 0;
    quint64 valueLength = 0;  // as stored: bytes for binary values, characters for texts
    quint16 type = 0;
    quint64 childrenOffset = 0;
    quint64 end = 0;
};

bool readBlock(const ByteReader &r, quint64 offset, quint64 limit, Block &block)
{
    quint16 length = 0, valueLength = 0, type = 0;
    if (!r.read(offset, length) || !r.read(offset + 2, valueLength) || !r.read(offset + 4, type))
        return false;
    if (length < BlockHeaderSize || offset + length > limit)
        return false;
    block.end = offset + length;
    quint64 afterKey = 0;
    block.key = r.utf16z(offset + BlockHeaderSize, block.end, &afterKey);
    block.type = type;
    block.valueLength = valueLength;
    block.valueOffset = qMin(align4(afterKey), block.end);
    const quint64 valueBytes = type == 1 ? quint64(valueLength) * 2 : valueLength;
    block.childrenOffset = qMin(align4(block.valueOffset + valueBytes), block.end);
    return true;
}

// Calls visit for each child of the block, stopping at the first damaged one.
template<typename Visit>
void forEachChild(const ByteReader &r, const Block &parent, Visit visit)
{
    quint64 offset = parent.childrenOffset;
    Block child;
    while (offset + BlockHeaderSize <= parent.end && readBlock(r, offset, parent.end, child)) {
        visit(child);
        offset = align4(child.end);
    }
}

QString versionText(quint32 high, quint32 low)
{
    return QStringLiteral("%1.%2.%3.%4").arg(high >> 16).arg(high & 0xFFFF).arg(low >> 16).arg(low & 0xFFFF);
}

} // namespace

class VersionInfoPrivate
{
public:
    bool hasFixed = false;
    quint32 fileMs = 0, fileLs = 0, productMs = 0, productLs = 0, fileFlags = 0;
    QList<QPair<QString, QList<QPair<QString, QString>>>> entries;
    QList<QPair<quint16, quint16>> translations;
    QString error;

    void parse(const QByteArray &data);
    void readFixed(const ByteReader &r, const Block &root);
    void readStrings(const ByteReader &r, const Block &stringFileInfo);
    void readTranslations(const ByteReader &r, const Block &varFileInfo);
    const QList<QPair<QString, QString>> *table(const QString &name) const;
};

void VersionInfoPrivate::parse(const QByteArray &data)
{
    const ByteReader r(data);
    Block root;
    if (!readBlock(r, 0, quint64(data.size()), root) || root.key != QLatin1String("VS_VERSION_INFO")) {
        error = QCoreApplication::translate("win::VersionInfo", "the version block is damaged");
        return;
    }
    readFixed(r, root);
    forEachChild(r, root, [&](const Block &child) {
        if (child.key == QLatin1String("StringFileInfo"))
            readStrings(r, child);
        else if (child.key == QLatin1String("VarFileInfo"))
            readTranslations(r, child);
    });
}

void VersionInfoPrivate::readFixed(const ByteReader &r, const Block &root)
{
    if (root.valueLength < FixedInfoSize || !r.contains(root.valueOffset, FixedInfoSize)
        || root.valueOffset + FixedInfoSize > root.end)
        return;
    if (r.value<quint32>(root.valueOffset) != FixedSignature)
        return;
    hasFixed = true;
    fileMs = r.value<quint32>(root.valueOffset + 8);
    fileLs = r.value<quint32>(root.valueOffset + 12);
    productMs = r.value<quint32>(root.valueOffset + 16);
    productLs = r.value<quint32>(root.valueOffset + 20);
    fileFlags = r.value<quint32>(root.valueOffset + 28) & r.value<quint32>(root.valueOffset + 24);
}

void VersionInfoPrivate::readStrings(const ByteReader &r, const Block &stringFileInfo)
{
    forEachChild(r, stringFileInfo, [&](const Block &table) {
        QList<QPair<QString, QString>> values;
        forEachChild(r, table, [&](const Block &entry) {
            // The stored length is not trusted: the text ends at its terminator or the block.
            const QString text =
                entry.valueLength == 0 ? QString() : r.utf16z(entry.valueOffset, entry.end, nullptr);
            values.append({entry.key, text});
        });
        entries.append({table.key, values});
    });
}

void VersionInfoPrivate::readTranslations(const ByteReader &r, const Block &varFileInfo)
{
    forEachChild(r, varFileInfo, [&](const Block &var) {
        if (var.key != QLatin1String("Translation"))
            return;
        const quint64 end = qMin(var.end, var.valueOffset + var.valueLength);
        for (quint64 at = var.valueOffset; at + 4 <= end; at += 4)
            translations.append({r.value<quint16>(at), r.value<quint16>(at + 2)});
    });
}

const QList<QPair<QString, QString>> *VersionInfoPrivate::table(const QString &name) const
{
    for (const auto &t : entries) {
        if (t.first.compare(name, Qt::CaseInsensitive) == 0)
            return &t.second;
    }
    return nullptr;
}

VersionInfo::VersionInfo() : d(std::make_unique<VersionInfoPrivate>()) {}

VersionInfo::~VersionInfo() = default;

VersionInfo::VersionInfo(const VersionInfo &other) : d(std::make_unique<VersionInfoPrivate>(*other.d)) {}

VersionInfo &VersionInfo::operator=(const VersionInfo &other)
{
    *d = *other.d;
    return *this;
}

VersionInfo VersionInfo::fromResource(const QByteArray &data)
{
    VersionInfo info;
    info.d->parse(data);
    return info;
}

VersionInfo VersionInfo::fromFile(const QString &fileName)
{
    const ResourceSection section = ResourceSection::fromFile(fileName);
    if (!section.isValid()) {
        VersionInfo info;
        info.d->error = section.errorString();
        return info;
    }
    const ResourceDirectory directory(section.data(), section.virtualAddress());
    const QByteArray block = directory.data(ResourceType::Version, 1);
    if (block.isEmpty()) {
        VersionInfo info;
        info.d->error = QCoreApplication::translate("win::VersionInfo", "\"%1\" has no version block").arg(fileName);
        return info;
    }
    VersionInfo info = fromResource(block);
    if (!info.d->error.isEmpty())
        info.d->error = fileName + QStringLiteral(": ") + info.d->error;
    return info;
}

bool VersionInfo::isEmpty() const
{
    return !d->hasFixed && d->entries.isEmpty();
}

QString VersionInfo::errorString() const
{
    return d->error;
}

QString VersionInfo::fileVersion() const
{
    return d->hasFixed ? versionText(d->fileMs, d->fileLs) : QString();
}

QString VersionInfo::productVersion() const
{
    return d->hasFixed ? versionText(d->productMs, d->productLs) : QString();
}

quint32 VersionInfo::fileFlags() const
{
    return d->fileFlags;
}

QStringList VersionInfo::stringTables() const
{
    QStringList names;
    for (const auto &t : d->entries)
        names.append(t.first);
    return names;
}

std::optional<QString> VersionInfo::value(const QString &table, const QString &key) const
{
    const auto *values = d->table(table);
    if (!values)
        return std::nullopt;
    for (const auto &v : *values) {
        if (v.first.compare(key, Qt::CaseInsensitive) == 0)
            return v.second;
    }
    return std::nullopt;
}

std::optional<QString> VersionInfo::query(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts.at(0).compare(QLatin1String("StringFileInfo"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return value(parts.at(1), parts.at(2));
}

QList<QPair<quint16, quint16>> VersionInfo::translations() const
{
    return d->translations;
}

VersionInfo fileVersionInfo(const QString &fileName)
{
    return VersionInfo::fromFile(fileName);
}

} // namespace win
