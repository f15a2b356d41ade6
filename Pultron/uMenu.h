#pragma once

// One node of a menu configuration as the menu and access editor and its rights
// dialog see it: a group (ItemID -1) or a service entry whose rights come from the
// database once and are shown in a list.

#include "uBaseService.h"

class QListWidget;
namespace db {
class Session;
}

// Runs MENUPACK.Routine with arguments by position; returns the output Out when named.
// The package never commits.
QVariant CallMenuPack(db::Session *Session, const QString &Routine, const QVariantList &Arguments, const QString &Out = {});

class TMnuItem : public TBaseService
{
public:
    // How a list shows the rights: by image (the editor) or by check box (the dialog).
    enum class TRightsView { Images, Checks };

    TMnuItem(int ID_CFG, QListWidget *List, int ItemID, int Owner, db::Session *Session);

    void PrepareRight();
    void PrepareRightTo(QListWidget *List, TRightsView View = TRightsView::Checks);
    // Granted of right i := the check box of entry i.
    void ReadChecks(const QListWidget *List);

    int ID_CFG = 0;
    int ItemID = 0;
    int Owner = 0;
    QListWidget *RightList = nullptr;
    int GrantedImage = 0;
    int DeniedImage = 1;
    db::Session *Session = nullptr;
};
