#pragma once

#include "componentsite.h"

#include "uTrayIcon.h"

// The form's place for a TTrayIcon; see TComponentSite.
class ZAVCOMPONENTS_EXPORT TTrayIconSite : public TComponentSite
{
    Q_OBJECT
public:
    explicit TTrayIconSite(QWidget *parent = nullptr) : TComponentSite(parent) { setComponent(new TTrayIcon(owner())); }

    TTrayIcon *trayIcon() const { return static_cast<TTrayIcon *>(component()); }
};
