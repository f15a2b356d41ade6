#include "resourcedescription.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace rsrc {

namespace {

// Splits a line into words; "quoted text" is one word and knows \" \\ \n \t.
bool tokenize(const QString &line, QStringList &words, QString &error)
{
    words.clear();
    int i = 0;
    while (i < line.size()) {
        if (line.at(i).isSpace()) {
            ++i;
            continue;
        }
        if (line.at(i) == QLatin1Char('#') || line.at(i) == QLatin1Char(';'))
            break;
        QString word;
        if (line.at(i) != QLatin1Char('"')) {
            while (i < line.size() && !line.at(i).isSpace())
                word += line.at(i++);
            words.append(word);
            continue;
        }
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            QChar c = line.at(i);
            if (c == QLatin1Char('"')) {
                closed = true;
                ++i;
                break;
            }
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                c = line.at(++i);
                if (c == QLatin1Char('n'))
                    c = QLatin1Char('\n');
                else if (c == QLatin1Char('t'))
                    c = QLatin1Char('\t');
            }
            word += c;
        }
        if (!closed) {
            error = QStringLiteral("unterminated quoted text");
            return false;
        }
        words.append(word);
    }
    return true;
}

bool parseVersion(const QString &text, quint16 (&parts)[4])
{
    const QStringList items = text.split(QLatin1Char('.'));
    if (items.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = items.at(i).toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return false;
        parts[i] = quint16(value);
    }
    return true;
}

class Parser
{
public:
    Parser(const QString &fileName, ResourceDescription &out) : m_fileName(fileName), m_out(out)
    {
        m_folder = QFileInfo(fileName).absoluteDir();
    }

    bool run(const QString &text, QString &error);

private:
    enum class Section { Top, Version, Table };

    bool line(const QStringList &w);
    bool top(const QStringList &w);
    bool version(const QStringList &w);
    bool table(const QStringList &w);
    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }
    bool wantWords(const QStringList &w, int count)
    {
        return w.size() == count || fail(QStringLiteral("\"%1\" takes %2 argument(s)").arg(w.first()).arg(count - 1));
    }
    bool inputFile(const QString &name, QString &path);
    bool number(const QString &text, quint32 max, quint32 &value, int base = 10);

    QString m_fileName;
    QDir m_folder;
    ResourceDescription &m_out;
    Section m_section = Section::Top;
    quint16 m_language = 0;
    QString m_error;
};

bool Parser::run(const QString &text, QString &error)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QStringList words;
        QString why;
        if (!tokenize(lines.at(i), words, why) || (!words.isEmpty() && !line(words))) {
            error = QStringLiteral("%1:%2: %3").arg(m_fileName).arg(i + 1).arg(why.isEmpty() ? m_error : why);
            return false;
        }
    }
    if (m_section != Section::Top) {
        error = QStringLiteral("%1:%2: a version block is not closed with \"end\"").arg(m_fileName).arg(lines.size());
        return false;
    }
    return true;
}

bool Parser::line(const QStringList &w)
{
    switch (m_section) {
    case Section::Top:
        return top(w);
    case Section::Version:
        return version(w);
    case Section::Table:
        return table(w);
    }
    return false;
}

bool Parser::number(const QString &text, quint32 max, quint32 &value, int base)
{
    bool ok = false;
    value = text.toUInt(&ok, base);
    return (ok && value <= max) || fail(QStringLiteral("\"%1\" is not a number up to %2").arg(text).arg(max));
}

bool Parser::inputFile(const QString &name, QString &path)
{
    path = QDir::cleanPath(m_folder.absoluteFilePath(name));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("the file \"%1\" does not exist").arg(path));
    m_out.inputFiles.append(path);
    return true;
}

