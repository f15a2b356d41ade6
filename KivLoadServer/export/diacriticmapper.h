#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// Replaces accented Latin letters of a parameter's text by plain ones that every
// terminal can show, keeping the result within the parameter's length.
class DiacriticMapper
{
public:
    DiacriticMapper();

    // The table of the system's default locale: Latin letters with diacritics become
    // their base letter, a few ligatures and stroked letters their usual spelling.
    void loadTable();
    void addMapping(QChar from, const QString &to);

    // Copies text, mapping each character, while the result stays within maxLength
    // characters (no limit when maxLength is below 1); once a character would not fit,
    // nothing more is added.
    QString mapString(const QString &text, int maxLength) const;

private:
    QHash<QChar, QString> m_table;
    char16_t m_lowest = 0xFFFF; // characters below the lowest mapped one are copied as they are
};
