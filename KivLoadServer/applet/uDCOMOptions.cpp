/*
 * Moves the applet's options between a TDCOMOptions and two registry keys, one for the database
 * and one for the log. Both directions open their keys through openOptionsKey, and registry
 * failures reach the caller as EAppletError. Value names must stay the same in ReadOptions and
 * WriteOptions, or a saved option would come back as its default.
 */
#include "uDCOMOptions.h"

#include "loadserveroptions.h"
#include "registry.h"
#include "uKivDCOMConstants.h"
#include "winexception.h"

namespace {

// Opens the key for reading or writing. Both ways of failing, an exception and a key that is not
// valid, end in EAppletError, so callers never get an invalid key.
win::RegistryKey openOptionsKey(const QString &path)
{
    win::RegistryKey key;
    try {
        key = win::Registry(win::RegistryRoot::LocalMachine).openKey(path, true);
    } catch (const win::Exception &e) {
        throw EAppletError(OptionsInitErrorText() + u'\n' + e.message());
    }
    if (!key.isValid())
        throw EAppletError(OptionsInitErrorText());
    return key;
}

// The registry holds unsigned 32-bit numbers, and the casts carry negative ones through: a period
// index of -1, meaning nothing selected, is written as 4294967295 and read back as -1.
int readInt(const win::RegistryKey &key, const QString &name, int defaultValue)
{
    return int(key.readInteger(name, quint32(defaultValue)));
}

} // namespace

// The text is fixed, whatever the interface language, because reading can fail before ILang is
// known.
QString OptionsInitErrorText()
{
    return QStringLiteral("Ошибка инициализации настроек сервера KIV!");
}

// The defaults of the log values are the initial values of the members in a fresh object, so
// changing an initializer in the struct also changes what a missing value reads as. An
// EAppletError from openOptionsKey is no win::Exception and passes the catch below unchanged, so
// the error text is not put in front twice.
TDCOMOptions TDCOMOptions::ReadOptions()
{
    TDCOMOptions o;
    try {
        const win::RegistryKey db = openOptionsKey(KivDCOM::RegKeyDBServer);
        o.ServerName = db.readString(QStringLiteral("ServerName"), LoadServerOptions::defaultServerName());
        o.Shema = db.readString(QStringLiteral("Shema"), LoadServerOptions::defaultShema());
        const win::RegistryKey log = openOptionsKey(KivDCOM::RegKeyLog);
        o.Log = log.readBool(QStringLiteral("Log"), o.Log);
        o.CallMethod = log.readBool(QStringLiteral("CallMethod"), o.CallMethod);
        o.EntryParams = log.readBool(QStringLiteral("EntryParams"), o.EntryParams);
        o.InternalParams = log.readBool(QStringLiteral("InternalParams"), o.InternalParams);
        o.OptionParams = log.readBool(QStringLiteral("OptionParams"), o.OptionParams);
        o.ExitParams = log.readBool(QStringLiteral("ExitParams"), o.ExitParams);
        o.Archive = log.readBool(QStringLiteral("Archive"), o.Archive);
        o.ArcPeriod = readInt(log, QStringLiteral("ArcPeriod"), o.ArcPeriod);
        o.Lang = readInt(log, QStringLiteral("Lang"), o.Lang);
        o.ILang = readInt(log, QStringLiteral("ILang"), o.ILang);
    } catch (const win::Exception &e) {
        // A value of the wrong type: the options cannot be shown as they are.
        throw EAppletError(OptionsInitErrorText() + u'\n' + e.message());
    }
    return o;
}

// The values are written one after another with no undo. When the log key cannot be opened, the
// two database values have already been written.
void TDCOMOptions::WriteOptions() const
{
    try {
        win::RegistryKey db = openOptionsKey(KivDCOM::RegKeyDBServer);
        db.writeString(QStringLiteral("ServerName"), ServerName);
        db.writeString(QStringLiteral("Shema"), Shema);
        win::RegistryKey log = openOptionsKey(KivDCOM::RegKeyLog);
        log.writeBool(QStringLiteral("Log"), Log);
        log.writeBool(QStringLiteral("CallMethod"), CallMethod);
        log.writeBool(QStringLiteral("EntryParams"), EntryParams);
        log.writeBool(QStringLiteral("InternalParams"), InternalParams);
        log.writeBool(QStringLiteral("OptionParams"), OptionParams);
        log.writeBool(QStringLiteral("ExitParams"), ExitParams);
        log.writeBool(QStringLiteral("Archive"), Archive);
        log.writeInteger(QStringLiteral("ArcPeriod"), quint32(ArcPeriod));
        log.writeInteger(QStringLiteral("Lang"), quint32(Lang));
        log.writeInteger(QStringLiteral("ILang"), quint32(ILang));
    } catch (const win::Exception &e) {
        throw EAppletError(OptionsInitErrorText() + u'\n' + e.message());
    }
}
