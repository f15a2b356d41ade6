/*
 * Sets limits on splitter panes and ties a label to a header section, working on widgets the
 * caller has already built.
 */
#include "bodylayout.h"

#include "inspector.h"

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

void BodyLayout::keepPanels(QSplitter *splitter)
{
    // Reaches only the panes present now, so the splitter must be filled first.
    for (int i = 0; i < splitter->count(); ++i) {
        splitter->widget(i)->setMinimumSize(MinPanel, MinPanel);
        splitter->setCollapsible(i, false);
    }
}

void BodyLayout::followDivider(Inspector *inspector, QLabel *label)
{
    const auto follow = [inspector, label] { label->move(inspector->header()->sectionSize(0) + HeaderOffset, label->y()); };
    // With the label as context, the connection ends when the label is destroyed.
    QObject::connect(inspector->header(), &QHeaderView::sectionResized, label, follow);
    // The signal comes only on a change, so the first position is set by hand.
    follow();
}
