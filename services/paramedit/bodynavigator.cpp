/*
 * Turns inspector rows into selections in the tree and back. Going down stores the row's index,
 * and going back selects the parent node and focuses that index; there is one stored index, not
 * one for each level.
 */
#include "bodynavigator.h"

#include "bodytree.h"
#include "inspector.h"
#include "uOverloadInspClass.h"
#include "uTreeItems.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QTreeWidget>

bool BodyNavigator::open(InspectorRow *row)
{
    if (auto *back = dynamic_cast<TConfBack *>(row)) {
        if (!back->BackNode)
            return false;
        // Copied first because setCurrentItem() signals at once, and a handler may rebuild the
        // rows or call forget(). The index is then looked up among the rows as they are
        // afterwards.
        const int remembered = m_remembered;
        m_tree->setCurrentItem(back->BackNode);
        m_inspector->setFocusedRow(m_inspector->row(remembered));
        return true;
    }
    QTreeWidgetItem *target = nullptr;
    if (dynamic_cast<TConfSection *>(row))
        target = BodyTree::findNode(m_tree, row->tag(), tikSection);
    else if (dynamic_cast<TConfApp *>(row))
        target = BodyTree::findNode(m_tree, row->tag(), tikModule);
    if (!target)
        return false;
    // Must be taken before the selection changes, since a handler may replace the rows and leave
    // this pointer stale.
    m_remembered = m_inspector->indexOf(row);
    m_tree->setCurrentItem(target);
    return true;
}

bool BodyNavigator::goUp()
{
    if (dynamic_cast<TConfApp *>(m_inspector->focusedRow()))
        return false;
    // When the first row is not a back row the cast gives null, and open() answers false for null.
    return open(dynamic_cast<TConfBack *>(m_inspector->row(0)));
}

void BodyNavigator::installKeys(std::function<void()> apply, std::function<void()> cancel)
{
    m_apply = std::move(apply);
    m_cancel = std::move(cancel);
    m_inspector->onKeyDown = [this](InspectorRow *row, const QKeyEvent *event) { return key(row, event); };
}

bool BodyNavigator::key(InspectorRow *row, const QKeyEvent *event)
{
    // The keypad flag is dropped so that the keypad's Enter counts as a key without modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Up && mods == Qt::AltModifier) {
        goUp();
        return true;
    }
    if (!row || mods != Qt::NoModifier)
        return false;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row->isCategory() && m_apply) {
        m_apply();
        return true;
    }
    const bool cancels = dynamic_cast<TConfCheck *>(row) || dynamic_cast<TConfBtn *>(row)
        || dynamic_cast<TConfArray *>(row) || dynamic_cast<TConfTable *>(row);
    if (event->key() == Qt::Key_Escape && cancels && m_cancel) {
        m_cancel();
        return true;
    }
    return false;
}
