#include "inifile.h"

#include "delphiformat.h"
#include "textcodec.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>

#include <optional>

#include <sys/stat.h>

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

FileStamp stampOf(const QString &fileName)
{
    struct stat st = {};
    FileStamp stamp;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    return stamp;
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
    bool save();
    bool fail(const QString &what) const;
    std::optional<Section> findSection(QStringView name) const;
    qsizetype findKey(const Section &section, QStringView key) const;
    std::optional<QString> rawValue(QStringView section, QStringView key) const;
    QStringList keysOf(QStringView section) const;
    bool checkWritable(const QString &section, const QString *key, const QString *value);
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
    FileStamp now = stampOf(fileName);
    if (stamp && *stamp == now)
        return;
    lines.clear();
    bom = false;
    readFailed = false;
    error.clear();
    stamp = now;
    if (!now.exists)
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        readFailed = true;
        stamp.reset();
        fail(QCoreApplication::translate("rtl::IniFile", "Cannot read the file: %1").arg(file.errorString()));
        return;
    }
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

    QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QCoreApplication::translate("rtl::IniFile", "Cannot create the folder %1")
                        .arg(QDir::toNativeSeparators(info.absolutePath())));
    // Written to a new file and renamed over the old one, so a crash leaves
    // either the old file or the new one, never half of it.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        stamp.reset();
        return fail(QCoreApplication::translate("rtl::IniFile", "Cannot write the file: %1").arg(file.errorString()));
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
bool IniFilePrivate::checkWritable(const QString &section, const QString *key, const QString *value)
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
    refresh();
    if (readFailed)
        return false; // a file we could not read must not be replaced by what little we know of it
    return true;
}

// Names are written without the blanks around them, as they are read.
bool IniFilePrivate::setValue(const QString &sectionName, const QString &keyName, const QString &value)
{
    if (!checkWritable(sectionName, &keyName, &value))
        return false;
    const QString key = trimBlanks(keyName).toString();
    std::optional<Section> section = findSection(sectionName);
    if (!section) {
        if (!lines.isEmpty() && !trimBlanks(lines.last()).isEmpty())
            lines.append(QString());
        lines.append(u'[' + trimBlanks(sectionName).toString() + u']');
        lines.append(key + u'=' + value);
        return save();
    }
    qsizetype index = findKey(*section, key);
    if (index >= 0) {
        std::optional<KeyLine> line = keyOfLine(lines[index]);
        if (line->value == value && stamp && stamp->exists) {
            error.clear();
            return true;
        }
        lines[index] = line->key + u'=' + value;
        return save();
    }
    // After the section's last non-blank line, so a blank line before the next section stays there.
    qsizetype at = section->header + 1;
    for (qsizetype i = section->header + 1; i < section->end; ++i) {
        if (!trimBlanks(lines[i]).isEmpty())
            at = i + 1;
    }
    lines.insert(at, key + u'=' + value);
    return save();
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
    bool changed = false;
    while (std::optional<IniFilePrivate::Section> found = d->findSection(section)) {
        d->lines.remove(found->header, found->end - found->header);
        changed = true;
    }
    if (!changed) {
        d->error.clear();
        return true;
    }
    return d->save();
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    QMutexLocker lock(&d->mutex);
    if (!d->checkWritable(section, &key, nullptr))
        return false;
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
    if (!changed) {
        d->error.clear();
        return true;
    }
    return d->save();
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
