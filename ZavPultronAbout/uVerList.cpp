/*
 * Loads binary version records into TVerItem objects and shows them in a tree. A constructor of
 * TVerList lists the files and reads each one; the 64-byte layout is first widened, so a single
 * decoder handles both sizes. FillListView stores a record index in each row, and the selection
 * handler uses it to find the record again. That handler captures the list itself, so the
 * connection has to end with the list.
 */
#include "uVerList.h"

#include "datetime.h"
#include "inifile.h"
#include "systemfolders.h"
#include "textcodec.h"
#include "uComLanguages.h"

#include <QtCore/QDir>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <cstring>

namespace {

// Both layouts start with a 51-byte name. The long one has four 32-bit version numbers from offset
// 52 and the date at 72; the short one has four version bytes from 51 and the date at 56.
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

// Does no bounds check: the caller must pass a record that holds four bytes from offset on.
qint32 int32At(const QByteArray &data, int offset)
{
    return qFromLittleEndian<qint32>(data.constData() + offset);
}

double doubleAt(const QByteArray &data, int offset)
{
    // The bits are put in host byte order as an integer and then copied, which avoids reading a
    // double through a misaligned pointer.
    const quint64 bits = qFromLittleEndian<quint64>(data.constData() + offset);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The older 64-byte layout widened to the 80-byte one.
QByteArray widened(const QByteArray &shortRecord)
{
    // Zero filling ends a shorter name and clears the bytes that the short layout has no value
    // for.
    QByteArray record(LongRecord, '\0');
    const int nameLength = int(qstrnlen(shortRecord.constData(), NameField));
    std::memcpy(record.data(), shortRecord.constData(), size_t(nameLength));
    // The cast to quint8 keeps a byte of 200 from becoming -56. For i = 2, the byte at 53 goes to
    // offset 60 as a 32-bit number.
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(quint8(shortRecord.at(51 + i)), record.data() + 52 + 4 * i);
    std::memcpy(record.data() + 72, shortRecord.constData() + 56, 8);
    return record;
}

} // namespace

TVerItem::TVerItem(const QString &FileName)
{
    // The message is passed as a function, so it is built and translated only when the size is
    // wrong.
    read(FileName, [&] { return notVersionFileText(FileName); });
}

TVerItem::TVerItem(const QString &FileName, bool OwnMessages, const QString &OwnNotVersionText)
    : OwnMessages(OwnMessages)
{
    read(FileName, [&] {
        const QString text = OwnMessages ? OwnNotVersionText : translated(QStringLiteral("Не является файлом версии!"));
        return u'"' + FileName + QStringLiteral("\" ") + text;
    });
}

void TVerItem::read(const QString &FileName, const std::function<QString()> &sizeError)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EVerListError(QStringLiteral("TVerItem.Create: cannot open \"%1\": %2").arg(FileName, file.errorString()));
    QByteArray data = file.readAll();
    // The length is the only test of the format; the contents of a file with 80 or 64 bytes are
    // not checked further.
    if (data.size() != LongRecord && data.size() != ShortRecord)
        throw EVerListError(sizeError());
    if (data.size() == ShortRecord)
        data = widened(data);
    // A name may fill all 51 bytes without a terminator, so the search for its end is limited to
    // the field.
    Name = rtl::fromCp1251(QByteArray(data.constData(), int(qstrnlen(data.constData(), NameField))));
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        Version[i] = int32At(data, 52 + 4 * i);
        parts.append(QString::number(Version[i]));
    }
    VersionText = parts.join(u'.');
    // The date is a count of days with the time as its fraction: 2.25 means two days and six hours
    // after the starting day.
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

// Only this constructor fills the folder members and looks for a title file. m_aboutBuild must be
// set before read, which chooses the TVerItem constructor by it.
TVerList::TVerList(bool OwnMessages, int LangId, const QString &OwnNotVersionText)
    : OwnMessages(OwnMessages), LangId(LangId), m_ownNotVersionText(OwnNotVersionText), m_aboutBuild(true)
{
    ProgramFolder = QDir::cleanPath(win::programFolder());
    DataFolder = QDir(ProgramFolder).filePath(QStringLiteral("Data"));
    FindTitleFile();
    read(DataFolder);
}

