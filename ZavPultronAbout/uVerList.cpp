#include "uVerList.h"

#include "datetime.h"
#include "systemfolders.h"
#include "textcodec.h"
#include "uComLanguages.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

constexpr int LongRecord = 80;
constexpr int ShortRecord = 64;
constexpr int NameField = 51;

QString translated(const QString &text)
{
    QString source = text;
    return TranslateAplText(source);
}

QString notVersionFileText(const QString &fileName)
{
    return QStringLiteral("TVerItem.Create: ") + translated(QStringLiteral("\"%s\" не является файлом версии")).replace(QStringLiteral("%s"), fileName);
}

qint32 int32At(const QByteArray &data, int offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

double doubleAt(const QByteArray &data, int offset)
{
    const quint64 bits = qFromLittleEndian<quint64>(data.constData() + offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The older 64-byte layout widened to the 80-byte one.
QByteArray widened(const QByteArray &shortRecord)
{
    QByteArray record(LongRecord, '\0');
    const int nameLength = int(qstrnlen(shortRecord.constData(), NameField));
    std::memcpy(record.data(), shortRecord.constData(), size_t(nameLength));
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(quint8(shortRecord.at(51 + i)), record.data() + 52 + 4 * i);
    std::memcpy(record.data() + 72, shortRecord.constData() + 56, 8);
    return record;
}

} // namespace

TVerItem::TVerItem(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EVerListError(QStringLiteral("TVerItem.Create: cannot open \"%1\": %2").arg(FileName, file.errorString()));
    QByteArray data = file.readAll();
    if (data.size() != LongRecord && data.size() != ShortRecord)
        throw EVerListError(notVersionFileText(FileName));
    if (data.size() == ShortRecord)
        data = widened(data);
    Name = rtl::fromCp1251(QByteArray(data.constData(), int(qstrnlen(data.constData(), NameField))));
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        Version[i] = int32At(data, 52 + 4 * i);
        parts.append(QString::number(Version[i]));
    }
    VersionText = parts.join(u'.');
    Date = doubleAt(data, 72);
    DateText = rtl::formatDateTime(u"dd/mm/yy", rtl::fromDelphiDateTime(Date));
}

TVerList::TVerList()
{
    read(QDir(win::programFolder()).filePath(QStringLiteral("Data")));
}

TVerList::TVerList(const QString &DataFolder)
{
    read(DataFolder);
}

QStringList TVerList::ListFiles(const QString &DataFolder)
{
    QStringList files;
    QDirIterator it(DataFolder, {QStringLiteral("*.ver")}, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext())
        files.prepend(it.next());
    return files;
}

void TVerList::read(const QString &DataFolder)
{
    for (const QString &file : ListFiles(DataFolder))
        m_items.push_back(std::make_unique<TVerItem>(file));
}

QString TVerList::Names() const
{
    QString text;
    for (const auto &item : m_items)
        text += translated(item->Name) + QStringLiteral("\r\n");
    return text;
}

QString TVerList::Versions() const
{
    QString text;
    for (const auto &item : m_items)
        text += item->VersionText + QStringLiteral("\r\n");
    return text;
}

QString TVerList::Dates() const
{
    QString text;
    for (const auto &item : m_items)
        text += item->DateText + u'\r';
    return text;
}
