#include "uCheckActions.h"

#include "uPultronFunctions.h"

#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

int ApplyCheckOp(TCheckOp Op, int Current)
{
    switch (Op) {
    case TCheckOp::All:
        return 1;
    case TCheckOp::None:
        return 0;
    case TCheckOp::Invert:
        break;
    }
    return Current == 1 ? 0 : 1;
}

TCheckActions CreateCheckActions(QWidget *Owner, const std::function<void(TCheckOp)> &Run)
{
    auto make = [&](const QString &text, Qt::Key key, TCheckOp op) {
        auto *action = new QAction(TranslateHostText(text), Owner);
        action->setToolTip(action->text());
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        QObject::connect(action, &QAction::triggered, Owner, [Run, op] { Run(op); });
        Owner->addAction(action);
        return action;
    };
    TCheckActions actions;
    actions.SelectAll = make(QStringLiteral("Выделить все"), Qt::Key_S, TCheckOp::All);
    actions.Unselect = make(QStringLiteral("Снять выделение"), Qt::Key_U, TCheckOp::None);
    actions.Invert = make(QStringLiteral("Обратить выделение"), Qt::Key_I, TCheckOp::Invert);
    return actions;
}

QToolBar *CheckToolBar(QWidget *Owner, const TCheckActions &Actions)
{
    auto *tools = new QToolBar(Owner);
    tools->addActions({Actions.SelectAll, Actions.Invert, Actions.Unselect});
    return tools;
}

QHBoxLayout *OkCancelRow(QPushButton *Ok, QPushButton *Cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(Cancel);
    return row;
}
