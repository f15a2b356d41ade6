#include "inifile.h"

#include "delphiformat.h"
#include "textcodec.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>

#include <cerrno>
#include <functional>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// What identifies one state of the file on disk. A save replaces the file by a
// rename, so the inode changes on every write by any writer.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const struct stat &st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    return stamp;
}

FileStamp stampOf(const QString &fileName)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return FileStamp();
    return stampOf(st);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// An open descriptor, closed (and so unlocked) with the object.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Processes (and threads, each with an IniFile of its own) that share an ini file
// take turns on the lock of its folder: exclusive around a read-modify-write, shared
// around a read. Locking the folder rather than the file survives the file being
// replaced by a rename, needs no lock file, and works where the folder is read-only.
// The kernel drops the lock of a process that dies.
class FolderLock
{
public:
    enum class Mode { Shared, Exclusive };

    FolderLock(const QString &fileName, Mode mode)
        : m_folder(::open(QFile::encodeName(QFileInfo(fileName).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_folder.fd() < 0) {
            m_error = errno;
            return;
        }
        int rc;
        do
            rc = ::flock(m_folder.fd(), mode == Mode::Exclusive ? LOCK_EX : LOCK_SH);
        while (rc != 0 && errno == EINTR);
        if (rc != 0)
            m_error = errno;
    }

    bool isLocked() const { return m_error == 0; }
    int error() const { return m_error; }

private:
    Descriptor m_folder;
    int m_error = 0;
};

// Replaces the file's bytes in place, for a folder where no new file can be made.
// The space is reserved before the first byte changes, so a full disk leaves the
// old text whole rather than a torn file.
bool rewriteInPlace(const QString &fileName, const QByteArray &bytes, QString *why)
{
    const Descriptor file(::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC));
    if (file.fd() < 0) {
        *why = systemError(errno);
        return false;
    }
    if (!bytes.isEmpty()) {
        const int rc = ::posix_fallocate(file.fd(), 0, bytes.size());
        if (rc != 0) {
            *why = systemError(rc);
            return false;
        }
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(file.fd(), bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = systemError(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    if (::ftruncate(file.fd(), bytes.size()) != 0 || ::fsync(file.fd()) != 0) {
        *why = systemError(errno);
        return false;
    }
    return true;
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// "[Name]" with blanks allowed around the name and the brackets.
std::optional<QString> sectionOfLine(QStringView line)
{
    QStringView text = trimBlanks(line);
    if (!text.startsWith(u'['))
        return std::nullopt;
    qsizetype close = text.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimBlanks(text.mid(1, close - 1)).toString();
}

struct KeyLine
{
    QString key;
    QString value;
};

// "key=value"; a line starting with ';' is a comment, a line without '=' is ignored.
std::optional<KeyLine> keyOfLine(QStringView line)
{
    QStringView text = trimBlanks(line);
    if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'['))
        return std::nullopt;
    qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return std::nullopt;
    QStringView key = trimBlanks(text.left(eq));
    if (key.isEmpty())
        return std::nullopt;
    return KeyLine{key.toString(), trimBlanks(text.mid(eq + 1)).toString()};
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

class IniFilePrivate
{
public:
    struct Section
    {
        qsizetype header = -1;
        qsizetype end = -1; // one past the section's last line
    };

    explicit IniFilePrivate(const QString &name) : fileName(name) {}

    void refresh() const;
    void reread() const;
    bool modify(const std::function<bool()> &edit);
    bool save();
    bool fail(const QString &what) const;
    std::optional<Section> findSection(QStringView name) const;
    qsizetype findKey(const Section &section, QStringView key) const;
    std::optional<QString> rawValue(QStringView section, QStringView key) const;
    QStringList keysOf(QStringView section) const;
    bool checkWritable(const QString &section, const QString *key, const QString *value) const;
    bool setValue(const QString &section, const QString &key, const QString &value);

    QString fileName;
    mutable QMutex mutex;
    mutable QStringList lines;
    mutable bool bom = false;
    mutable bool readFailed = false;
    mutable std::optional<FileStamp> stamp;
    mutable QString error;
};

// Other objects and processes may write the same file: read it again whenever
// it is no longer the state read last.
void IniFilePrivate::refresh() const
{
    if (stamp && *stamp == stampOf(fileName))
        return;
    const FolderLock lock(fileName, FolderLock::Mode::Shared);
    reread();
}

// Reads the file as it is now; the caller holds the folder's lock.
void IniFilePrivate::reread() const
{
    lines.clear();
    bom = false;
    readFailed = false;
    error.clear();
    stamp = FileStamp();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return;
        readFailed = true;
        stamp.reset();
        fail(QCoreApplication::translate("rtl::IniFile", "Cannot read the file: %1").arg(file.errorString()));
        return;
    }
    struct stat st = {};
    if (::fstat(file.handle(), &st) == 0)
        stamp = stampOf(st);
    else
        stamp.reset();
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith(utf8Bom)) {
        bom = true;
        text = QString::fromUtf8(bytes.mid(utf8Bom.size()));
    } else {
        text = fromCp1251(bytes);
    }
    lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
}

// A read-modify-write under the folder's exclusive lock, on the text as it is on disk
// now: a change made meanwhile by another process is kept, not overwritten by what
// this object read before. The edit says whether it changed anything; it may run twice
// (once more on the text read under the lock).
bool IniFilePrivate::modify(const std::function<bool()> &edit)
{
    // A missing folder holds no file: it is made only for a change that writes one.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        reread();
        if (!edit()) {
            error.clear();
            return true;
        }
        if (!QDir().mkpath(folder))
            return fail(QCoreApplication::translate("rtl::IniFile", "Cannot create the folder %1")
                            .arg(QDir::toNativeSeparators(folder)));
    }
    const FolderLock lock(fileName, FolderLock::Mode::Exclusive);
    if (!lock.isLocked())
        qWarning("rtl::IniFile: %s: cannot lock the folder (%s); writing without the lock",
                 qPrintable(QDir::toNativeSeparators(fileName)), qPrintable(systemError(lock.error())));
    reread();
    if (readFailed)
        return false; // a file we could not read must not be replaced by what little we know of it
    if (!edit()) {
        error.clear();
        return true;
    }
    return save();
}

