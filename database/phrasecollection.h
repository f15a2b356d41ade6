#pragma once

#include "kivdb_global.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace db {
class Session;
}

namespace kivdb {

// One row of LANG_TRANSLATION: a source text in its language and its text in another.
struct PhraseRow
{
    int sourceLang = 0;
    QString sourceText;
    int lang = 0;
    QString text;
};

// The system's phrase collections: the texts of its forms in every language it speaks,
// kept as text files (database/lang, compiled into the library) that a translator reads
// and extends, and written into LANG_TRANSLATION, where LANG_PACK finds them.
//
// A file "NN_name.txt" holds texts in the language NN (25 Russian, 9 English, ...), one
// per line: the source text, a tab, the translation. A source with a character beyond
// ASCII is a Russian text of the code (source language 25); any other source is a Latin
// caption of a form (a transliteration or an English word, source language 9). A Latin caption in a
// language other than Russian needs no line of its own: it takes the translation of its
// Russian text. "\n" stands for a line break, "\t" for a tab, "\\" for a backslash; blank
// lines and lines starting with "#" are comments.
class KIVDB_EXPORT PhraseCollection
{
public:
    using Log = std::function<void(const QString &line)>;

    // Reads the files of Folder (the compiled-in collection by default). A line that is
    // not "source<TAB>translation" throws, naming the file and line.
    static PhraseCollection fromFolder(const QString &folder = QStringLiteral(":/kivdb/lang"));
    // Parses one file's text; Lang is the language its translations are in.
    void addText(int lang, const QString &text, const QString &fileName = {});

    // The rows of LANG_TRANSLATION the collection stands for.
    QList<PhraseRow> rows() const;
    // A fingerprint of the files, to skip loading what a schema already holds.
    QString fingerprint() const;

    // Writes the rows into Schema's LANG_TRANSLATION on the owner's session (the caller
    // commits): a text already there is replaced, translations added by hand stay. Does
    // nothing when the schema holds this collection already.
    void load(db::Session &owner, const QString &schema, const Log &log = {}) const;

private:
    struct Entry
    {
        int lang;
        QString source;
        QString text;
    };
    QList<Entry> m_entries;
    QStringList m_files;
};

} // namespace kivdb