bool Parser::top(const QStringList &w)
{
    const QString keyword = w.first().toLower();
    quint32 value = 0;
    if (keyword == QLatin1String("language")) {
        if (!wantWords(w, 2) || !number(w.at(1), 0xFFFF, value, 16))
            return false;
        m_language = quint16(value);
        return true;
    }
    if (keyword == QLatin1String("icon") || keyword == QLatin1String("bitmap")) {
        QString path;
        if (!wantWords(w, 3) || !inputFile(w.at(2), path))
            return false;
        const ResourceName name = ResourceName::parse(w.at(1));
        if (keyword == QLatin1String("icon"))
            m_out.icons.append({name, m_language, path});
        else
            m_out.bitmaps.append({name, m_language, path});
        return true;
    }
    if (keyword == QLatin1String("string")) {
        if (!wantWords(w, 3) || !number(w.at(1), 0xFFFF, value))
            return false;
        for (const StringResource &s : m_out.strings) {
            if (s.id == value && s.language == m_language)
                return fail(QStringLiteral("the string %1 is given twice").arg(value));
        }
        m_out.strings.append({quint16(value), m_language, w.at(2)});
        return true;
    }
    if (keyword == QLatin1String("version")) {
        if (m_out.version.present)
            return fail(QStringLiteral("only one version block is allowed"));
        m_out.version.present = true;
        m_out.version.language = m_language;
        m_section = Section::Version;
        return wantWords(w, 1);
    }
    return fail(QStringLiteral("unknown keyword \"%1\"").arg(w.first()));
}

bool Parser::version(const QStringList &w)
{
    const QString keyword = w.first().toLower();
    VersionResource &v = m_out.version;
    quint32 value = 0;
    if (keyword == QLatin1String("end")) {
        m_section = Section::Top;
        return wantWords(w, 1);
    }
    if (keyword == QLatin1String("fileversion") || keyword == QLatin1String("productversion")) {
        if (!wantWords(w, 2))
            return false;
        auto &target = keyword == QLatin1String("fileversion") ? v.fileVersion : v.productVersion;
        return parseVersion(w.at(1), target) || fail(QStringLiteral("\"%1\" is not a version a.b.c.d").arg(w.at(1)));
    }
    if (keyword == QLatin1String("fileflags")) {
        if (!wantWords(w, 2) || !number(w.at(1), 0x3F, value, 16))
            return false;
        v.fileFlags = value;
        return true;
    }
    if (keyword == QLatin1String("filetype")) {
        if (!wantWords(w, 2))
            return false;
        const QString type = w.at(1).toLower();
        if (type != QLatin1String("app") && type != QLatin1String("dll"))
            return fail(QStringLiteral("the file type is \"app\" or \"dll\""));
        v.fileType = type == QLatin1String("app") ? 1 : 2;
        return true;
    }
    if (keyword == QLatin1String("block")) {
        static const QRegularExpression code(QStringLiteral("^[0-9A-Fa-f]{8}$"));
        if (!wantWords(w, 2))
            return false;
        if (!code.match(w.at(1)).hasMatch())
            return fail(QStringLiteral("\"%1\" is not a language and code page of eight hexadecimal digits").arg(w.at(1)));
        v.tables.append({w.at(1).toUpper(), {}});
        m_section = Section::Table;
        return true;
    }
    return fail(QStringLiteral("unknown keyword \"%1\" in the version block").arg(w.first()));
}

bool Parser::table(const QStringList &w)
{
    if (w.size() == 1 && w.first().toLower() == QLatin1String("end")) {
        m_section = Section::Version;
        return true;
    }
    if (w.size() != 2)
        return fail(QStringLiteral("a string of the version block is a name and a quoted text"));
    auto &values = m_out.version.tables.last().values;
    for (const auto &existing : values) {
        if (existing.first.compare(w.at(0), Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("\"%1\" is given twice").arg(w.at(0)));
    }
    values.append({w.at(0), w.at(1)});
    return true;
}

} // namespace

ResourceName ResourceName::parse(const QString &text)
{
    ResourceName n;
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (ok && value <= 0xFFFF)
        n.number = quint16(value);
    else
        n.name = text.toUpper();  // resource names are stored in capitals, as module files hold them
    return n;
}

bool ResourceDescription::parse(const QByteArray &text, const QString &fileName, ResourceDescription &out,
                                QString &error)
{
    out = ResourceDescription();
    out.inputFiles.append(QFileInfo(fileName).absoluteFilePath());
    Parser parser(fileName, out);
    return parser.run(QString::fromUtf8(text), error);
}

bool ResourceDescription::load(const QString &fileName, ResourceDescription &out, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return parse(file.readAll(), fileName, out, error);
}

} // namespace rsrc