bool IniFilePrivate::fail(const QString &what) const
{
    error = QStringLiteral("rtl::IniFile: %1: %2").arg(QDir::toNativeSeparators(fileName), what);
    return false;
}

bool IniFilePrivate::save()
{
    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QStringLiteral("\r\n");
    QByteArray bytes = bom ? utf8Bom + text.toUtf8() : toCp1251(text);

    // Written to a new file and renamed over the old one, so a crash or a full disk
    // leaves either the old file or the new one, never half of it.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        if (file.write(bytes) != bytes.size() || !file.commit()) {
            stamp.reset();
            return fail(QCoreApplication::translate("rtl::IniFile", "Cannot write the file: %1").arg(file.errorString()));
        }
    } else {
        // No new file can be made beside it (a read-only folder): an existing file that
        // is writable itself is changed in place.
        QString why = file.errorString();
        if (!QFileInfo::exists(fileName) || !rewriteInPlace(fileName, bytes, &why)) {
            stamp.reset();
            return fail(QCoreApplication::translate("rtl::IniFile", "Cannot write the file: %1").arg(why));
        }
    }
    stamp = stampOf(fileName);
    error.clear();
    return true;
}

std::optional<IniFilePrivate::Section> IniFilePrivate::findSection(QStringView name) const
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        std::optional<QString> header = sectionOfLine(lines[i]);
        if (!header || !sameName(*header, trimBlanks(name)))
            continue;
        Section section{i, lines.size()};
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            if (sectionOfLine(lines[j])) {
                section.end = j;
                break;
            }
        }
        return section;
    }
    return std::nullopt;
}

qsizetype IniFilePrivate::findKey(const Section &section, QStringView key) const
{
    for (qsizetype i = section.header + 1; i < section.end; ++i) {
        std::optional<KeyLine> line = keyOfLine(lines[i]);
        if (line && sameName(line->key, trimBlanks(key)))
            return i;
    }
    return -1;
}

std::optional<QString> IniFilePrivate::rawValue(QStringView sectionName, QStringView key) const
{
    refresh();
    std::optional<Section> section = findSection(sectionName);
    if (!section)
        return std::nullopt;
    qsizetype index = findKey(*section, key);
    if (index < 0)
        return std::nullopt;
    return keyOfLine(lines[index])->value;
}

QStringList IniFilePrivate::keysOf(QStringView sectionName) const
{
    refresh();
    QStringList keys;
    std::optional<Section> section = findSection(sectionName);
    if (!section)
        return keys;
    for (qsizetype i = section->header + 1; i < section->end; ++i) {
        std::optional<KeyLine> line = keyOfLine(lines[i]);
        if (line && !keys.contains(line->key, Qt::CaseInsensitive))
            keys.append(line->key);
    }
    return keys;
}

// A name or value that would change the file's structure is refused: written
// raw, it would split into lines that read back as other keys or sections.
bool IniFilePrivate::checkWritable(const QString &section, const QString *key, const QString *value) const
{
    if (trimBlanks(section).isEmpty() || hasLineBreak(section) || section.contains(u']'))
        return fail(QCoreApplication::translate("rtl::IniFile", "Invalid section name \"%1\"").arg(section));
    QStringView keyName = key ? trimBlanks(*key) : QStringView();
    if (key && (keyName.isEmpty() || hasLineBreak(keyName) || keyName.contains(u'=') || keyName.startsWith(u'[')
                || keyName.startsWith(u';')))
        return fail(QCoreApplication::translate("rtl::IniFile", "Invalid key name \"%1\" in section [%2]")
                        .arg(*key, section));
    if (value && hasLineBreak(*value))
        return fail(QCoreApplication::translate("rtl::IniFile", "The value of %1 in section [%2] holds a line break")
                        .arg(*key, section));
    return true;
}

