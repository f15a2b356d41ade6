// File and folder names of uComFunctions. The path separator is "/"; the rules that
// keep a leading drive ("C:\") keep the first three characters as they were.

#include "uComFunctions.h"

#include "commatext.h"
#include "dialogs.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

constexpr int MaxFullName = 218;
constexpr QChar Separator = u'/';

// The characters a folder name may not hold; the path separator is not among them.
bool isBadFolderChar(QChar c)
{
    static const QString bad = QStringLiteral("\"*\\:<>?|");
    return bad.contains(c);
}

bool isBadDirectoryChar(QChar c)
{
    static const QString bad = QStringLiteral("\"*/:<>?\\|");
    return bad.contains(c);
}

bool isBadFileChar(QChar c)
{
    static const QString bad = QStringLiteral("\r \"*/:<>?\\|");
    return bad.contains(c);
}

QString folderPart(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(Separator) + 1);
}

QString namePart(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(Separator) + 1);
}

// The extension with its dot, as the class library splits names ("" when none).
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

QStringList sortedEntries(const QString &dir, QDir::Filters filters, const QStringList &masks = {})
{
    QDir folder(dir);
    folder.setSorting(QDir::Name);
    return folder.entryList(masks, filters | QDir::NoDotAndDotDot);
}

bool removeAll(const QStringList &files, bool toTrash)
{
    bool ok = true;
    for (const QString &file : files) {
        QFile entry(file);
        ok = (toTrash ? entry.moveToTrash() : entry.remove()) && ok;
    }
    return ok;
}

bool confirmed(bool confirm, const QStringList &files, const QString &title)
{
    if (!confirm)
        return true;
    return ConfirmDlg(files.join(QLatin1Char('\n')), title);
}

} // namespace

QString ApplDir()
{
    return RemoveLastSlash(win::programFolder());
}

QString getDir_(const QString &fileName)
{
    return folderPart(fileName);
}

QString AddLastSlash(const QString &path)
{
    return path.endsWith(Separator) ? path : path + Separator;
}

QString RemoveLastSlash(const QString &path)
{
    return path.endsWith(Separator) ? path.chopped(1) : path;
}

QString FormHelpFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    return AddLastSlash(win::programFolder()) + QStringLiteral("help/") + namePart(fileName);
}

bool IsDebugging()
{
    return QFileInfo::exists(QDir(win::programFolder()).filePath(QStringLiteral("Debug.ini")));
}

QString CorrectDirectoryName(const QString &name, bool keepDrive)
{
    QString result = name;
    for (qsizetype i = keepDrive ? 3 : 0; i < result.size(); ++i) {
        if (isBadDirectoryChar(result[i]))
            result[i] = u'_';
    }
    return result;
}

QString CorrectDirName(const QString &name)
{
    QString result = name;
    for (qsizetype i = 3; i < result.size(); ++i) {
        if (isBadFolderChar(result[i]))
            result[i] = u'_';
    }
    return result;
}

QString ClearFileName(const QString &fileName)
{
    QString name = namePart(fileName);
    for (QChar &c : name) {
        if (isBadFileChar(c))
            c = u'_';
    }
    return folderPart(fileName) + name;
}

void CheckCharInFolderName(QChar &c)
{
    if (isBadFolderChar(c))
        c = QChar(0);
}

QString ReplaceSymbol(QString &s)
{
    static const QString kept = QStringLiteral(" (),-_№");
    QString result;
    result.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'[')
            result += u'(';
        else if (u == u']')
            result += u')';
        else if (kept.contains(c) || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z')
                 || (u >= u'a' && u <= u'z') || (u >= u'А' && u <= u'я'))
            result += c;
    }
    s = result;
    return result;
}

