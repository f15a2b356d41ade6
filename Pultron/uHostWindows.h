#pragma once

// The host's administration windows (schema, Oracle home, settings, menu and access
// editor, version lists) and the about box come in their own units; the main road
// calls them through these replaceable entries. Until one is installed, its command
// says that it is not installed.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

struct THostWindows
{
    // The schema dialog; returns the active schema it leaves.
    std::function<QString()> ShowSchemeDialog;
    std::function<void()> ShowHomeDialog;
    // The menu and access configuration editor; True when it changed the configuration.
    std::function<bool(const QString &Scheme, double AccessID)> ShowMenuConfig;
    // The host settings dialog; True when confirmed.
    std::function<bool(QWidget *Parent)> ShowHostSettings;
    std::function<void(const QStringList &Files, const QString &Title, const QString &Caption, bool AllowUpload)> ShowVersionList;
    // The about box of the accessory library.
    std::function<void(int LangId, bool Flag)> ShowAboutBoxLangSupport;
};

// The installed entries; every one has a default that reports it is missing.
THostWindows &HostWindows();