// Names are written without the blanks around them, as they are read.
bool IniFilePrivate::setValue(const QString &sectionName, const QString &keyName, const QString &value)
{
    if (!checkWritable(sectionName, &keyName, &value))
        return false;
    const QString key = trimBlanks(keyName).toString();
    return modify([&] {
        std::optional<Section> section = findSection(sectionName);
        if (!section) {
            if (!lines.isEmpty() && !trimBlanks(lines.last()).isEmpty())
                lines.append(QString());
            lines.append(u'[' + trimBlanks(sectionName).toString() + u']');
            lines.append(key + u'=' + value);
            return true;
        }
        qsizetype index = findKey(*section, key);
        if (index >= 0) {
            std::optional<KeyLine> line = keyOfLine(lines[index]);
            if (line->value == value && stamp && stamp->exists)
                return false;
            lines[index] = line->key + u'=' + value;
            return true;
        }
        // After the section's last non-blank line, so a blank line before the next section stays there.
        qsizetype at = section->header + 1;
        for (qsizetype i = section->header + 1; i < section->end; ++i) {
            if (!trimBlanks(lines[i]).isEmpty())
                at = i + 1;
        }
        lines.insert(at, key + u'=' + value);
        return true;
    });
}

IniFile::IniFile(const QString &fileName) : d(std::make_unique<IniFilePrivate>(fileName)) {}

IniFile::~IniFile() = default;

QString IniFile::fileName() const
{
    return d->fileName;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QMutexLocker lock(&d->mutex);
    std::optional<QString> value = d->rawValue(section, key);
    return value ? unquoted(*value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    QString text = readString(section, key, QString());
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        return strToIntDef(QString(u'$' + text.mid(2)), defaultValue);
    return strToIntDef(text, defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Files written on a machine whose decimal separator is a comma hold "1,5":
// both separators are read.
double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    QString text = readString(section, key, QString());
    bool ok = false;
    double value = strToFloat(text, &ok, u'.');
    if (!ok)
        value = strToFloat(text, &ok, u',');
    return ok ? value : defaultValue;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QMutexLocker lock(&d->mutex);
    return d->setValue(section, key, value);
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    return writeString(section, key, floatToStr(value));
}

QStringList IniFile::readSection(const QString &section) const
{
    QMutexLocker lock(&d->mutex);
    return d->keysOf(section);
}

QStringList IniFile::readSections() const
{
    QMutexLocker lock(&d->mutex);
    d->refresh();
    QStringList sections;
    for (const QString &line : std::as_const(d->lines)) {
        std::optional<QString> name = sectionOfLine(line);
        if (name && !sections.contains(*name, Qt::CaseInsensitive))
            sections.append(*name);
    }
    return sections;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QMutexLocker lock(&d->mutex);
    QStringList values;
    const QStringList keys = d->keysOf(section);
    for (const QString &key : keys)
        values.append(key + u'=' + unquoted(d->rawValue(section, key).value_or(QString())));
    return values;
}

bool IniFile::eraseSection(const QString &section)
{
    QMutexLocker lock(&d->mutex);
    if (!d->checkWritable(section, nullptr, nullptr))
        return false;
    return d->modify([&] {
        bool changed = false;
        while (std::optional<IniFilePrivate::Section> found = d->findSection(section)) {
            d->lines.remove(found->header, found->end - found->header);
            changed = true;
        }
        return changed;
    });
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&d->mutex);
    if (!d->checkWritable(section, &key, nullptr))
        return false;
    return d->modify([&] {
        std::optional<IniFilePrivate::Section> found = d->findSection(section);
        bool changed = false;
        while (found) {
            qsizetype index = d->findKey(*found, key);
            if (index < 0)
                break;
            d->lines.removeAt(index);
            --found->end;
            changed = true;
        }
        return changed;
    });
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->rawValue(section, key).has_value();
}

// A section counts as present when it holds at least one key, as the system's
// ini code has always seen it: an empty "[Name]" line alone does not count.
bool IniFile::sectionExists(const QString &section) const
{
    QMutexLocker lock(&d->mutex);
    return !d->keysOf(section).isEmpty();
}

bool IniFile::hasError() const
{
    QMutexLocker lock(&d->mutex);
    return !d->error.isEmpty();
}

QString IniFile::errorString() const
{
    QMutexLocker lock(&d->mutex);
    return d->error;
}

} // namespace rtl
