#include "uFindHistory.h"

#include "registry.h"
#include "uComFunctions.h"

namespace {
const QString KeyPath = QStringLiteral("\\SOFTWARE\\Zav\\FindForm\\");
const QString SettingsValue = QStringLiteral("Settings");
constexpr int MatchTypes = 3;

QString itemName(int i)
{
    return QStringLiteral("Item%1").arg(i);
}
} // namespace

void TFindHistory::Load()
{
    win::Registry registry(win::RegistryRoot::CurrentUser);
    const win::RegistryKey key = registry.openKeyReadOnly(KeyPath);
    if (!key.isValid())
        return;
    Items.clear();
    for (int i = 0; i < MaxItems; ++i) {
        if (key.valueExists(itemName(i)))
            Items << key.readString(itemName(i));
    }
    if (!key.valueExists(SettingsValue))
        return;
    const QStringList parts = key.readString(SettingsValue).split(QLatin1Char(';'));
    bool ok = false;
    const int match = parts.value(0).toInt(&ok);
    if (ok && match >= 0 && match < MatchTypes)
        Settings.MatchType = match;
    Settings.Inversion = parts.value(1) == QLatin1String("1");
    Settings.Formatted = parts.value(2) == QLatin1String("1");
    Settings.CaseSensitive = parts.value(3) == QLatin1String("1");
    Settings.TrimBlanks = parts.value(4) == QLatin1String("1");
}

void TFindHistory::Save() const
{
    try {
        win::Registry registry(win::RegistryRoot::CurrentUser);
        win::RegistryKey key = registry.openKey(KeyPath, true);
        if (!key.isValid())
            return;
        for (int i = 0; i < Items.size(); ++i)
            key.writeString(itemName(i), Items.at(i));
        auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        key.writeString(SettingsValue, QStringList{QString::number(Settings.MatchType), flag(Settings.Inversion),
                                                   flag(Settings.Formatted), flag(Settings.CaseSensitive),
                                                   flag(Settings.TrimBlanks)}
                                           .join(QLatin1Char(';')));
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TFindHistory.Save: ") + QString::fromUtf8(e.what()));
    }
}

void TFindHistory::Remember(const QString &text)
{
    Items.removeAll(text);
    Items.prepend(text);
    while (Items.size() > MaxItems)
        Items.removeLast();
}
