#pragma once

// Whether a form text is in the operator's language. Russian: no word left in Latin
// transliteration (technical words, names of products and abbreviations are fine).
// English: no Cyrillic letter and no "?" of an untranslated text. Values of the demo
// data are data, not form texts, and are taken out of a text before it is judged.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TextRules
{
public:
    explicit TextRules(int language);

    // Adds the values of the demo data (string literals of the installer's SQL files).
    void addDataValues(const QStringList &values);
    // The string literals of SQL text.
    static QStringList literalsOf(const QString &sql);
    // The values of the demo data, as the installer's SQL files hold them.
    static QStringList demoDataValues();

    // Empty when the text is fine; otherwise why not.
    QString fault(const QString &text) const;

private:
    QString withoutData(QString text) const;

    int m_language;
    QStringList m_data; // longest first, so that a longer value goes before its parts
};
