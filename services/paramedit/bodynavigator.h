#pragma once

// Moving through a body editor's levels from its inspector: a section row opens its
// section node, a module row its module node (both remember the focused row), the
// back row returns to its node and focuses the remembered row again. Its key handler
// gives the inspector the editors' keys: Enter on a navigation row presses Apply (which
// navigates while the inspector has the focus), Esc on a check, button, array or table
// row presses Cancel, Alt+Up goes a level up (not from a module row).

#include <QtCore/QtGlobal>

#include <functional>

class Inspector;
class InspectorRow;
class QKeyEvent;
class QTreeWidget;

class BodyNavigator
{
public:
    BodyNavigator(QTreeWidget *tree, Inspector *inspector)
        : m_tree(tree), m_inspector(inspector)
    {
    }

    // True when Row is a navigation row and its node was selected.
    bool open(InspectorRow *row);
    // The level above, as the back row; false on a module row or without a back row.
    bool goUp();
    // A rebuilt tree starts again at the first row.
    void forget() { m_remembered = 0; }

    // Installs the keys on the inspector; Apply and Cancel press the dialog's buttons.
    void installKeys(std::function<void()> apply, std::function<void()> cancel);

private:
    bool key(InspectorRow *row, const QKeyEvent *event);

    QTreeWidget *m_tree;
    Inspector *m_inspector;
    int m_remembered = 0;
    std::function<void()> m_apply;
    std::function<void()> m_cancel;
};