TVerList::~TVerList()
{
    // The tree may outlive the list, and its handler would then use a destroyed object.
    QObject::disconnect(m_selectConnection);
}

void TVerList::FindTitleFile()
{
    const QDir folder(ProgramFolder);
    for (const QString &name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System,
                                                QDir::Name | QDir::IgnoreCase)) {
        const QString candidate = folder.filePath(name);
        // The first match in name order wins. A file without the number reads as 0 and so matches
        // only a LangId of 0; with no match TitleFile stays empty.
        if (rtl::IniFile(candidate).readInteger(QStringLiteral("TITLE"), QStringLiteral("LangId"), 0) == LangId) {
            TitleFile = candidate;
            return;
        }
    }
}

QString TVerList::GetTitle(const QString &Name) const
{
    if (TitleFile.isEmpty())
        return Name;
    const rtl::IniFile ini(TitleFile);
    // The file is opened anew for each title, so its language is checked again before its titles
    // are used.
    if (ini.readInteger(QStringLiteral("TITLE"), QStringLiteral("LangId"), 0) != LangId)
        return Name;
    return ini.readString(QStringLiteral("ABOUTBOX"), Name, Name);
}

void TVerList::FillListView(QTreeWidget *ListView, QLabel *LinkLabel, QLineEdit *FolderEdit)
{
    m_linkLabel = LinkLabel;
    m_folderEdit = FolderEdit;
    // A second call would otherwise leave the earlier handler connected as well.
    QObject::disconnect(m_selectConnection);
    m_selectConnection = QObject::connect(ListView, &QTreeWidget::currentItemChanged, ListView,
                                          [this](QTreeWidgetItem *current, QTreeWidgetItem *) { ListView1SelectItem(current); });
    for (const auto &item : m_items) {
        QString caption = translated(item->Name);
        // An unchanged caption means that the translation gave nothing new, so the title file is
        // asked next.
        if (caption == item->Name)
            caption = GetTitle(item->Name);
        auto *row = new QTreeWidgetItem(ListView, {caption, item->VersionText, item->DateText});
        // Each column holds its texts as its title stands: the version and date centred.
        for (int column = 0; column < row->columnCount(); ++column)
            row->setTextAlignment(column, ListView->headerItem()->textAlignment(column));
        // The new row is already counted, so the third row stores 2. This equals the record index
        // only if the tree was empty at the start.
        row->setData(0, Qt::UserRole, int(ListView->topLevelItemCount() - 1));
    }
    // Comes after the connection and the stored indexes, so that making the first row current
    // already fills the two controls.
    if (ListView->topLevelItemCount() > 0)
        ListView->setCurrentItem(ListView->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void TVerList::ListView1SelectItem(QTreeWidgetItem *item)
{
    // The tree reports a null current item when it loses its last row.
    if (m_items.empty() || !item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= Count())
        return;
    if (m_linkLabel)
        m_linkLabel->setText(m_items[size_t(index)]->UpdateLink);
    if (m_folderEdit)
        m_folderEdit->setText(m_items[size_t(index)]->LocalUpdateFolder);
}

// The records in the reverse order of their names, as the system's own file system listed
// them by name: the same list on every machine, whatever order the folder keeps.
QStringList TVerList::ListFiles(const QString &DataFolder)
{
    QStringList files;
    const QDir folder(DataFolder);
    // Prepending turns a.ver, b.ver, c.ver into c.ver, b.ver, a.ver, so Items(0) is the record of
    // c.ver.
    for (const QString &name : folder.entryList({QStringLiteral("*.ver")}, QDir::Files | QDir::Hidden | QDir::System,
                                                QDir::Name | QDir::IgnoreCase))
        files.prepend(folder.filePath(name));
    return files;
}

void TVerList::read(const QString &DataFolder)
{
    // An exception from one record leaves the loop and the constructor, so no partly filled list
    // reaches the caller.
    for (const QString &file : ListFiles(DataFolder)) {
        if (m_aboutBuild)
            m_items.push_back(std::make_unique<TVerItem>(file, OwnMessages, m_ownNotVersionText));
        else
            m_items.push_back(std::make_unique<TVerItem>(file));
    }
}

// Names, Versions and Dates walk the records in the same order, so entry n of each belongs to the
// same product. The title file is not consulted here.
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
