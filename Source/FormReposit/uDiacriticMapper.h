#pragma once

// Turns text typed on the operator's machine into what the terminals' displays show:
// each accented letter of the machine's Windows code page becomes its base letter
// followed by escape sequences (two backslashes, "x", two hex digits) naming the
// accent, within the length of the terminal parameter.

#include <QtCore/QHash>
#include <QtCore/QString>

class TDiacriticMapper
{
public:
    TDiacriticMapper() = default;

    // The table for the system locale; Exception "Unsupported locale settings" for a
    // locale without one.
    void LoadTable();
    // The same for a Windows locale number.
    void LoadTable(int localeId);
    // Mapped characters are replaced while the result stays within MaxLen; a
    // replacement that does not fit ends the conversion. Others are copied as they are.
    void MapString(const QString &s, int maxLen, QString &result) const;

    // The Windows locale number of the system locale (0 when it has none here).
    static int SystemLocaleId();
    // Number of table rows loaded.
    int count() const { return int(m_table.size()); }

private:
    QHash<QChar, QString> m_table;
};
