#include "uFileVersion.h"

#include "dialogs.h"
#include "uPultronFunctions.h"
#include "versioninfo.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

#include <stdexcept>

namespace {

const QString VersionTable = QStringLiteral("041904E3");

QString dateText(const QDateTime &time)
{
    QChar separator = u':';
    for (const QChar c : QLocale().timeFormat(QLocale::ShortFormat)) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yy hh'") + separator + QStringLiteral("'mm"));
}

} // namespace

const TFileVersionColumn TFileVersionMgr::Columns[ColumnCount] = {
    {"Модуль", "FileName", 100, 25},
    {"Версия", "ProductVersion", 46, 10},
    {"Проект", "ProductName", 100, 20},
    {"Описание", "FileDescription", 170, 60},
    {"Размер", "FileSize", 54, 10},
    {"Время создания", "CreateDate", 110, 20},
    {"Последнее изменение", "LastChange", 110, 20},
};

TFileVersion::TFileVersion(const QString &Path)
    : Path(Path)
{
    try {
        FormVersionData();
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(), TranslateHostText(QStringLiteral("Извещение")),
               win::MessageBoxFlag::IconError | win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal);
    }
}

QString TFileVersion::Value(const QString &Key) const
{
    for (const QString &line : Data)
        if (line.section(u'=', 0, 0) == Key)
            return line.section(u'=', 1);
    return QString();
}

void TFileVersion::FormVersionData()
{
    Data.append(QStringLiteral("FileName=") + QFileInfo(Path).fileName());
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QFileInfo info(Path);
    Size = quint32(quint64(file.size()) & 0xFFFFFFFFu);
    // Not every file system keeps a creation time; the status change time stands in.
    Created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    Changed = info.lastModified();
    file.close();
    Data.append(QStringLiteral("FileSize=") + (Size == 0 ? QString() : QLocale().toString(qulonglong(Size))));
    Data.append(QStringLiteral("CreateDate= ") + dateText(Created));
    Data.append(QStringLiteral("LastChange= ") + dateText(Changed));
    ReadVersionBlock();
}

void TFileVersion::ReadVersionBlock()
{
    const win::VersionInfo version = win::fileVersionInfo(Path);
    if (version.isEmpty()) {
        for (const char *key : {"FileDescription", "ProductVersion", "ProductName"})
            Data.append(QString::fromLatin1(key) + u'=');
        return;
    }
    auto value = [&](const char *key) { return version.value(VersionTable, QString::fromLatin1(key)).value_or(QString()); };
    Data.append(QStringLiteral("FileDescription=") + TranslateHostText(value("FileDescription")));
    Data.append(QStringLiteral("ProductVersion=") + value("ProductVersion"));
    Data.append(QStringLiteral("ProductName=") + TranslateHostText(value("ProductName")));
    BuildFlag = 3;
    if (version.value(VersionTable, QStringLiteral("SpecialBuild")))
        BuildFlag = 1;
    if (version.value(VersionTable, QStringLiteral("PrivateBuild")))
        BuildFlag = 2;
}

void TFileVersionMgr::Load()
{
    Items.clear();
    for (const QString &path : Files)
        Items.push_back(std::make_unique<TFileVersion>(path));
}
