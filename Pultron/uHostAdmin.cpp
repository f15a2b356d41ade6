#include "uHostAdmin.h"

#include "DLLLoaderIMPL.h"
#include "DMIMPL.h"
#include "MenuCfgIMPL.h"
#include "ShowMenuCfgIMPL.h"
#include "uConfigPultron.h"
#include "uHomeTuning.h"
#include "uHostWindows.h"
#include "uShemaForm.h"
#include "uShowVer.h"
#include "ZavPultronAbout.h"

void InstallHostAdminWindows()
{
    THostWindows &w = HostWindows();
    w.ShowSchemeDialog = [] { return ShowSchemeDialog(); };
    w.ShowHomeDialog = [] { ShowHomeDialog(); };
    w.ShowHostSettings = [](QWidget *parent) { return ShowHostSettings(parent); };
    w.ShowMenuConfig = [](const QString &scheme, double) { return DM && ShowMenuConfig(scheme, &DM->CommonSession()); };
    w.ShowVersionList = [](const QStringList &files, const QString &title, const QString &caption, bool allowUpload) {
        ShowVersionList(caption, title, files, allowUpload);
    };
    w.ShowAboutBoxLangSupport = [](int langId, bool flag) { ::ShowAboutBoxLangSupport(langId, flag); };
    TMenuCfg::ShowNotLoaded = [](const TBaseServiceList &services) { ShowNotLoaded(services); };
}
