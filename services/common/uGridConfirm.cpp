#include "uGridConfirm.h"

#include "keystate.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>

void ConfirmOnGrid(QAbstractItemView *Grid, const std::function<void()> &Confirm)
{
    QObject::connect(Grid, &QAbstractItemView::doubleClicked, Grid, [Confirm] {
        if (!win::isKeyDown(win::ModifierKey::Control))
            Confirm();
    });
    auto *confirm = new QAction(Grid);
    confirm->setObjectName(QStringLiteral("actConfirmOnGrid"));
    confirm->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    confirm->setShortcutContext(Qt::WidgetShortcut);
    Grid->addAction(confirm);
    QObject::connect(confirm, &QAction::triggered, Grid, [Confirm] { Confirm(); });
}
