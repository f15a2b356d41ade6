#include "uCheckActions.h"

#include "uPultronFunctions.h"

#include <QtGui/QAction>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

namespace {

class TWheelRows : public QObject
{
public:
    explicit TWheelRows(QAbstractItemView *view) : QObject(view), m_view(view) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        const QModelIndex current = m_view->currentIndex();
        const int row = (current.isValid() ? current.row() : 0) + (delta > 0 ? -1 : 1);
        if (delta != 0 && m_view->model() && row >= 0 && row < m_view->model()->rowCount())
            m_view->setCurrentIndex(m_view->model()->index(row, current.isValid() ? current.column() : 0));
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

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

void WheelMovesCurrentRow(QAbstractItemView *View)
{
    View->viewport()->installEventFilter(new TWheelRows(View));
}
