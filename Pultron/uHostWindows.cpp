#include "uHostWindows.h"

#include "dialogs.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

namespace {

void notInstalled(const QString &what)
{
    MsgBox(RuEn(QStringLiteral("%1: не установлено").arg(what), QStringLiteral("%1: not installed").arg(what)), QString(),
           win::MessageBoxFlag::IconInformation);
}

THostWindows defaults()
{
    THostWindows w;
    w.ShowSchemeDialog = [] {
        notInstalled(RuEn(QStringLiteral("Настройка схем"), QStringLiteral("Schema settings")));
        return GetActiveScheme();
    };
    w.ShowHomeDialog = [] { notInstalled(QStringLiteral("Oracle Home")); };
    w.ShowMenuConfig = [](const QString &, double) {
        notInstalled(RuEn(QStringLiteral("Настройка меню"), QStringLiteral("Menu settings")));
        return false;
    };
    w.ShowHostSettings = [](QWidget *) {
        notInstalled(RuEn(QStringLiteral("Настройки"), QStringLiteral("Settings")));
        return false;
    };
    w.ShowVersionList = [](const QStringList &, const QString &Title, const QString &, bool) { notInstalled(Title); };
    w.ShowAboutBoxLangSupport = [](int, bool) {
        notInstalled(RuEn(QStringLiteral("Окно \"О программе\""), QStringLiteral("The about box")));
    };
    return w;
}

} // namespace

THostWindows &HostWindows()
{
    static THostWindows windows = defaults();
    return windows;
}
