/*
 * Takes one record at a time through confirmation, the refusal check and removal, then refreshes
 * the query. The steps act on whatever record is current, so with marks the loop first moves to
 * each marked record.
 */
#include "uPosDeletion.h"

#include "uKivDataModule.h"
#include "uOraQuery.h"
#include "uPlusDBGridCustom.h"
#include "uPosControls.h"

#include "dialogs.h"

namespace {

// True when the record went.
bool deleteCurrent(QWidget *Parent, TOraQuery *Query, const TDeleteSteps &Steps, bool Marked)
{
    if (!Steps.Confirm(Marked))
        return false;
    const QString refusal = Steps.Refusal(Marked);
    if (!refusal.isEmpty()) {
        // The refusal comes in the operator's language, with the record's name in it.
        win::Dialogs::instance().messageBox(Parent, refusal, PosText(u"Ошибка"), win::MessageBoxFlag::Ok);
        return false;
    }
    Steps.Remove();
    Query->refresh();
    return true;
}

} // namespace

void RunDeletion(QWidget *Parent, TPlusDBGridCustom *Grid, TOraQuery *Query, const TDeleteSteps &Steps)
{
    if (Grid->GetCount() == 0) {
        deleteCurrent(Parent, Query, Steps, false);
        return;
    }
    // Counting down keeps the remaining indexes valid while marks are taken out: of marks 0, 1 and
    // 2, removing 2 leaves 0 and 1 in place.
    for (int n = Grid->GetCount() - 1; n >= 0; --n) {
        if (!Grid->GoToMark(n))
            continue;
        if (deleteCurrent(Parent, Query, Steps, true))
            Grid->DeleteMark(n);
    }
}

QString Quoted(const QString &Name)
{
    return QLatin1Char('"') + Name + QLatin1Char('"');
}
