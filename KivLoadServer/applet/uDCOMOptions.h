#pragma once

#include <QtCore/QString>

#include <stdexcept>

// The failure the applet shows to the user: registry keys that cannot be opened or
// created, the missing product key on export, a file that cannot be written.
class EAppletError : public std::runtime_error
{
public:
    explicit EAppletError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The load server's registry options that the applet edits (not ArcData, which the
// server writes, and not the database account, which is kept apart from the registry).
struct TDCOMOptions
{
    QString ServerName;
    QString Shema;
    bool Log = true;
    bool CallMethod = true;
    bool EntryParams = true;
    bool InternalParams = true;
    bool OptionParams = true;
    bool ExitParams = true;
    bool Archive = false;
    int ArcPeriod = 0;
    int Lang = 9;
    int ILang = 9;

    // Opens (creating when missing) both keys under HKEY_LOCAL_MACHINE and reads every
    // value with its default. Throws EAppletError when a key cannot be opened or a value
    // has the wrong type.
    static TDCOMOptions ReadOptions();
    // Writes all twelve values; throws EAppletError when a key cannot be opened.
    void WriteOptions() const;
};

// The message of every failure to open or create the options' keys.
QString OptionsInitErrorText();
