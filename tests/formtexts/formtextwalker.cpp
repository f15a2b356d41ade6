/*
 * Collects the texts of a window into one list, in the order they are met and with repeats kept.
 * visibleTexts feeds a Collector the caption, the window's own actions and then each visible
 * descendant. Whatever the source, a text enters the list through add, which makes it plain, trims
 * it and drops it when nothing is left. Nothing is shown or changed on the way, so the caller must
 * have the window on screen first.
 */
#include "formtextwalker.h"

#include <QtGui/QAction>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

namespace {

QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : object->objectName();
}

// Markup is taken off so that tag names are not judged as Latin words: "<b>Name</b>" gives "Name".
QString plain(const QString &text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

class Collector
{
public:
    void add(const QObject *control, const QString &text)
    {
        const QString shown = plain(text).trimmed();
        if (!shown.isEmpty())
            texts.append({nameOf(control), shown});
    }

    void addAction(const QAction *action)
    {
        // Returning here also leaves out the submenu of a hidden action.
        if (!action->isVisible() || action->isSeparator())
            return;
        add(action, QString(action->text()).remove(u'&'));
        // QAction answers with its own text when no tooltip is set, so an equal tooltip adds
        // nothing new.
        if (action->toolTip() != action->text() && !action->toolTip().remove(u'&').isEmpty())
            add(action, action->toolTip());
        // addMenu calls back into addAction, so submenus are followed to their full depth without
        // being opened.
        if (QMenu *menu = action->menu())
            addMenu(menu);
    }

    void addMenu(const QMenu *menu)
    {
        add(menu, menu->title());
        for (const QAction *action : menu->actions())
            addAction(action);
    }

    // Column titles of a list, hidden columns too: the operator shows them through the
    // list's column chooser, which offers them by their titles.
    void addItemView(const QAbstractItemView *view)
    {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        // Stays false for views that are neither table nor tree, such as lists, which have no
        // column titles to show.
        bool titled = false;
        if (const auto *table = qobject_cast<const QTableView *>(view))
            titled = table->horizontalHeader()->isVisible();
        else if (const auto *tree = qobject_cast<const QTreeView *>(view))
            titled = !tree->isHeaderHidden();
        if (!titled)
            return;
        for (int c = 0; c < model->columnCount(); ++c)
            add(view, model->headerData(c, Qt::Horizontal).toString());
    }

    void addWidget(const QWidget *w)
    {
        if (!w->toolTip().isEmpty())
            add(w, w->toolTip());
        // The first matching class decides what is read. The item-view tests below stand outside
        // this chain because a QListWidget is an item view as well and a QTreeWidget needs both
        // its column titles and its items.
        if (const auto *label = qobject_cast<const QLabel *>(w))
            add(w, label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            add(w, QString(button->text()).remove(u'&'));
        else if (const auto *box = qobject_cast<const QGroupBox *>(w))
            add(w, QString(box->title()).remove(u'&'));
        else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            // The bar carries the titles of pages that are not in front, so they are read here,
            // while the contents of those pages wait for FormJudge to bring each one forward.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i))
                    add(w, QString(tabs->tabText(i)).remove(u'&'));
            }
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            // Every choice is read, not just the current one, since the operator sees them all
            // when the list drops down.
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
            add(w, edit->placeholderText());
        } else if (const auto *list = qobject_cast<const QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i)
                add(w, list->item(i)->text());
        } else if (const auto *bar = qobject_cast<const QMenuBar *>(w)) {
            for (const QAction *action : bar->actions())
                addAction(action);
        } else if (const auto *toolBar = qobject_cast<const QToolBar *>(w)) {
            // Qt's main window offers its toolbars by this title in a context menu.
            add(w, toolBar->windowTitle());
            for (const QAction *action : toolBar->actions())
                addAction(action);
        }
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w))
            addItemView(view);
        if (const auto *tree = qobject_cast<const QTreeWidget *>(w)) {
            // The iterator takes a non-const tree, hence the cast; the tree is only read.
            // Collapsed branches are visited too, and *it is null after the last item.
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
                for (int c = 0; c < tree->columnCount(); ++c)
                    add(w, (*it)->text(c));
            }
        }
        // Actions of a form reached by shortcuts or context menus only are texts too.
        for (const QAction *action : w->actions())
            addAction(action);
    }

    QList<FormText> texts;
};

} // namespace

QList<FormText> visibleTexts(QWidget *window)
{
    Collector collector;
    collector.add(window, window->windowTitle());
    for (const QAction *action : window->actions())
        collector.addAction(action);
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // isVisible is false while any parent is hidden, so a window not yet shown yields only its
        // caption and actions. Menus and child dialogs are windows themselves and are not read as
        // controls.
        if (w->isVisible() && !w->isWindow())
            collector.addWidget(w);
    }
    return collector.texts;
}
