/*
 * Runs the applet from start to end: it reads the stored options, shows them in the dialog and
 * writes them back after OK. AppletModuleCreate must run before AppletModuleActivate, since
 * without the period table the period list is empty and no stored period can be selected.
 */
#include "uDCOMConfig.h"

#include "dialogs.h"
#include "uConfig.h"
#include "uDCOMOptions.h"

#include "registry.h"

#include <cstdio>
#include <memory>

QStringList TamDCOMConfig::PeriodNames() const
{
    QStringList names;
    for (const TRecArcPeriod &p : m_periods)
        names.append(p.Name);
    return names;
}

// ArcPeriod is stored as a position in this list, so 1 selects "2 weeks". Changing the order
// changes what stored values mean.
void TamDCOMConfig::AppletModuleCreate()
{
    m_periods = {{QStringLiteral("week"), 7}, {QStringLiteral("2 weeks"), 14}, {QStringLiteral("month"), 30}};
}

void TamDCOMConfig::AppletModuleActivate(QWidget *parent)
{
    // The options are the machine's: say where they are read and written, since the store
    // folder is made when it is missing.
    std::fprintf(stderr, "KivLoadServerApplet: the machine's options are in %s, the load server's settings in %s\n",
                 qPrintable(win::Registry::storeFolder(win::RegistryRoot::LocalMachine)),
                 qPrintable(LoadServerSettings::defaultFileName()));
    // Read before the dialog exists, so a failure leaves as an exception with no window shown.
    const TDCOMOptions options = TDCOMOptions::ReadOptions();
    auto dialog = std::make_unique<TfmConfig>(parent);
    dialog->setWindowTitle(Caption());
    dialog->LoadOptions(options, PeriodNames());
    dialog->ShowServerSettings(LoadServerSettings::read(LoadServerSettings::defaultFileName()));
    // The dialog is only hidden when exec returns, so its controls can still be read here.
    if (win::Dialogs::instance().exec(dialog.get()) == QDialog::Accepted)
        dialog->WriteAll();
}