void CropFileName(QString &fileName)
{
    QString path = folderPart(fileName);
    const QString name = namePart(fileName);
    const QString ext = extensionOf(name);
    const QString base = name.left(name.size() - ext.size());
    if (path.size() < MaxFullName - 1 - ext.size()) {
        fileName = path + base.left(MaxFullName - path.size() - ext.size()) + ext;
    } else if (base.size() + ext.size() > MaxFullName - 3) {
        fileName = QString(Separator) + base.left(MaxFullName - 3 - ext.size()) + ext;
    } else {
        while (fileName.size() > MaxFullName && path.size() > 1) {
            path = folderPart(path.chopped(1));
            fileName = path + base + ext;
        }
    }
}

QString GetFileName1(QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const QString ext = extensionOf(namePart(fileName));
    const QString base = fileName.left(fileName.size() - ext.size());
    for (int n = 0;; ++n) {
        const QString candidate = base + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString ShortToLongFileName(const QString &name)
{
    // Linux keeps no short names: an existing entry is its own long name.
    return QFileInfo::exists(name) ? name : QString();
}

QString ShortToLongPath(const QString &path)
{
    return path;
}

QString DivideClientDir(const QString &clientName, bool divide, TBGLType kind)
{
    QString folder = GetBGLAutoSaveFolder(kind);
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || trimmed == QString(Separator) || trimmed.size() < 3)
        folder = AddLastSlash(QDir::homePath());
    if (divide) {
        QString name = clientName;
        folder += ClearFileName(ReplaceSymbol(name)) + Separator;
    }
    folder = CorrectDirName(folder);
    QDir().mkpath(folder);
    return folder;
}

QString StrListToSDF(const QStringList &list)
{
    return rtl::listToCommaText(list);
}

QStringList SDFToStrList(const QString &s)
{
    return rtl::commaTextToList(s);
}

void DeleteFiles(const QStringList *files)
{
    Assert(files != nullptr, QStringLiteral("pFiles=nil"));
    removeAll(*files, false);
}

void DeleteFiles(const QString &commaText)
{
    removeAll(rtl::commaTextToList(commaText), false);
}

bool RecyCler(const QStringList &files, bool confirm, bool, const QString &title)
{
    return confirmed(confirm, files, title) && removeAll(files, true);
}

bool RecyCler(const QString &commaText, bool confirm, bool simpleProgress, const QString &title)
{
    return RecyCler(rtl::commaTextToList(commaText), confirm, simpleProgress, title);
}

bool RecyClerNoUndo(const QStringList &files, bool confirm, bool, const QString &title)
{
    return confirmed(confirm, files, title) && removeAll(files, false);
}

bool RecyClerNoUndo(const QString &commaText, bool confirm, bool simpleProgress, const QString &title)
{
    return RecyClerNoUndo(rtl::commaTextToList(commaText), confirm, simpleProgress, title);
}

void FileListOfDir(const QString &dir, const QString &masks, QStringList &list)
{
    list.clear();
    const QString folder = AddLastSlash(dir);
    for (const QString &mask : rtl::commaTextToList(masks)) {
        for (const QString &name : sortedEntries(folder, QDir::Files | QDir::Hidden | QDir::System, {mask}))
            list << folder + name;
    }
}

void SubDirListOfDir(const QString &dir, QStringList &list)
{
    list.clear();
    const QString folder = AddLastSlash(dir);
    for (const QString &name : sortedEntries(folder, QDir::Dirs | QDir::Hidden))
        list << folder + name;
}

void SubSubDirListOfDir(const QString &dir, QStringList &list)
{
    list.clear();
    QStringList direct;
    SubDirListOfDir(dir, direct);
    for (const QString &sub : direct) {
        list << sub;
        QStringList below;
        SubSubDirListOfDir(sub, below);
        list << below;
    }
}

void FileListOfSubSubDir(const QString &dir, const QString &masks, QStringList &list)
{
    FileListOfDir(dir, masks, list);
    QStringList folders;
    SubSubDirListOfDir(dir, folders);
    for (const QString &folder : folders) {
        QStringList files;
        FileListOfDir(folder, masks, files);
        list << files;
    }
}

bool DirIsEmpty(const QString &dir)
{
    return sortedEntries(dir, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty();
}

bool SubSubDirIsEmpty(const QString &dir)
{
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return !it.hasNext();
}
