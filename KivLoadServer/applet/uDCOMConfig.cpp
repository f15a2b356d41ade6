#include "uDCOMConfig.h"

#include "dialogs.h"
#include "uConfig.h"
#include "uDCOMOptions.h"

#include <memory>

QStringList TamDCOMConfig::PeriodNames() const
{
    QStringList names;
    for (const TRecArcPeriod &p : m_periods)
        names.append(p.Name);
    return names;
}

void TamDCOMConfig::AppletModuleCreate()
{
    m_periods = {{QStringLiteral("week"), 7}, {QStringLiteral("2 weeks"), 14}, {QStringLiteral("month"), 30}};
}

void TamDCOMConfig::AppletModuleActivate(QWidget *parent)
{
    const TDCOMOptions options = TDCOMOptions::ReadOptions();
    auto dialog = std::make_unique<TfmConfig>(parent);
    dialog->setWindowTitle(Caption());
    dialog->LoadOptions(options, PeriodNames());
    dialog->ShowServerSettings(LoadServerSettings::read(LoadServerSettings::defaultFileName()));
    if (win::Dialogs::instance().exec(dialog.get()) == QDialog::Accepted)
        dialog->WriteAll();
}
