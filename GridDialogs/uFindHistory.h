#pragma once

// The find dialog's history and options, kept for the user in the registry under
// HKEY_CURRENT_USER\SOFTWARE\Zav\FindForm: "Item0".."Item14" (most recent first) and
// "Settings" ("<match type>;<inversion>;<formatted>;<case sensitive>;<trim>").

#include <QtCore/QStringList>

struct TFindSettings
{
    int MatchType = 0;
    bool Inversion = false;
    bool Formatted = false;
    bool CaseSensitive = false;
    bool TrimBlanks = false;
};

class TFindHistory
{
public:
    static constexpr int MaxItems = 15;

    // Reads what the registry holds; a key that cannot be read leaves the defaults.
    void Load();
    // Writes every entry and the settings; values beyond the list stay as they are.
    void Save() const;
    // Moves the text to the top (inserting it when new) and keeps fifteen entries.
    void Remember(const QString &text);

    QStringList Items;
    TFindSettings Settings;
};
