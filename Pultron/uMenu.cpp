#include "uMenu.h"

#include "storedproc.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyle>

#include <stdexcept>

namespace {

QIcon rightIcon(bool granted)
{
    return QApplication::style()->standardIcon(granted ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
}

} // namespace

QVariant CallMenuPack(db::Session *Session, const QString &Routine, const QVariantList &Arguments, const QString &Out)
{
    db::StoredProc proc(Session);
    proc.setStoredProcName(QStringLiteral("MENUPACK.") + Routine);
    proc.prepare();
    proc.setArguments(Arguments);
    proc.execProc();
    return Out.isEmpty() ? QVariant() : proc.paramByName(Out).value();
}

TMnuItem::TMnuItem(int ID_CFG, QListWidget *List, int ItemID, int Owner, db::Session *Session)
    : ID_CFG(ID_CFG)
    , ItemID(ItemID)
    , Owner(Owner)
    , RightList(List)
    , Session(Session)
{
    SetMode(QString());
    AccessList.ID_CFG = ID_CFG;
}

void TMnuItem::PrepareRight()
{
    PrepareRightTo(RightList, TRightsView::Images);
}

void TMnuItem::PrepareRightTo(QListWidget *List, TRightsView View)
{
    if (!List)
        throw std::logic_error("TMenuItem.PrepareRightTo: Flist = nil");
    AccessList.FetchIsNeed(Session);
    List->clear();
    for (int i = 0; i < AccessList.Count(); ++i) {
        const TAccessItem *right = AccessList.Items(i);
        auto *entry = new QListWidgetItem(TranslateHostText(right->ShownCaption()), List);
        entry->setData(Qt::UserRole, right->Granted ? GrantedImage : DeniedImage);
        if (View == TRightsView::Images) {
            entry->setIcon(rightIcon(right->Granted));
        } else {
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(right->Granted ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void TMnuItem::ReadChecks(const QListWidget *List)
{
    for (int i = 0; i < AccessList.Count() && i < List->count(); ++i)
        AccessList.Items(i)->Granted = List->item(i)->checkState() == Qt::Checked;
}
