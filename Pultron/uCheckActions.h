#pragma once

// The select-all, unselect and invert actions that the host's list dialogs share.

#include <QtCore/QString>

#include <functional>

class QAction;
class QWidget;

enum class TCheckOp { All, None, Invert };

// 0 or 1 for a check state after Op; Invert gives 1 to anything that is not 1.
int ApplyCheckOp(TCheckOp Op, int Current);

struct TCheckActions
{
    QAction *SelectAll = nullptr;
    QAction *Unselect = nullptr;
    QAction *Invert = nullptr;
};

class QHBoxLayout;
class QPushButton;
class QToolBar;

// A tool bar with the three actions: select all, invert, unselect.
QToolBar *CheckToolBar(QWidget *Owner, const TCheckActions &Actions);
// OK and Cancel at the right of a row.
QHBoxLayout *OkCancelRow(QPushButton *Ok, QPushButton *Cancel);

// Three actions on Owner with the shared texts as caption and hint and the shortcuts
// Ctrl+S, Ctrl+U and Ctrl+I; each calls Run with its operation.
TCheckActions CreateCheckActions(QWidget *Owner, const std::function<void(TCheckOp)> &Run);

class QAbstractItemView;
// The wheel on View moves the current row instead of scrolling: away from the user to
// the previous row, towards the user to the next.
void WheelMovesCurrentRow(QAbstractItemView *View);
