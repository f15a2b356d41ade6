#include "phrasecollection.h"

#include "error.h"
#include "session.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

namespace kivdb {

namespace {

constexpr int Russian = 25;
constexpr int Latin = 9;
// Rows per statement: far below the bound-value limits of both engines.
constexpr int BatchRows = 400;

// How the language package keeps a line break of a Russian source text and its
// translations (the translation layer sends multi-line texts this way).
const QString LineBreakMarker = QStringLiteral("'||chr(13)||chr(10)||'");

db::Error fileError(const QString &fileName, int line, const QString &what)
{
    return db::Error(db::ErrorCode::Unmapped, QStringLiteral("PhraseCollection"),
                     QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(what));
}

// "\n", "\t" and "\\" of a file's text; LineBreak replaces "\n".
QString unescaped(const QString &text, const QString &lineBreak, bool &ok)
{
    QString result;
    result.reserve(text.size());
    ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            result += c;
            continue;
        }
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        ++i;
        if (next == u'n')
            result += lineBreak;
        else if (next == u't')
            result += u'\t';
        else if (next == u'\\')
            result += u'\\';
        else
            ok = false;
    }
    return result;
}

// As the translation layer sends them: a text with any character beyond ASCII (a
// Cyrillic letter, "№") is a Russian source, a text of ASCII alone a Latin caption.
int sourceLanguageOf(const QString &source)
{
    return std::any_of(source.cbegin(), source.cend(), [](QChar c) { return c.unicode() >= 0x80; }) ? Russian : Latin;
}

} // namespace

PhraseCollection PhraseCollection::fromFolder(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^(\\d+)_[A-Za-z0-9_-]+\\.txt$"));
    PhraseCollection collection;
    const QDir dir(folder);
    for (const QString &entry : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const auto m = name.match(entry);
        if (!m.hasMatch())
            continue;
        QFile file(dir.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            throw db::Error(db::ErrorCode::Unmapped, QStringLiteral("PhraseCollection"),
                            QStringLiteral("cannot read %1").arg(file.fileName()));
        collection.addText(m.captured(1).toInt(), QString::fromUtf8(file.readAll()), entry);
    }
    return collection;
}

void PhraseCollection::addText(int lang, const QString &text, const QString &fileName)
{
    m_files << QString::number(lang) + u':' + text;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
            throw fileError(fileName, i + 1, QStringLiteral("not \"source<TAB>translation\""));
        const QString lineBreak = sourceLanguageOf(parts.at(0)) == Russian ? LineBreakMarker : QStringLiteral("\r\n");
        bool sourceOk = false;
        bool textOk = false;
        Entry entry{lang, unescaped(parts.at(0), lineBreak, sourceOk), unescaped(parts.at(1), lineBreak, textOk)};
        if (!sourceOk || !textOk)
            throw fileError(fileName, i + 1, QStringLiteral("a backslash stands before n, t or another backslash only"));
        m_entries.append(entry);
    }
}

QList<PhraseRow> PhraseCollection::rows() const
{
    // Later lines win, so that a file may correct an earlier one.
    QMap<std::pair<int, QString>, QMap<int, QString>> bySource; // (source lang, source) -> lang -> text
    for (const Entry &e : m_entries)
        bySource[{sourceLanguageOf(e.source), e.source}][e.lang] = e.text;

    // A Latin caption takes, in each other language, its Russian text's translation.
    QSet<int> languages;
    for (const Entry &e : m_entries)
        languages.insert(e.lang);
    for (auto it = bySource.begin(); it != bySource.end(); ++it) {
        if (it.key().first != Latin || !it.value().contains(Russian))
            continue;
        const auto russian = bySource.constFind({Russian, it.value().value(Russian)});
        if (russian == bySource.constEnd())
            continue;
        for (auto t = russian->cbegin(); t != russian->cend(); ++t) {
            if (!it.value().contains(t.key()))
                it.value().insert(t.key(), t.value());
        }
    }

    QList<PhraseRow> result;
    for (auto it = bySource.cbegin(); it != bySource.cend(); ++it) {
        for (auto t = it.value().cbegin(); t != it.value().cend(); ++t) {
            if (t.key() == it.key().first && t.value() == it.key().second)
                continue; // a text in its own language needs no row
            result.append({it.key().first, it.key().second, t.key(), t.value()});
        }
    }
    return result;
}

QString PhraseCollection::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &file : m_files)
        hash.addData(file.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

void PhraseCollection::load(db::Session &owner, const QString &schema, const Log &log) const
{
    const QString info = QStringLiteral("SELECT MAX(VALUE) FROM %1.KIV_SCHEMA_INFO WHERE NAME = 'PHRASES'").arg(schema);
    const QString loaded = owner.singleValue(info).toString();
    const QString current = fingerprint();
    if (loaded == current)
        return;
    const QList<PhraseRow> all = rows();
    if (log)
        log(QStringLiteral("Loading %1 translations of the system's texts").arg(all.size()));

    // A new schema's table is empty; otherwise the texts of the files replace the rows
    // they had before, and rows added by hand stay.
    const bool replace = owner.singleValue(QStringLiteral("SELECT COUNT(*) FROM %1.LANG_TRANSLATION").arg(schema)).toInt() > 0;
    // Grouped by languages, so that one statement writes a batch of one pair.
    QMap<std::pair<int, int>, QList<const PhraseRow *>> groups;
    for (const PhraseRow &row : all)
        groups[{row.sourceLang, row.lang}].append(&row);
    for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
        const QList<const PhraseRow *> &group = g.value();
        for (qsizetype from = 0; from < group.size(); from += BatchRows) {
            const qsizetype count = qMin<qsizetype>(BatchRows, group.size() - from);
            const QVariantMap languages{{QStringLiteral("SL"), g.key().first}, {QStringLiteral("L"), g.key().second}};
            QVariantMap sourceParams = languages;
            QVariantMap rowParams = languages;
            QStringList sources;
            QStringList values;
            for (qsizetype i = 0; i < count; ++i) {
                const PhraseRow *row = group.at(from + i);
                const QString s = QStringLiteral("S%1").arg(i);
                const QString t = QStringLiteral("T%1").arg(i);
                sourceParams.insert(s, row->sourceText);
                rowParams.insert(s, row->sourceText);
                rowParams.insert(t, row->text);
                sources << u':' + s;
                values << QStringLiteral("(:SL, :%1, :L, 0, :%2)").arg(s, t);
            }
            if (replace)
                owner.execute(QStringLiteral("DELETE FROM %1.LANG_TRANSLATION WHERE SOURCE_LANG_ID = :SL AND LANG_ID = :L"
                                             " AND LANG_SUB_ID = 0 AND SOURCE_TEXT IN (%2)")
                                  .arg(schema, sources.join(QStringLiteral(", "))),
                              sourceParams);
            owner.execute(QStringLiteral("INSERT INTO %1.LANG_TRANSLATION (SOURCE_LANG_ID, SOURCE_TEXT, LANG_ID, LANG_SUB_ID, TEXT)"
                                         " VALUES %2")
                              .arg(schema, values.join(QStringLiteral(", "))),
                          rowParams);
        }
    }
    const int n = owner.execute(QStringLiteral("UPDATE %1.KIV_SCHEMA_INFO SET VALUE = :V WHERE NAME = 'PHRASES'").arg(schema),
                                {{QStringLiteral("V"), current}});
    if (n == 0)
        owner.execute(QStringLiteral("INSERT INTO %1.KIV_SCHEMA_INFO (NAME, VALUE) VALUES ('PHRASES', :V)").arg(schema),
                      {{QStringLiteral("V"), current}});
}

} // namespace kivdb
